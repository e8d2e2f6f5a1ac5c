/*
 * Holds the working copy of one Set while it is edited. load fills the public fields from the
 * stored Set, a suggestion or the request; ticking, matching and suggestions then change those
 * fields, and the text methods read them together with the live state. save looks the Set up again
 * and sends an update or an addition through SetCommands. The order of members matters throughout:
 * position counts along it and save stores it.
 */
#include "ui/sets/SetEditorModel.h"

#include "model/lock/UnicodeText.h"
#include "model/preferences/Preferences.h"
#include "platform/NumberText.h"
#include "state/AppState.h"
#include "state/SetCommands.h"
#include "state/SpaceOrdering.h"

#include <algorithm>
#include <set>

namespace ovl {

namespace {

// Only the first of the three folding switches is on, so "work" equals "Work".
bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    const unicode::Folding caseOnly{true, false, false};
    return unicode::fold(a, caseOnly) == unicode::fold(b, caseOnly);
}

} // namespace

// The row order counts: load gives a new Set the emoji and colour of the first row whose colour
// and name are both free.
const std::array<SetSuggestion, 6>& SetEditorModel::suggestions()
{
    static const std::array<SetSuggestion, 6> rows = {{
        {"Work", "\U0001F4BC", "E5484D"},
        {"Personal", "\U0001F3E0", "3B8FD9"},
        {"Client", "\U0001F91D", "8A6BE0"},
        {"Family", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "2FA37A"},
        {"Side project", "\U0001F680", "F59E0B"},
        {"Testing", "\U0001F9EA", "6B7280"},
    }};
    return rows;
}

const std::array<std::string_view, 16>& SetEditorModel::emojiChoices()
{
    static const std::array<std::string_view, 16> choices = {
        "\U0001F4BC", "\U0001F3E0", "\U0001F91D",       "\U0001F468\u200D\U0001F469\u200D\U0001F467",
        "\U0001F680", "\U0001F9EA", "\U0001F3A8",       "\U0001F4DA",
        "\U0001F4B0", "\U0001F3AE", "\U0001F30D",       "\u2B50\uFE0F",
        "\U0001F525", "\U0001F331", "\U0001F6E0\uFE0F", "\U0001F916",
    };
    return choices;
}

std::string_view SetEditorModel::othersLabel(SpaceSet::Others others)
{
    switch (others) {
    case SpaceSet::Others::Keep:
        return "Leave them";
    case SpaceSet::Others::Mute:
        return "Mute them";
    case SpaceSet::Others::Quit:
        return "Quit them";
    }
    // Reached only by a value outside the three choices; the switch has no default, so a compiler
    // can warn about a choice left out.
    return {};
}

std::string_view SetEditorModel::othersSentence(SpaceSet::Others others)
{
    switch (others) {
    case SpaceSet::Others::Keep:
        return "Other Spaces stay as they are.";
    case SpaceSet::Others::Mute:
        return "Other Spaces stay open but don\u2019t send banners until you stop focusing.";
    case SpaceSet::Others::Quit:
        return "Other Spaces quit, so only this Set is open.";
    }
    return {};
}

SetEditorModel::SetEditorModel(AppState& state, SetEditRequest request)
    : m_state(state), m_request(std::move(request))
{
}

// Hands out a copy, so what save writes into it reaches the state only through updateSet.
std::optional<SpaceSet> SetEditorModel::existingSet() const
{
    return m_request.setID ? m_state.setWithID(*m_request.setID) : std::nullopt;
}

