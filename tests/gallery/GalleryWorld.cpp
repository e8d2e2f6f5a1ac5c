#include "GalleryWorld.h"

#include "FixtureBundle.h"
#include "SampleSpaces.h"

#include "builder/AppCatalog.h"
#include "model/preferences/Preferences.h"
#include "services/RunningMonitor.h"
#include "ui/main/MainView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>

namespace ovl::gallery {

namespace {

struct SampleApp {
    std::string name;
    QColor color;
};

// The apps installed in the sample home, each with an icon of its own: a rounded
// square of its colour with its initial.
const std::vector<SampleApp>& sampleApps()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<SampleApp> apps{
        {"Slack", QColor(0x4A, 0x15, 0x4B)},
        {"Notion", QColor(0x20, 0x20, 0x20)},
        {"Firefox Web Browser", QColor(0xE6, 0x60, 0x00)},
        {"Figma", QColor(0xA2, 0x59, 0xFF)},
        {"Signal", QColor(0x3A, 0x76, 0xF0)},
        {"Thunderbird", QColor(0x0A, 0x84, 0xFF)},
        {"Spotify", QColor(0x1D, 0xB9, 0x54)},
        {"Visual Studio Code", QColor(0x00, 0x7A, 0xCC)},
    };
    return apps;
}

std::string iconPng(const SampleApp& app)
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(app.color);
    // A margin of 16 on both sides leaves 224 of the 256 pixels.
    painter.drawRoundedRect(QRectF(16, 16, 224, 224), 50, 50);
    QFont font = painter.font();
    font.setPixelSize(130);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromStdString(app.name.substr(0, 1)));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The conversion goes by length, so zero bytes inside the PNG data are kept.
    return bytes.toStdString();
}

// Writes the sample apps into ~/Applications, where the catalogue finds them.
void installSampleApps(const test::TestEnvironment& env)
{
    for (const SampleApp& app : sampleApps()) {
        test::FixtureBundle bundle;
        bundle.bundleName = app.name;
        // The ID is read off a throwaway Space for the same app name. `sample` gets its IDs from
        // the same function, which ties the Spaces to the installed bundles.
        bundle.bundleID = test::sampleSpace("x", app.name).source.bundleID;
        bundle.iconName = "AppIcon";
        bundle.iconPng = iconPng(app);
        bundle.write(env.home() / "Applications");
    }
}

// `app` has to be one of the names in `sampleApps`, as the source path is built from it: "Slack"
// gives Applications/Slack.app under the sample home.
Space sample(const test::TestEnvironment& env, const std::string& name, const std::string& app,
             std::int64_t order, const std::string& color)
{
    Space space = test::sampleSpace(name, app, order);
    space.colorHex = color;
    space.source.path = (env.home() / "Applications" / (app + ".app")).string();
    return space;
}

std::vector<Space> sampleSpaces(const test::TestEnvironment& env)
{
    Space work = sample(env, "Work", "Slack", 0, "3B8FD9");
    work.hotKey = AppState::numberedHotKey(0);
    work.lastOpenedAt = test::dateAt(1765000000);
    Space home = sample(env, "Home", "Slack", 1, "30A46C");
    home.badge = SpaceBadge::emoji("\U0001F3E0");
    home.showsRing = true;
    Space notes = sample(env, "Notes", "Notion", 2, "8E4EC6");
    notes.mutedUntil = test::dateAt(4102444800);
    Space personal = sample(env, "Personal", "Firefox Web Browser", 3, "F76B15");
    personal.lock = SpaceLock{};
    Space design = sample(env, "Design", "Figma", 4, "E5484D");
    design.launchAtLogin = true;
    // The position in the list equals the order value given above, and shots pick Spaces by index:
    // 3 is Personal, the one with a lock. Inserting a Space in the middle changes what those shots
    // show.
    return {work, home, notes, personal, design};
}

} // namespace

World::World()
{
    installSampleApps(m_env);
    m_spaces = sampleSpaces(m_env);
    m_set = test::sampleSet("Morning");
    m_set.spaceIDs = {m_spaces[0].id, m_spaces[2].id};
    m_state = std::make_unique<AppState>();
    m_state->setSpaces(m_spaces);
    m_state->setSets({m_set});

    MainViewContext context{.state = *m_state, .ui = m_ui};
    m_view = new MainView(std::move(context));
    // The window takes ownership of the view; `m_view` only points to it.
    m_window.setCentralWidget(m_view);
    // The signal connected below reports later changes only, so the first title is copied by hand.
    m_window.setWindowTitle(m_view->windowTitle());
    QObject::connect(m_view, &QWidget::windowTitleChanged, &m_window, &QWidget::setWindowTitle);
    m_window.resize(kWindowSize);
    m_window.show();
    waitForCatalogue();
    m_runningCopy = std::make_unique<test::ChildProcess>(std::vector<std::string>{"sleep", "120"},
                                                         test::copyVariables(m_spaces[0]));
    waitForRunningCopy();
}

void World::waitForRunningCopy()
{
    RunningMonitor& running = m_state->running();
    const QDeadlineTimer deadline(20000);
    while (!running.isRunning(m_spaces[0].id) && !deadline.hasExpired()) {
        // Asked again on each turn, as the new process may not be visible to the first refresh.
        // When the deadline passes, the constructor simply carries on.
        running.refresh();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
}

void World::waitForCatalogue()
{
    AppCatalog& catalog = m_state->catalog();
    catalog.refresh();
    const QDeadlineTimer deadline(20000);
    // An empty list counts as not ready even when nothing is loading, so the wait can't end before
    // the first results are in.
    while ((catalog.isLoading() || catalog.apps().empty()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// Taking the central widget out hands its ownership back, so it can be deleted here while
// `m_state` and `m_ui` still exist.
World::~World()
{
    // The window's views hold on to the state: they go first.
    delete m_window.takeCentralWidget();
    m_runningCopy.reset();
}

// Covers what the main window shots change: selection, search, inspector, sidebar and view mode. A
// shot that changes anything else needs a line here or a `done` of its own.
void World::resetMainWindow()
{
    m_ui.setNewSpace(std::nullopt);
    m_ui.setEditSet(std::nullopt);
    m_ui.setSelection({});
    m_ui.setSearch({});
    m_ui.setShowsInspector(true);
    m_ui.setSidebar(SidebarItem::all());
    m_state->prefs().setViewMode(SpaceViewMode::Grid);
    m_window.resize(kWindowSize);
}

} // namespace ovl::gallery
