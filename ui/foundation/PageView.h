#pragma once

#include "ui/foundation/SchemeAware.h"
#include "ui/navigation/AppPage.h"

#include <QScrollArea>

#include <functional>

namespace ovl {

class PageHeader;

// Makes the content of a page, afresh each time: the page's own view with its
// initial state. The main window knows the pages; the frame only shows them.
using PageContentFactory = std::function<QWidget*(AppPage)>;

// One page of the catalogue in the main window's detail column: a scrolling column,
// at most 720 points wide and centred, holding the page's header and its content. A
// different page discards the shown one with all it held; coming back to a page
// shows it as new.
class PageView : public SchemeColored<QScrollArea> {
    Q_OBJECT

public:
    static constexpr int kMaxColumnWidth = 720;
    static constexpr QMargins kColumnPadding{32, 26, 32, 36};
    static constexpr int kSpacing = 14;

    // Where the column lies across a detail column `width` wide: its left edge and its
    // width, padding included.
    struct Span {
        int x;
        int width;
        bool operator==(const Span&) const = default;
    };
    static Span columnSpan(int width);

    PageView(AppPage page, PageContentFactory makeContent, QWidget* parent = nullptr);
    ~PageView() override;

    AppPage page() const { return m_page; }
    void setPage(AppPage page);

    PageHeader* header() const { return m_header; }
    QWidget* content() const { return m_content; }
    // The column holding the header and the content.
    QWidget* column() const { return m_column; }

private:
    void showPage();
    void applyColors() override;

    AppPage m_page;
    PageContentFactory m_makeContent;
    QWidget* m_column;
    PageHeader* m_header = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_contentHolder = nullptr;
};

} // namespace ovl
