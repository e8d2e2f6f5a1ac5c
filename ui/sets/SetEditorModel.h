#pragma once

#include "model/SpaceSet.h"
#include "ui/navigation/MainUIState.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovl {

class AppState;

// A suggested kind of Set: its name, emoji and colour.
struct SetSuggestion {
    std::string_view name;
    std::string_view emoji;
    std::string_view colorHex;
};

// What the Set editor holds while it is open, and what it does, without a window.
// It changes the state only in save; everything else edits its own fields.
class SetEditorModel {
public:
    static const std::array<SetSuggestion, 6>& suggestions();
    static const std::array<std::string_view, 16>& emojiChoices();
    // The segment's label and the sentence under the picker for each choice.
    static std::string_view othersLabel(SpaceSet::Others others);
    static std::string_view othersSentence(SpaceSet::Others others);

    SetEditorModel(AppState& state, SetEditRequest request);

    const SetEditRequest& request() const { return m_request; }
    // The Set being edited, looked up afresh: none for a new Set, and none once the
    // edited Set is gone (saving then makes a new one).
    std::optional<SpaceSet> existingSet() const;

    std::string name;
    std::string emoji = "\U0001F4BC";
    std::string colorHex = "E5484D";
    std::vector<Uuid> members;
    SpaceSet::Others others = SpaceSet::Others::Mute;
    std::optional<KeyCombo> hotKey;

    // Fills the fields once per editor, from the Set or from the request.
    void load();
    void applySuggestion(const SetSuggestion& suggestion);
    bool isSuggestionSelected(const SetSuggestion& suggestion) const { return name == suggestion.name; }
    // The Spaces named as the trimmed name (letter case aside), not yet ticked, in list order.
    std::vector<Space> matchingSpaces() const;
    void addMatchingSpaces();
    bool isMember(const Uuid& spaceID) const;
    // Ticking appends; unticking removes every occurrence.
    void setMember(const Uuid& spaceID, bool on);
    // The 1-based position the Space opens at; none when not ticked.
    std::optional<std::size_t> position(const Uuid& spaceID) const;
    // "Also in 🏠 Personal, …" for the other Sets holding the Space; empty for none.
    std::string alsoIn(const Uuid& spaceID) const;
    static std::string ordinal(std::size_t position, const std::string& locale = {});
    // The message refusing a shortcut another thing uses; empty when it is free.
    std::string shortcutConflict(const KeyCombo& combo) const;
    // The Spaces to list, every one in the user's list order.
    std::vector<Space> listedSpaces() const;

    std::string title() const;
    std::string primaryTitle() const;
    bool canSave() const;
    // "Add every “Work” Space", or empty while nothing matches.
    std::string addEveryTitle() const;

    // Stores the Set and answers true, or with a blank name does nothing and answers false.
    // A new Set goes at the end and is selected in `ui`'s sidebar.
    bool save(MainUIState& ui);

private:
    AppState& m_state;
    SetEditRequest m_request;
    bool m_loaded = false;
};

} // namespace ovl