void SetEditorModel::load()
{
    // A second load would overwrite what the user has typed or ticked since the first.
    if (m_loaded)
        return;
    m_loaded = true;
    if (const auto set = existingSet()) {
        name = set->name;
        emoji = set->emoji;
        colorHex = set->colorHex;
        members = set->spaceIDs;
        others = set->others;
        hotKey = set->hotKey;
        return;
    }
    const auto& rows = suggestions();
    // Without a requested name the search is skipped, and the end iterator stands for "no
    // suggestion".
    const auto named = m_request.name ? std::find_if(rows.begin(), rows.end(),
                                                     [&](const SetSuggestion& row) {
                                                         return equalIgnoringCase(row.name, *m_request.name);
                                                     })
                                      : rows.end();
    if (named != rows.end()) {
        // This also ticks the Spaces of that name, as members is normally still empty here.
        applySuggestion(*named);
    } else {
        // Colours are compared in upper case, so a Set stored with "e5484d" still takes the colour
        // E5484D.
        std::set<std::string> coloursInUse;
        for (const SpaceSet& set : m_state.sets())
            coloursInUse.insert(unicode::upperCased(set.colorHex));
        // Names are compared exactly here, unlike in the search for a named row.
        const auto nameTaken = [this](std::string_view rowName) {
            return std::any_of(m_state.sets().begin(), m_state.sets().end(),
                               [&](const SpaceSet& set) { return set.name == rowName; });
        };
        // With one Set coloured E5484D and another named "Personal", the first two rows are passed
        // over and the new Set gets 8A6BE0 and its emoji. The name is left for the user to type.
        // When no row is free, the field defaults from the class stay.
        for (const SetSuggestion& row : rows) {
            if (!coloursInUse.count(unicode::upperCased(row.colorHex)) && !nameTaken(row.name)) {
                emoji = row.emoji;
                colorHex = row.colorHex;
                break;
            }
        }
    }
    // The requested spelling wins over the suggestion's: "work" picks the Work row but stays
    // "work".
    if (m_request.name)
        name = *m_request.name;
    // Spaces named in the request replace those the suggestion ticked; an empty list leaves those
    // ticks alone.
    if (!m_request.spaceIDs.empty())
        members = m_request.spaceIDs;
}

void SetEditorModel::applySuggestion(const SetSuggestion& suggestion)
{
    // The name has to be set first, because matchingSpaces below reads it.
    name = suggestion.name;
    emoji = suggestion.emoji;
    colorHex = suggestion.colorHex;
    // Ticks already made are kept. matchingSpaces returns a finished list, so adding to members
    // does not disturb the loop.
    if (members.empty())
        for (const Space& space : matchingSpaces())
            members.push_back(space.id);
}

std::vector<Space> SetEditorModel::listedSpaces() const
{
    return sortSpaces(m_state.spaces(), m_state.prefs().sort());
}

std::vector<Space> SetEditorModel::matchingSpaces() const
{
    const std::string trimmed = unicode::trimWhitespaceAndNewlines(name);
    std::vector<Space> matching;
    // A blank name matches nothing; otherwise it would pick up Spaces whose own name is empty.
    if (trimmed.empty())
        return matching;
    for (const Space& space : listedSpaces())
        if (equalIgnoringCase(space.name, trimmed) && !isMember(space.id))
            matching.push_back(space);
    return matching;
}

// Calling this twice adds nothing more, since the Spaces just added no longer match.
void SetEditorModel::addMatchingSpaces()
{
    for (const Space& space : matchingSpaces())
        members.push_back(space.id);
}

bool SetEditorModel::isMember(const Uuid& spaceID) const
{
    return std::find(members.begin(), members.end(), spaceID) != members.end();
}

void SetEditorModel::setMember(const Uuid& spaceID, bool on)
{
    if (on) {
        // Ticking again keeps the Space's place; a duplicate would move every later position up by
        // one.
        if (!isMember(spaceID))
            members.push_back(spaceID);
    } else {
        members.erase(std::remove(members.begin(), members.end(), spaceID), members.end());
    }
}

std::optional<std::size_t> SetEditorModel::position(const Uuid& spaceID) const
{
    const auto found = std::find(members.begin(), members.end(), spaceID);
    if (found == members.end())
        return std::nullopt;
    // In members A, B, C the offset of B is 1, so its position is 2; once A is unticked it becomes
    // 1.
    return static_cast<std::size_t>(found - members.begin()) + 1;
}

