#pragma once

#include "ui/foundation/SchemeAware.h"
#include "ui/navigation/AppPage.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace ovl {

class IconTile;

// The head of a page: the page's tile, casting a shadow in the page's colour, beside
// its title and the subtitle, which wraps onto as many lines as it needs. Read out as
// one heading.
class PageHeader : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    static constexpr qreal kTileSize = 42;
    // The room kept around the tile for its shadow; a host lines the tile up with
    // its other content by taking it off its own margins.
    static constexpr int kShadowRoom = 8;
    static constexpr int kBottomPadding = 6;

    // With no subtitle, the page's own from the catalogue.
    explicit PageHeader(AppPage page, std::optional<QString> subtitle = std::nullopt,
                        QWidget* parent = nullptr);

    AppPage page() const { return m_page; }
    QString title() const;
    QString subtitle() const;
    QLabel* subtitleLabel() const { return m_subtitle; }
    IconTile* tile() const { return m_tile; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors() override;

    AppPage m_page;
    IconTile* m_tile;
    QLabel* m_title;
    QLabel* m_subtitle;
};

} // namespace ovl
