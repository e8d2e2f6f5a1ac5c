/*
 * Stores what the main window and the support form show and tells listeners when it changes. Plain
 * values go through one helper that stays silent when nothing differs, while the two sheet
 * requests signal at every store. Sidebar selections also get a hash that agrees with their
 * equality, for use in hashed containers.
 */
#include "ui/navigation/MainUIState.h"

#include <functional>
#include <string_view>

namespace ovl {

namespace {

// Stores `value` and announces it only when it differs from what is stored.
template <class Value, class Owner, class Signal>
void storeIfChanged(Value& stored, Value value, Owner* owner, Signal changed)
{
    // The comparison ends loops between a view and the state that set each other. Storing comes
    // before the signal so that slots read the new value from the getter.
    if (stored == value)
        return;
    stored = std::move(value);
    emit(owner->*changed)();
}

void combine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace

std::size_t SidebarItem::hash() const
{
    std::size_t seed = 0;
    combine(seed, m_value.index());
    if (const auto* app = as<App>())
        combine(seed, std::hash<std::string>{}(app->bundleID));
    else if (const auto* set = as<Set>())
        combine(seed, std::hash<Uuid>{}(set->setID));
    else if (const auto* page = as<Page>())
        combine(seed, std::hash<std::string_view>{}(rawValue(page->page)));
    return seed;
}

MainUIState::MainUIState(QObject* parent) : QObject(parent) {}

void MainUIState::setSidebar(SidebarItem item)
{
    storeIfChanged(m_sidebar, std::move(item), this, &MainUIState::sidebarChanged);
}

void MainUIState::setSelection(std::set<Uuid> selection)
{
    storeIfChanged(m_selection, std::move(selection), this, &MainUIState::selectionChanged);
}

void MainUIState::setSearch(std::string search)
{
    storeIfChanged(m_search, std::move(search), this, &MainUIState::searchChanged);
}

void MainUIState::setNewSpace(std::optional<NewSpaceRequest> request)
{
    // Even a cleared request is announced, so a slot has to check newSpace() for none.
    m_newSpace = std::move(request);
    emit newSpaceChanged();
}

void MainUIState::setEditSet(std::optional<SetEditRequest> request)
{
    m_editSet = std::move(request);
    emit editSetChanged();
}

void MainUIState::setShowsWelcome(bool shows)
{
    storeIfChanged(m_showsWelcome, shows, this, &MainUIState::showsWelcomeChanged);
}

void MainUIState::setShowsInspector(bool shows)
{
    storeIfChanged(m_showsInspector, shows, this, &MainUIState::showsInspectorChanged);
}

void MainUIState::setIsDropTargeted(bool targeted)
{
    storeIfChanged(m_isDropTargeted, targeted, this, &MainUIState::isDropTargetedChanged);
}

void MainUIState::setSearchFocusRequest(int request)
{
    // Storing the number already held stays silent, so a repeated request needs a new one, such as
    // 3 after 2.
    storeIfChanged(m_searchFocusRequest, request, this, &MainUIState::searchFocusRequestChanged);
}

SupportContext::SupportContext(QObject* parent) : QObject(parent) {}

void SupportContext::setDraft(SupportDraft draft)
{
    // An equal draft raises no signal here; the revision announces the hand-over, so the draft has
    // to be stored before the revision is raised.
    storeIfChanged(m_draft, std::move(draft), this, &SupportContext::draftChanged);
}

void SupportContext::setRevision(int revision)
{
    storeIfChanged(m_revision, revision, this, &SupportContext::revisionChanged);
}

} // namespace ovl