std::string SetEditorModel::alsoIn(const Uuid& spaceID) const
{
    std::string list;
    for (const SpaceSet& set : m_state.setsContaining(spaceID)) {
        // The edited Set is left out of its own list. A new Set has no id yet, so every Set found
        // counts.
        if (m_request.setID && set.id == *m_request.setID)
            continue;
        list += (list.empty() ? "" : ", ") + set.emoji + " " + set.name;
    }
    return list.empty() ? std::string() : "Also in " + list;
}

std::string SetEditorModel::ordinal(std::size_t position, const std::string& locale)
{
    // Falls back to plain digits when the platform gives no ordinal text for the locale.
    return platform::ordinalText(static_cast<std::int64_t>(position), locale)
        .value_or(std::to_string(position));
}

// Checks the switcher, then the Spaces, then the other Sets, and names only the first holder
// found.
std::string SetEditorModel::shortcutConflict(const KeyCombo& combo) const
{
    const Preferences& prefs = m_state.prefs();
    if (prefs.switcherShortcut() == combo)
        return "That opens the switcher.";
    // A Space's shortcut blocks the combination only while Space shortcuts are turned on.
    if (prefs.spaceShortcutsEnabled())
        for (const Space& space : m_state.spaces())
            if (space.hotKey == combo)
                return space.displayName() + " uses it.";
    // For a new Set setID is empty and equals no id, so all Sets are checked; an edited Set may
    // keep its own shortcut. A Set without a shortcut never equals combo.
    for (const SpaceSet& set : m_state.sets())
        if (set.id != m_request.setID && set.hotKey == combo)
            return set.emoji + " " + set.name + " uses it.";
    return {};
}

// Uses the same lookup as save, so the title says "New Set" whenever saving would add one.
std::string SetEditorModel::title() const
{
    return existingSet() ? "Edit Set" : "New Set";
}

std::string SetEditorModel::primaryTitle() const
{
    return existingSet() ? "Save" : "Make Set";
}

// Must stay the same test as the one at the start of save, or the button and the result would
// disagree.
bool SetEditorModel::canSave() const
{
    return !unicode::trimWhitespaceAndNewlines(name).empty();
}

std::string SetEditorModel::addEveryTitle() const
{
    if (matchingSpaces().empty())
        return {};
    return "Add every \u201C" + unicode::trimWhitespaceAndNewlines(name) + "\u201D Space";
}

bool SetEditorModel::save(MainUIState& ui)
{
    const std::string trimmed = unicode::trimWhitespaceAndNewlines(name);
    if (trimmed.empty())
        return false;
    // A Space deleted while the editor was open is still in members; its id is dropped here and
    // the order of the rest is kept.
    std::vector<Uuid> spaceIDs;
    for (const Uuid& id : members)
        if (m_state.spaceWithID(id))
            spaceIDs.push_back(id);

    // Starting from the stored copy keeps the fields the editor does not touch, such as id and
    // createdAt.
    if (auto set = existingSet()) {
        set->name = trimmed;
        set->emoji = emoji;
        set->colorHex = colorHex;
        set->spaceIDs = std::move(spaceIDs);
        set->others = others;
        set->hotKey = hotKey;
        m_state.setCommands().updateSet(*set);
        return true;
    }
    SpaceSet set;
    // A Set that vanished during editing also comes through here and gets a new id, not its old
    // one.
    set.id = Uuid::random();
    set.name = trimmed;
    set.emoji = emoji;
    set.colorHex = colorHex;
    set.spaceIDs = std::move(spaceIDs);
    set.hotKey = hotKey;
    set.others = others;
    set.createdAt = currentDate();
    m_state.setCommands().addSet(set);
    // Selected after the addition, so the sidebar points at a Set the state already has.
    ui.setSidebar(SidebarItem::set(set.id));
    return true;
}

} // namespace ovl
