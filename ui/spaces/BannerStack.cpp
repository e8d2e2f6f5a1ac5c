/*
 * Turns the app state into an update banner and a sign-in link banner, and keeps both current.
 * BannerTexts::of reads the outdated Spaces, the running copies and the lent route into plain
 * texts, and refresh() puts them into widgets that the constructor builds once and that are then
 * shown, hidden and refilled. Later changes arrive as signals and go through m_refresh. The
 * buttons leave the texts alone: they act on the state or the navigation, and the banners follow
 * when the state reports a change.
 */
#include "ui/spaces/BannerStack.h"

#include "services/LinkRouter.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/IconTile.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PaletteLabel.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/navigation/MainUIState.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace ovl {

namespace {

constexpr qreal kBannerRadius = 12;

// The rounded frame both banners share: a fill and, for the update banner, a thin
// border inside its edge.
class BannerFrame : public SchemeAware<QWidget> {
public:
    using Colors = std::function<std::pair<QColor, QColor>()>; // fill, border (transparent: none)

    // The colours come as a function called at each paint, not as fixed values, so palette colours
    // are looked up when they are drawn.
    BannerFrame(Colors colors, QWidget* parent) : SchemeAware<QWidget>(parent), m_colors(std::move(colors))
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
    }
    // The cast holds because the constructor installs a QHBoxLayout; giving the frame another kind
    // of layout would break it.
    QHBoxLayout* row() const { return static_cast<QHBoxLayout*>(layout()); }
    void setColors(Colors colors)
    {
        m_colors = std::move(colors);
        // Storing a new function paints nothing by itself, so a repaint has to be asked for.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto [fill, border] = m_colors();
        const QRectF shape = QRectF(rect());
        painter.fillPath(Drawing::roundedRect(shape, kBannerRadius), fill);
        // A transparent border has alpha 0 and is skipped, which is how the link banner goes
        // without one.
        if (border.alpha() > 0)
            Drawing::strokeInside(painter, shape, kBannerRadius, border, 1);
    }

private:
    Colors m_colors;
};

