/*
 * Shows a search field above a scrolling page of app tiles grouped in sections. The sheet holds
 * the search text: typing writes it there, and its change signal, like a change of the catalog,
 * asks for a refresh. refresh() computes the wanted content and, if it differs from what is shown,
 * replaces the whole page while carrying over the scroll position and the keyboard focus. The
 * accessors at the end read the current page, so the widgets they return live only until the next
 * rebuild.
 */
#include "ui/newspace/AppPicker.h"

#include "builder/AppCatalog.h"
#include "ui/foundation/AdaptiveGrid.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ProgressSpinner.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/Symbol.h"
#include "ui/newspace/AppPickerRules.h"
#include "ui/newspace/AppTile.h"
#include "ui/newspace/NewSpaceState.h"
#include "ui/newspace/NoResultsView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace ovl {

namespace {

constexpr int kSideMargin = 22;
constexpr int kSymbolPoints = 14;

// The rounded field around the search text, with the magnifying glass before it.
class SearchBox : public SchemeAware<QWidget> {
public:
    using SchemeAware<QWidget>::SchemeAware;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        painter.fillPath(Drawing::roundedRect(box, 10), Palette::cardBackground());
        Drawing::strokeInside(painter, box, 10, Palette::border(), 1);
        // The glass is centred at 10 + 14 / 2 = 17, so it covers 10 to 24 from the left edge.
        paintSymbol(painter, "magnifyingglass", QPointF(10 + kSymbolPoints / 2.0, height() / 2.0),
                    kSymbolPoints, Palette::secondaryText(), devicePixelRatioF());
    }
};

// Where the keyboard focus was in the grid: the tile's app, counted among the tiles
// of that app (one app may show in two sections).
struct FocusedTile {
    bool inPage = false;
    // Empty when the focus was in the page but not on a tile.
    std::string path;
    int occurrence = 0;
};

FocusedTile focusedTile(const QWidget* page)
{
    FocusedTile found;
    const QWidget* focus = QApplication::focusWidget();
    if (!page || !focus || !page->isAncestorOf(focus))
        return found;
    found.inPage = true;
    for (const AppTile* tile : page->findChildren<AppTile*>()) {
        if (tile == focus) {
            found.path = tile->app().url.string();
            return found;
        }
        // With an app shown in two sections and the focus on its second tile, the first tile
        // raises the count to 1 before the focused one is reached.
        if (const auto* focusedApp = qobject_cast<const AppTile*>(focus);
            focusedApp && tile->app().url == focusedApp->app().url)
            ++found.occurrence;
    }
    return found;
}

// Gives the focus back to the same tile, or to the search field when that app is
// gone, so the keyboard never loses its place.
void refocus(const FocusedTile& focused, const QList<AppTile*>& tiles, QWidget* fallback)
{
    int occurrence = 0;
    AppTile* last = nullptr;
    for (AppTile* tile : tiles) {
        if (focused.path.empty() || tile->app().url.string() != focused.path)
            continue;
        // Remembering each match covers a page with fewer tiles of the app: if one of two is gone,
        // the remaining one gets the focus.
        last = tile;
        if (occurrence++ == focused.occurrence)
            break;
    }
    if (last)
        last->setFocus(Qt::OtherFocusReason);
    else
        fallback->setFocus(Qt::OtherFocusReason);
}

} // namespace

