/*
 * The constructor loads the settings from the defaults store into members, with a fallback for
 * values that are absent or of the wrong type. Setters go through assign, which updates the
 * member, saves the value under the setting's key and then signals a change. reset removes the
 * keys, reads the store again through a second Preferences object and takes over its values with
 * adopt, which signals but does not save. File errors from the store are logged and do not reach
 * the caller.
 */
#include "model/preferences/Preferences.h"

#include "model/lock/Json.h"
#include "platform/FileError.h"

#include <QtGlobal>

#include <algorithm>
#include <cctype>

namespace ovl {

using platform::PropertyData;
using platform::PropertyValue;

namespace {

// These names are the stored format: renaming one leaves the value saved under the old name
// unread. A new key must also be added to the list in reset, or reset will leave its value in
// place.
constexpr const char* kAppearanceModeKey = "appearanceMode";
constexpr const char* kShowInDockKey = "showInDock";
constexpr const char* kShowInMenuBarKey = "showInMenuBar";
constexpr const char* kMenuBarShowsCountKey = "menuBarShowsCount";
constexpr const char* kSpaceShortcutsEnabledKey = "spaceShortcutsEnabled";
constexpr const char* kSwitcherShortcutKey = "switcherShortcut";
constexpr const char* kAutoUpdateSpacesKey = "autoUpdateSpaces";
constexpr const char* kLinkRouteMinutesKey = "linkRouteMinutes";
constexpr const char* kTerminalAppKey = "terminalApp";
constexpr const char* kConfirmBeforeDeletingKey = "confirmBeforeDeleting";
constexpr const char* kCheckForUpdatesKey = "checkForUpdates";
constexpr const char* kHasSeenWelcomeKey = "hasSeenWelcome";
constexpr const char* kFocusFilterSetIDKey = "focusFilterSetID";
constexpr const char* kViewModeKey = "viewMode";
constexpr const char* kSortKey = "sort";
constexpr const char* kDefaultOptionsKey = "defaultOptions";

// Absent values and values that are not text both give none, so callers need only one fallback.
std::optional<std::string> storedText(const std::optional<PropertyValue>& value)
{
    if (value)
        if (const auto* text = value->as<std::string>())
            return *text;
    return std::nullopt;
}

// Despite its name, `absent` is also the answer for a stored value that is not a Boolean. Use
// lenientBoolean where numbers and texts should count.
bool storedBoolean(const std::optional<PropertyValue>& value, bool absent)
{
    if (value)
        if (const auto* flag = value->as<bool>())
            return *flag;
    return absent;
}

// The view points into `data` and copies nothing, so it must not outlive it.
std::string_view asText(const PropertyData& data)
{
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

PropertyData asData(const std::string& text)
{
    return PropertyData(text.begin(), text.end());
}

// The defaults' own Boolean reading: numbers are true when not zero, texts when
// they say yes or true or start with a non-zero number.
bool lenientBoolean(const std::optional<PropertyValue>& value)
{
    if (!value)
        return false;
    if (const auto* flag = value->as<bool>())
        return *flag;
    if (const auto* number = value->as<std::int64_t>())
        return *number != 0;
    if (const auto* real = value->as<double>())
        return *real != 0;
    if (const auto* text = value->as<std::string>()) {
        std::string lower = *text;
        // The lambda takes unsigned char because std::tolower is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (lower == "yes" || lower == "true")
            return true;
        try {
            // std::stoll reads the leading integer and ignores the rest, so "1x" is true and "0.5"
            // is false. Text with no leading number throws and counts as false.
            return std::stoll(lower) != 0;
        } catch (const std::exception&) {
            return false;
        }
    }
    return false;
}

// Tells apart three cases: nothing stored gives the default shortcut, readable JSON gives the
// stored one, and anything else gives none. Empty data belongs to the last case, and is how
// setSwitcherShortcut records that the user wants no shortcut.
std::optional<KeyCombo> readSwitcherShortcut(const std::optional<PropertyValue>& value)
{
    if (!value)
        return Preferences::defaultSwitcherShortcut();
    if (const auto* data = value->as<PropertyData>(); data && !data->empty()) {
        if (auto json = parseJson(asText(*data))) {
            try {
                return KeyCombo::fromJson(*json);
            } catch (const DecodingError&) {
            }
        }
    }
    return std::nullopt;
}

IsolationOptions readDefaultOptions(const std::optional<PropertyValue>& value)
{
    IsolationOptions options;
    const auto* data = value ? value->as<PropertyData>() : nullptr;
    if (!data || data->empty())
        return options;
    const auto json = parseJson(asText(*data));
    if (!json)
        return options;
    try {
        // If decoding throws, the assignment does not happen and `options` keeps its defaults. The
        // check for the missing key below still runs in that case.
        options = IsolationOptions::fromJson(*json);
    } catch (const DecodingError&) {
    }
    // Stored defaults without the key still bring settings over, unlike a stored
    // Space: the key was added after such defaults could be saved.
    if (json->is_object() && !json->contains("bringOverSettings"))
        options.bringOverSettings = true;
    return options;
}

// dump throws when a string is not valid UTF-8. The empty data returned then is read back as no
// shortcut by readSwitcherShortcut and as plain defaults by readDefaultOptions.
PropertyData encoded(const Json& json)
{
    try {
        return asData(json.dump());
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

} // namespace

Preferences::Preferences(platform::DefaultsStore defaults, QObject* parent)
    : QObject(parent), m_defaults(std::move(defaults))
{
    const auto stored = [this](const char* key) { return m_defaults.value(key); };
    // Missing values and values that are not text both read as an empty text here.
    const auto text = [&](const char* key) { return storedText(stored(key)).value_or(""); };

    // Members are set directly, not through the setters, so loading neither writes to the store
    // nor emits signals. A text that matches no mode gives System.
    m_appearanceMode = enumFromRawValue<AppearanceMode>(kAppearanceModeTexts, text(kAppearanceModeKey))
                           .value_or(AppearanceMode::System);
    m_showInDock = storedBoolean(stored(kShowInDockKey), true);
    m_showInMenuBar = storedBoolean(stored(kShowInMenuBarKey), true);
    m_menuBarShowsCount = storedBoolean(stored(kMenuBarShowsCountKey), true);
    m_spaceShortcutsEnabled = storedBoolean(stored(kSpaceShortcutsEnabledKey), true);
    m_switcherShortcut = readSwitcherShortcut(stored(kSwitcherShortcutKey));
    m_autoUpdateSpaces = storedBoolean(stored(kAutoUpdateSpacesKey), true);
    // When no integer is stored, the member keeps the 10 from its declaration.
    if (const auto minutes = stored(kLinkRouteMinutesKey); minutes && minutes->as<std::int64_t>())
        m_linkRouteMinutes = *minutes->as<std::int64_t>();
    m_terminalApp = TerminalApp::fromRawValue(text(kTerminalAppKey));
    m_confirmBeforeDeleting = storedBoolean(stored(kConfirmBeforeDeletingKey), true);
    m_checkForUpdates = storedBoolean(stored(kCheckForUpdatesKey), true);
    // The only Boolean read leniently, so a stored 1 or "yes" counts as seen. It is also the only
    // one that is false when absent.
    m_hasSeenWelcome = lenientBoolean(stored(kHasSeenWelcomeKey));
    // Any text other than exactly "list", including none, selects the grid.
    m_viewMode = text(kViewModeKey) == "list" ? SpaceViewMode::List : SpaceViewMode::Grid;
    m_sort = enumFromRawValue<SpaceSort>(kSpaceSortTexts, text(kSortKey)).value_or(SpaceSort::Manual);
    m_defaultOptions = readDefaultOptions(stored(kDefaultOptionsKey));
    // Text that is missing or not a well-formed UUID gives no Set.
    m_focusFilterSetID = Uuid::parse(text(kFocusFilterSetIDKey));
}

// Catches the store's file errors so that assign can still emit its signal after a failed save.
// The member then holds a value the store lacks, and the next start reads the old one.
void Preferences::write(const char* key, const PropertyValue& stored)
{
    try {
        m_defaults.setValue(key, stored);
    } catch (const platform::FileError& error) {
        qWarning("Ombrivel: couldn\u2019t save the setting %s: %s", key, error.what());
    }
}

template <class T>
void Preferences::assign(T& member, const T& value, const char* key, const PropertyValue& stored,
                         void (Preferences::*changed)())
{
    // Compared before the member is overwritten, since afterwards the two would always be equal.
    const bool differs = !(member == value);
    member = value;
    // Saved even when the value is unchanged. Setting showInDock to true on an empty store
    // therefore records the key without a signal, and setting a value again retries a save that
    // failed.
    write(key, stored);
    // Emitted last, so that a slot reading the setting gets the new value, and the save has
    // already been attempted.
    if (differs)
        emit(this->*changed)();
}

// Unlike assign, this writes nothing: the values come from the store, and saving them would put
// back the keys that reset has just removed.
template <class T> void Preferences::adopt(T& member, const T& value, void (Preferences::*changed)())
{
    if (member == value)
        return;
    member = value;
    emit(this->*changed)();
}

void Preferences::setAppearanceMode(AppearanceMode value)
{
    // Wrapped in std::string because the constructor reads the value back as that type; the other
    // enum settings do the same.
    assign(m_appearanceMode, value, kAppearanceModeKey, std::string(rawValue(value)),
           &Preferences::appearanceModeChanged);
}

void Preferences::setShowInDock(bool value)
{
    assign(m_showInDock, value, kShowInDockKey, value, &Preferences::showInDockChanged);
}

void Preferences::setShowInMenuBar(bool value)
{
    assign(m_showInMenuBar, value, kShowInMenuBarKey, value, &Preferences::showInMenuBarChanged);
}

void Preferences::setMenuBarShowsCount(bool value)
{
    assign(m_menuBarShowsCount, value, kMenuBarShowsCountKey, value, &Preferences::menuBarShowsCountChanged);
}

void Preferences::setSpaceShortcutsEnabled(bool value)
{
    assign(m_spaceShortcutsEnabled, value, kSpaceShortcutsEnabledKey, value,
           &Preferences::spaceShortcutsEnabledChanged);
}

void Preferences::setSwitcherShortcut(const std::optional<KeyCombo>& value)
{
    // No shortcut is saved as empty data rather than by removing the key, because an absent key
    // brings back the default shortcut at the next start.
    assign(m_switcherShortcut, value, kSwitcherShortcutKey, value ? encoded(value->toJson()) : PropertyData{},
           &Preferences::switcherShortcutChanged);
}

void Preferences::setAutoUpdateSpaces(bool value)
{
    assign(m_autoUpdateSpaces, value, kAutoUpdateSpacesKey, value, &Preferences::autoUpdateSpacesChanged);
}

void Preferences::setLinkRouteMinutes(std::int64_t value)
{
    assign(m_linkRouteMinutes, value, kLinkRouteMinutesKey, value, &Preferences::linkRouteMinutesChanged);
}

void Preferences::setTerminalApp(const TerminalApp& value)
{
    assign(m_terminalApp, value, kTerminalAppKey, std::string(value.rawValue()),
           &Preferences::terminalAppChanged);
}

void Preferences::setConfirmBeforeDeleting(bool value)
{
    assign(m_confirmBeforeDeleting, value, kConfirmBeforeDeletingKey, value,
           &Preferences::confirmBeforeDeletingChanged);
}

void Preferences::setCheckForUpdates(bool value)
{
    assign(m_checkForUpdates, value, kCheckForUpdatesKey, value, &Preferences::checkForUpdatesChanged);
}

void Preferences::setHasSeenWelcome(bool value)
{
    assign(m_hasSeenWelcome, value, kHasSeenWelcomeKey, value, &Preferences::hasSeenWelcomeChanged);
}

void Preferences::setViewMode(SpaceViewMode value)
{
    assign(m_viewMode, value, kViewModeKey, std::string(rawValue(value)), &Preferences::viewModeChanged);
}

void Preferences::setSort(SpaceSort value)
{
    assign(m_sort, value, kSortKey, std::string(rawValue(value)), &Preferences::sortChanged);
}

void Preferences::setDefaultOptions(const IsolationOptions& value)
{
    // If the options cannot be encoded, empty data is saved: the new options apply until exit, and
    // the next start reads the defaults.
    assign(m_defaultOptions, value, kDefaultOptionsKey, encoded(value.toJson()),
           &Preferences::defaultOptionsChanged);
}

void Preferences::setFocusFilterSetID(const std::optional<Uuid>& value)
{
    // None is saved as empty text, which Uuid::parse refuses because it is not 36 characters long,
    // so it reads back as none.
    assign(m_focusFilterSetID, value, kFocusFilterSetIDKey, value ? value->toString() : std::string(),
           &Preferences::focusFilterSetIDChanged);
}

void Preferences::reset()
{
    for (const char* key :
         {kAppearanceModeKey, kShowInDockKey, kShowInMenuBarKey, kMenuBarShowsCountKey,
          kSpaceShortcutsEnabledKey, kSwitcherShortcutKey, kAutoUpdateSpacesKey, kLinkRouteMinutesKey,
          kTerminalAppKey, kConfirmBeforeDeletingKey, kCheckForUpdatesKey, kHasSeenWelcomeKey, kViewModeKey,
          kSortKey, kDefaultOptionsKey, kFocusFilterSetIDKey}) {
        // Caught for each key, so one that cannot be removed does not keep the rest from being
        // removed.
        try {
            m_defaults.removeValue(key);
        } catch (const platform::FileError& error) {
            qWarning("Ombrivel: couldn\u2019t remove the setting %s: %s", key, error.what());
        }
    }
    // Read back rather than assumed, so a key that could not be removed keeps its
    // value here too.
    const Preferences fresh(m_defaults);
    // Settings are taken over one at a time, so a slot run by an early signal can still read the
    // old value of a setting further down this list.
    adopt(m_appearanceMode, fresh.m_appearanceMode, &Preferences::appearanceModeChanged);
    adopt(m_showInDock, fresh.m_showInDock, &Preferences::showInDockChanged);
    adopt(m_showInMenuBar, fresh.m_showInMenuBar, &Preferences::showInMenuBarChanged);
    adopt(m_menuBarShowsCount, fresh.m_menuBarShowsCount, &Preferences::menuBarShowsCountChanged);
    adopt(m_spaceShortcutsEnabled, fresh.m_spaceShortcutsEnabled, &Preferences::spaceShortcutsEnabledChanged);
    adopt(m_switcherShortcut, fresh.m_switcherShortcut, &Preferences::switcherShortcutChanged);
    adopt(m_autoUpdateSpaces, fresh.m_autoUpdateSpaces, &Preferences::autoUpdateSpacesChanged);
    adopt(m_linkRouteMinutes, fresh.m_linkRouteMinutes, &Preferences::linkRouteMinutesChanged);
    adopt(m_terminalApp, fresh.m_terminalApp, &Preferences::terminalAppChanged);
    adopt(m_confirmBeforeDeleting, fresh.m_confirmBeforeDeleting, &Preferences::confirmBeforeDeletingChanged);
    adopt(m_checkForUpdates, fresh.m_checkForUpdates, &Preferences::checkForUpdatesChanged);
    adopt(m_hasSeenWelcome, fresh.m_hasSeenWelcome, &Preferences::hasSeenWelcomeChanged);
    adopt(m_viewMode, fresh.m_viewMode, &Preferences::viewModeChanged);
    adopt(m_sort, fresh.m_sort, &Preferences::sortChanged);
    adopt(m_defaultOptions, fresh.m_defaultOptions, &Preferences::defaultOptionsChanged);
    adopt(m_focusFilterSetID, fresh.m_focusFilterSetID, &Preferences::focusFilterSetIDChanged);
}

} // namespace ovl
