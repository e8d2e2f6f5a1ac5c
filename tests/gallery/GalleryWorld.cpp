#include "GalleryWorld.h"

#include "SampleSpaces.h"

#include "model/preferences/Preferences.h"
#include "ui/main/MainView.h"

namespace ovl::gallery {

namespace {

Space sample(const std::string& name, const std::string& app, std::int64_t order, const std::string& color)
{
    Space space = test::sampleSpace(name, app, order);
    space.colorHex = color;
    return space;
}

std::vector<Space> sampleSpaces()
{
    Space work = sample("Work", "Slack", 0, "3B8FD9");
    work.hotKey = AppState::numberedHotKey(0);
    work.lastOpenedAt = test::dateAt(1765000000);
    Space home = sample("Home", "Slack", 1, "30A46C");
    home.badge = SpaceBadge::emoji("\U0001F3E0");
    home.showsRing = true;
    Space notes = sample("Notes", "Notion", 2, "8E4EC6");
    notes.mutedUntil = test::dateAt(4102444800);
    Space personal = sample("Personal", "Firefox Web Browser", 3, "F76B15");
    personal.lock = SpaceLock{};
    Space design = sample("Design", "Figma", 4, "E5484D");
    design.launchAtLogin = true;
    return {work, home, notes, personal, design};
}

} // namespace

World::World() : m_spaces(sampleSpaces()), m_set(test::sampleSet("Morning"))
{
    m_set.spaceIDs = {m_spaces[0].id, m_spaces[2].id};
    m_state = std::make_unique<AppState>();
    m_state->setSpaces(m_spaces);
    m_state->setSets({m_set});

    MainViewContext context{.state = *m_state, .ui = m_ui};
    m_view = new MainView(std::move(context));
    m_window.setCentralWidget(m_view);
    m_window.setWindowTitle(QStringLiteral("Ombrivel"));
    m_window.resize(kWindowSize);
    m_window.show();
}

World::~World()
{
    // The window's views hold on to the state: they go first.
    delete m_window.takeCentralWidget();
}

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