AppPicker::AppPicker(const AppCatalog& catalog, NewSpaceState& sheet, Choose choose, QWidget* parent)
    : QWidget(parent), m_catalog(catalog), m_sheet(sheet), m_choose(std::move(choose)),
      m_search(new QLineEdit), m_spinner(new ProgressSpinner(16)), m_scroll(new QScrollArea),
      m_refresh([this] { refresh(); })
{
    auto* box = new SearchBox;
    auto* boxRow = new QHBoxLayout(box);
    // The left margin of 10 + 14 + 8 = 32 keeps the text clear of the glass, which SearchBox
    // paints itself and the layout knows nothing of.
    boxRow->setContentsMargins(10 + kSymbolPoints + 8, 10, 10, 10);
    boxRow->setSpacing(8);
    m_search->setObjectName(QStringLiteral("appSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search your apps"));
    m_search->setAccessibleName(QStringLiteral("Search your apps"));
    m_search->setFrame(false);
    m_search->setFont(Drawing::systemFont(14, QFont::Normal));
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // Set before textChanged is connected, so the initial text is not written back to the sheet.
    m_search->setText(sheet.search());
    boxRow->addWidget(m_search, 1);
    boxRow->addWidget(m_spinner);

    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* boxMargins = new QHBoxLayout;
    boxMargins->setContentsMargins(kSideMargin, 16, kSideMargin, 0);
    boxMargins->addWidget(box);
    column->addLayout(boxMargins);
    column->addWidget(m_scroll, 1);

    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_sheet.setSearch(text); });
    connect(&m_sheet, &NewSpaceState::searchChanged, this, [this] {
        // While the user types, the two texts already agree. Setting the same text again would
        // move the cursor to the end and clear the undo history.
        if (m_search->text() != m_sheet.search())
            m_search->setText(m_sheet.search());
        m_refresh.request();
    });
    connect(&m_catalog, &AppCatalog::appsChanged, this, [this] { m_refresh.request(); });
    connect(&m_catalog, &AppCatalog::isLoadingChanged, this,
            [this] { m_spinner->setVisible(m_catalog.isLoading()); });
    // The signal reports only later changes, so the present state is applied here.
    m_spinner->setVisible(m_catalog.isLoading());
    refresh();
}

QWidget* AppPicker::makeSection(const QString& title, const std::vector<AppInfo>& apps)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionLabel(title));
    auto* grid = new AdaptiveGrid(128, 10);
    for (const AppInfo& app : apps) {
        auto* tile = new AppTile(app);
        // The tile outlives the reference to app, so the click handler keeps its own copy.
        connect(tile, &QAbstractButton::clicked, this, [this, app] { m_choose(app); });
        grid->addView(tile);
    }
    column->addWidget(grid);
    return section;
}

void AppPicker::refresh()
{
    AppPickerRules::Content content =
        AppPickerRules::content(m_catalog.apps(), m_catalog.popular(), m_sheet.search());
    if (content == m_shown)
        return;
    // A tile with the keyboard focus is made anew for the same app, and keeps it.
    const FocusedTile focused = focusedTile(m_scroll->widget());
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kSideMargin, kSideMargin, kSideMargin, kSideMargin);
    column->setSpacing(18);
    for (const AppPickerRules::Section& section : content.sections)
        column->addWidget(makeSection(section.title, section.apps));
    if (content.noResultsFor)
        column->addWidget(new NoResultsView(*content.noResultsFor));
    column->addStretch(1);
    // Read before the old page goes, since replacing it can change the bar's range and value.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // takeWidget() hands ownership to the caller; on the first run it gives null, which delete
    // accepts.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(page);
    m_scroll->verticalScrollBar()->setValue(scrolled);
    // Tab goes from the search straight into the tiles, in the order they show.
    QWidget* previous = m_search;
    // This comes after setWidget() because setTabOrder() needs both widgets in the same window.
    for (AppTile* tile : page->findChildren<AppTile*>()) {
        QWidget::setTabOrder(previous, tile);
        previous = tile;
    }
    // The loop over the sections still needed content, so it is moved only now.
    m_shown = std::move(content);
    // A user typing in the search field keeps the focus there. The old tiles are deleted by now,
    // which is why focused holds a path and a count rather than a pointer.
    if (focused.inPage)
        refocus(focused, tiles(), m_search);
}

QStringList AppPicker::sectionTitles() const
{
    QStringList titles;
    // There is no page until refresh() has built one.
    if (m_scroll->widget())
        for (const SectionLabel* label : m_scroll->widget()->findChildren<SectionLabel*>())
            titles << label->text();
    return titles;
}

QList<AppTile*> AppPicker::tiles() const
{
    return m_scroll->widget() ? m_scroll->widget()->findChildren<AppTile*>() : QList<AppTile*>{};
}

QWidget* AppPicker::noResultsView() const
{
    return m_scroll->widget() ? m_scroll->widget()->findChild<NoResultsView*>() : nullptr;
}

} // namespace ovl