QPushButton* makeButton(const QString& title, bool prominent, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    AccentButtonStyle::apply(button, prominent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The column is returned without a parent; the caller's addLayout takes ownership of it. The
// labels already belong to their banner.
QVBoxLayout* textColumn(QLabel* title, QLabel* detail)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(title);
    column->addWidget(detail);
    return column;
}

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

QString BannerTexts::updateTitle(const std::vector<std::string>& appNames)
{
    const std::set<std::string> names(appNames.begin(), appNames.end()); // byte order: plain comparison
    QStringList joined;
    for (const std::string& name : names)
        joined << text(name);
    // The verb agrees with the distinct names, not with the number of Spaces: two outdated Spaces
    // of one app still give "was updated". An empty list would leave a sentence with no subject,
    // so of() calls this only when at least one Space is outdated.
    return joined.join(QStringLiteral(", ")) +
           (names.size() == 1 ? QStringLiteral(" was") : QStringLiteral(" were")) +
           QStringLiteral(" updated");
}

QString BannerTexts::updateDetail(std::size_t outdated, std::size_t running)
{
    // The plural "s" sits at the start of the second piece: 1 gives "1 Space still runs", 2 gives
    // "2 Spaces still run", and 0 would take the plural too.
    QString detail = QString::number(outdated) + QStringLiteral(" Space") +
                     (outdated == 1 ? QStringLiteral(" still runs") : QStringLiteral("s still run")) +
                     QStringLiteral(" the old copy. Logins and data are kept.");
    if (running >= 1)
        detail += QStringLiteral(" Open ones update when they quit.");
    return detail;
}

BannerTexts BannerTexts::of(const AppState& state, const QLocale& locale)
{
    BannerTexts texts;
    const std::vector<Space> outdated = state.buildCommands().outdatedSpaces();
    if (!outdated.empty()) {
        std::vector<std::string> names;
        std::size_t running = 0;
        for (const Space& space : outdated) {
            names.push_back(space.source.name);
            // Running copies are counted among the outdated Spaces only, so an open Space that is
            // up to date does not bring in the sentence about open ones.
            running += state.running().isRunning(space.id) ? 1 : 0;
        }
        texts.update = Update{updateTitle(names), updateDetail(outdated.size(), running)};
    }
    const auto& route = state.links().route();
    if (route) {
        // A route can name a Space the state no longer has; then no link text is made, though the
        // route still counts for the padding below.
        if (const auto space = state.spaceWithID(route->spaceID)) {
            QStringList schemes;
            for (const std::string& scheme : route->schemes)
                schemes << text(scheme) + QStringLiteral("://");
            // QDateTime takes milliseconds since the epoch, so the route's end is cast to that
            // first. Only the local time of day is kept, and the text therefore shows no date.
            const auto since =
                std::chrono::duration_cast<std::chrono::milliseconds>(route->until.time_since_epoch());
            const QTime until = QDateTime::fromMSecsSinceEpoch(since.count()).toLocalTime().time();
            texts.link = Link{*space, QStringLiteral("Sign-in links open in ") + text(space->displayName()),
                              schemes.join(QStringLiteral(", ")) + QStringLiteral(" links go here until ") +
                                  locale.toString(until, QLocale::ShortFormat) +
                                  QStringLiteral(". Sign in now, in the copy.")};
        }
    }
    // The condition groups as (update or route) ? 12 : 0, and it tests the route itself, not the
    // link text made from it.
    texts.topPadding = texts.update || route ? 12 : 0;
    return texts;
}

BannerStack::BannerStack(MainUIState& ui, SpaceActions actions, QWidget* parent)
    : QWidget(parent), m_ui(ui), m_actions(std::move(actions)), m_layout(new QVBoxLayout(this)),
      m_refresh([this] { refresh(); })
{
    setObjectName(QStringLiteral("banners"));
    m_layout->setSpacing(8);

    auto* update = new BannerFrame(
        [] {
            return std::pair{Drawing::withOpacity(Palette::blueSoft(), 0.7),
                             Drawing::withOpacity(Palette::blue(), 0.15)};
        },
        this);
    update->setObjectName(QStringLiteral("updateBanner"));
    m_update = update;
    m_updateTitle = new PaletteLabel({}, Drawing::systemFont(13, QFont::DemiBold), false, update);
    m_updateDetail = new PaletteLabel({}, Drawing::systemFont(11.5, QFont::Normal), true, update);
    update->row()->addWidget(
        new IconTile(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("3B8FD9"), 28, update));
    // The stretch of 1 gives the texts the spare width and keeps the buttons together at the end
    // of the row.
    update->row()->addLayout(textColumn(m_updateTitle, m_updateDetail), 1);
    QPushButton* details = makeButton(QStringLiteral("Details"), false, update);
    QPushButton* updateAll = makeButton(QStringLiteral("Update All"), true, update);
    update->row()->addWidget(details);
    update->row()->addWidget(updateAll);
    connect(details, &QPushButton::clicked, this, [this] {
        // showMain may be unset, and calling an empty std::function throws. When set, it runs
        // before the page changes.
        if (m_actions.actions.showMain)
            m_actions.actions.showMain();
        m_ui.setSidebar(SidebarItem::page(AppPage::updates));
    });
    // The click does not hide the banner; refresh() does so once outdatedSpaces() comes back
    // empty.
    connect(updateAll, &QPushButton::clicked, this,
            [this] { m_actions.state().buildCommands().updateOutdatedSpaces(false); });

    // These colours are placeholders: the fill depends on the Space, so refresh() replaces them
    // whenever the link banner is to show.
    auto* link = new BannerFrame([] { return std::pair{QColor(), QColor(Qt::transparent)}; }, this);
    link->setObjectName(QStringLiteral("linkBanner"));
    m_link = link;
    m_linkIcon = new SpaceIcon(30, link);
    m_linkTitle = new PaletteLabel({}, Drawing::systemFont(13, QFont::DemiBold), false, link);
    m_linkDetail = new PaletteLabel({}, Drawing::systemFont(11.5, QFont::Normal), true, link);
    link->row()->addWidget(m_linkIcon);
    link->row()->addLayout(textColumn(m_linkTitle, m_linkDetail), 1);
    QPushButton* giveBack = makeButton(QStringLiteral("Give Back Now"), false, link);
    link->row()->addWidget(giveBack);
    connect(giveBack, &QPushButton::clicked, this, [this] { m_actions.state().links().giveBack(); });

    m_layout->addWidget(m_update);
    m_layout->addWidget(m_link);

    AppState& state = m_actions.state();
    const auto request = [this] { m_refresh.request(); };
    // The Space signals can change both banners, the running signal decides the sentence about
    // open copies, and the route signal decides the link banner. A new input to BannerTexts::of
    // needs its signal added here, or the texts go stale.
    follow(this, request)
        .on(state, &AppState::spacesChanged, &AppState::sourceStampsChanged, &AppState::missingSourcesChanged)
        .on(state.running(), &RunningMonitor::runningChanged)
        .on(state.links(), &LinkRouter::routeChanged);
    // Called directly so the first texts do not wait for a signal, and last because refresh() uses
    // every widget made above.
    refresh();
}

void BannerStack::refresh()
{
    m_shown = BannerTexts::of(m_actions.state());
    // Visibility is set on both paths, but texts only when there are some; a hidden banner keeps
    // its old ones until it shows again.
    m_update->setVisible(m_shown.update.has_value());
    if (m_shown.update) {
        m_updateTitle->setText(m_shown.update->title);
        m_updateDetail->setText(m_shown.update->detail);
    }
    m_link->setVisible(m_shown.link.has_value());
    if (m_shown.link) {
        const QString colorHex = text(m_shown.link->space.colorHex);
        // The lambda keeps its own copy of the hex string, since m_shown is replaced on the next
        // refresh, and works out the tint at paint time. The cast is needed because the header
        // knows m_link only as a QWidget.
        static_cast<BannerFrame*>(m_link)->setColors([colorHex] {
            return std::pair{tintColorFromHex(colorHex), QColor(Qt::transparent)};
        });
        m_linkIcon->setSpace(m_shown.link->space);
        m_linkTitle->setText(m_shown.link->title);
        m_linkDetail->setText(m_shown.link->detail);
    }
    m_layout->setContentsMargins(20, m_shown.topPadding, 20, 0);
    // Hiding the stack itself, not just its banners, makes the layout around it give it no room at
    // all.
    setVisible(m_shown.update || m_shown.link || m_shown.topPadding > 0);
}

} // namespace ovl
