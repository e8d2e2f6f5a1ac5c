#include "ui/main/MainView.h"

#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/SpaceOrdering.h"
#include "ui/foundation/Palette.h"
#include "ui/main/AlertPresenter.h"
#include "ui/main/SimpleSpaceList.h"
#include "ui/newspace/NewSpacePresenter.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace ovl {

namespace {

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The Spaces a list item stands for; Running counts every Space, not only those that run.
std::vector<Space> spacesOf(const SidebarItem& sidebar, const AppState& state)
{
    if (const auto* app = sidebar.as<SidebarItem::App>()) {
        std::vector<Space> spaces;
        std::copy_if(state.spaces().begin(), state.spaces().end(), std::back_inserter(spaces),
                     [&](const Space& space) { return space.source.bundleID == app->bundleID; });
        return spaces;
    }
    if (const auto* set = sidebar.as<SidebarItem::Set>()) {
        const auto found = state.setWithID(set->setID);
        return found ? state.spacesInSet(*found) : std::vector<Space>{};
    }
    return state.spaces();
}

// "4 Spaces · 2 open", "1 Space · none open".
QString countText(std::size_t spaces, std::size_t open)
{
    QString text = QString::number(spaces) + QStringLiteral(" Space");
    if (spaces != 1)
        text += QLatin1Char('s');
    text += QStringLiteral(" \u00B7 ");
    text += open > 0 ? QString::number(open) + QStringLiteral(" open") : QStringLiteral("none open");
    return text;
}

} // namespace

MainView::MainView(MainViewContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_title(new QLabel(this)), m_subtitle(new QLabel(this)),
      m_list(new SimpleSpaceList(m_context.state, this)), m_refresh([this] { refresh(); })
{
    m_alerts = new AlertPresenter(m_context.state, *this, m_context.showSupport, this);
    m_newSpace = new NewSpacePresenter(NewSpaceContext{m_context.state, m_context.revealSpace}, m_context.ui,
                                       this, this);

    // The window's title bar belongs to the window manager; the navigation title and
    // subtitle head the content instead.
    for (QLabel* label : {m_title, m_subtitle})
        label->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* heading = new QVBoxLayout;
    heading->setContentsMargins(20, 16, 20, 8);
    heading->setSpacing(2);
    heading->addWidget(m_title);
    heading->addWidget(m_subtitle);
    layout->addLayout(heading);
    layout->addWidget(m_list, 1);

    setAutoFillBackground(true);
    applyColors();

    const auto request = [this] { m_refresh.request(); };
    AppState& state = m_context.state;
    connect(&m_context.ui, &MainUIState::sidebarChanged, this, request);
    connect(&state, &AppState::spacesChanged, this, request);
    connect(&state, &AppState::setsChanged, this, request);
    connect(&state.running(), &RunningMonitor::runningChanged, this, request);
    refresh();
}

MainView::~MainView() = default;

QString MainView::title(const SidebarItem& sidebar, const AppState& state)
{
    if (const auto* app = sidebar.as<SidebarItem::App>()) {
        for (const SourceAppCount& source : sourceApps(state.spaces()))
            if (source.app.bundleID == app->bundleID)
                return QString::fromStdString(source.app.name);
        return QStringLiteral("Spaces");
    }
    if (const auto* set = sidebar.as<SidebarItem::Set>()) {
        const auto found = state.setWithID(set->setID);
        return found ? QString::fromStdString(found->emoji + " " + found->name) : QStringLiteral("Set");
    }
    if (const auto* page = sidebar.as<SidebarItem::Page>())
        return fromUtf8(ovl::title(page->page));
    if (sidebar.as<SidebarItem::Running>())
        return QStringLiteral("Running");
    return QStringLiteral("All Spaces");
}

QString MainView::subtitle(const SidebarItem& sidebar, const AppState& state)
{
    if (sidebar.as<SidebarItem::Page>() || state.spaces().empty())
        return {};
    const std::vector<Space> spaces = spacesOf(sidebar, state);
    const auto open = std::count_if(spaces.begin(), spaces.end(),
                                    [&](const Space& space) { return state.running().isRunning(space.id); });
    return countText(spaces.size(), static_cast<std::size_t>(open));
}

QString MainView::shownTitle() const
{
    return m_title->text();
}

QString MainView::shownSubtitle() const
{
    return m_subtitle->isHidden() ? QString() : m_subtitle->text();
}

void MainView::refresh()
{
    const SidebarItem& sidebar = m_context.ui.sidebar();
    m_title->setText(title(sidebar, m_context.state));
    const QString subtitle = MainView::subtitle(sidebar, m_context.state);
    m_subtitle->setText(subtitle);
    m_subtitle->setHidden(subtitle.isEmpty());
}

void MainView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The memory of running copies is sampled only while someone can see it.
    m_context.state.setMainWindowVisible(true);
}

void MainView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_context.state.setMainWindowVisible(false);
}

void MainView::changeEvent(QEvent* event)
{
    // A new application palette reaches widgets as a change of their own palette.
    // Setting this view's colours is one more such change, which finds nothing new.
    if (isColorSchemeChange(*event))
        applyColors();
    QWidget::changeEvent(event);
}

void MainView::applyColors()
{
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Palette::windowBackground());
    colors.setColor(QPalette::WindowText, Palette::text());
    colors.setColor(QPalette::PlaceholderText, Palette::secondaryText());
    setPalette(colors);
}

} // namespace ovl
