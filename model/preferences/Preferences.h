/*
 * Keeps each setting as a typed member with a getter, a setter, a change signal and a Qt property
 * that ties the three together. Getters read only the member, while setters also save to the
 * defaults store, so the store is read at construction and again in reset. The private templates
 * hold the shared steps: assign for values set by callers, adopt for values read back by reset. A
 * new setting needs its property, accessors, signal and member here, and its key, loading and
 * reset lines in the source file.
 */
#pragma once

#include "model/IsolationOptions.h"
#include "model/KeyCombo.h"
#include "model/lock/Uuid.h"
#include "model/PreferenceValues.h"
#include "model/TerminalApp.h"
#include "platform/DefaultsStore.h"

#include <QObject>

#include <cstdint>
#include <optional>

namespace ovl {

// Ombrivel's own settings. Every assignment is written through to the user
// defaults at once, one key per setting; readers are told of a setting's change
// only when the assigned value differs from the current one. Main thread only.
class Preferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(ovl::AppearanceMode appearanceMode READ appearanceMode WRITE setAppearanceMode NOTIFY
                   appearanceModeChanged)
    Q_PROPERTY(bool showInDock READ showInDock WRITE setShowInDock NOTIFY showInDockChanged)
    Q_PROPERTY(bool showInMenuBar READ showInMenuBar WRITE setShowInMenuBar NOTIFY showInMenuBarChanged)
    Q_PROPERTY(bool menuBarShowsCount READ menuBarShowsCount WRITE setMenuBarShowsCount NOTIFY
                   menuBarShowsCountChanged)
    Q_PROPERTY(bool spaceShortcutsEnabled READ spaceShortcutsEnabled WRITE setSpaceShortcutsEnabled NOTIFY
                   spaceShortcutsEnabledChanged)
    Q_PROPERTY(std::optional<ovl::KeyCombo> switcherShortcut READ switcherShortcut WRITE setSwitcherShortcut
                   NOTIFY switcherShortcutChanged)
    Q_PROPERTY(
        bool autoUpdateSpaces READ autoUpdateSpaces WRITE setAutoUpdateSpaces NOTIFY autoUpdateSpacesChanged)
    Q_PROPERTY(std::int64_t linkRouteMinutes READ linkRouteMinutes WRITE setLinkRouteMinutes NOTIFY
                   linkRouteMinutesChanged)
    Q_PROPERTY(ovl::TerminalApp terminalApp READ terminalApp WRITE setTerminalApp NOTIFY terminalAppChanged)
    Q_PROPERTY(bool confirmBeforeDeleting READ confirmBeforeDeleting WRITE setConfirmBeforeDeleting NOTIFY
                   confirmBeforeDeletingChanged)
    Q_PROPERTY(
        bool checkForUpdates READ checkForUpdates WRITE setCheckForUpdates NOTIFY checkForUpdatesChanged)
    Q_PROPERTY(bool hasSeenWelcome READ hasSeenWelcome WRITE setHasSeenWelcome NOTIFY hasSeenWelcomeChanged)
    Q_PROPERTY(ovl::SpaceViewMode viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    Q_PROPERTY(ovl::SpaceSort sort READ sort WRITE setSort NOTIFY sortChanged)
    Q_PROPERTY(ovl::IsolationOptions defaultOptions READ defaultOptions WRITE setDefaultOptions NOTIFY
                   defaultOptionsChanged)

public:
    // The constructor takes a ready store and does not check that it belongs to this domain.
    static constexpr const char* kDefaultsDomain = "com.quillfen.Ombrivel";

    // Reads every setting once; later changes to the store by others are not seen.
    explicit Preferences(platform::DefaultsStore defaults, QObject* parent = nullptr);

    // The getters return what is in memory and do not touch the store, so they are cheap to call
    // often.
    AppearanceMode appearanceMode() const { return m_appearanceMode; }
    bool showInDock() const { return m_showInDock; }
    bool showInMenuBar() const { return m_showInMenuBar; }
    bool menuBarShowsCount() const { return m_menuBarShowsCount; }
    bool spaceShortcutsEnabled() const { return m_spaceShortcutsEnabled; }
    // Returned by reference to the member: a later set or reset changes what the caller sees
    // through it. Copy it to keep the old value. The same holds for the other getters that return
    // references.
    const std::optional<KeyCombo>& switcherShortcut() const { return m_switcherShortcut; }
    bool autoUpdateSpaces() const { return m_autoUpdateSpaces; }
    std::int64_t linkRouteMinutes() const { return m_linkRouteMinutes; }
    const TerminalApp& terminalApp() const { return m_terminalApp; }
    bool confirmBeforeDeleting() const { return m_confirmBeforeDeleting; }
    bool checkForUpdates() const { return m_checkForUpdates; }
    bool hasSeenWelcome() const { return m_hasSeenWelcome; }
    SpaceViewMode viewMode() const { return m_viewMode; }
    SpaceSort sort() const { return m_sort; }
    const IsolationOptions& defaultOptions() const { return m_defaultOptions; }
    // The Set the desktop's do-not-disturb focuses on while it is on; none leaves
    // do-not-disturb alone.
    const std::optional<Uuid>& focusFilterSetID() const { return m_focusFilterSetID; }

    // A setter does not tell its caller when the store reports a file error. A warning is logged,
    // the new value stays in force in this object, and the signal is still sent if the value
    // differs.
    void setAppearanceMode(AppearanceMode value);
    void setShowInDock(bool value);
    void setShowInMenuBar(bool value);
    void setMenuBarShowsCount(bool value);
    void setSpaceShortcutsEnabled(bool value);
    // Passing none switches the shortcut off, and this lasts across starts. It is not the same as
    // reset, which brings the default shortcut back.
    void setSwitcherShortcut(const std::optional<KeyCombo>& value);
    void setAutoUpdateSpaces(bool value);
    void setLinkRouteMinutes(std::int64_t value);
    void setTerminalApp(const TerminalApp& value);
    void setConfirmBeforeDeleting(bool value);
    void setCheckForUpdates(bool value);
    void setHasSeenWelcome(bool value);
    void setViewMode(SpaceViewMode value);
    void setSort(SpaceSort value);
    void setDefaultOptions(const IsolationOptions& value);
    // Passing none clears the choice; it is saved as empty text under the key.
    void setFocusFilterSetID(const std::optional<Uuid>& value);

    // Removes the settings' keys from the user defaults and carries on with the
    // values a first start would read, telling readers of each one that changes.
    void reset();

    // The switcher's shortcut when none was ever stored: Option-Command-0.
    static KeyCombo defaultSwitcherShortcut()
    {
        return KeyCombo{29, KeyCombo::kOptionKey | KeyCombo::kCmdKey, "0"};
    }

signals:
    // The signals carry no value. A receiver calls the matching getter, which already returns the
    // new one.
    void appearanceModeChanged();
    void showInDockChanged();
    void showInMenuBarChanged();
    void menuBarShowsCountChanged();
    void spaceShortcutsEnabledChanged();
    void switcherShortcutChanged();
    void autoUpdateSpacesChanged();
    void linkRouteMinutesChanged();
    void terminalAppChanged();
    void confirmBeforeDeletingChanged();
    void checkForUpdatesChanged();
    void hasSeenWelcomeChanged();
    void viewModeChanged();
    void sortChanged();
    void defaultOptionsChanged();
    void focusFilterSetIDChanged();

private:
    // Defined in the source file, so it can be used only there; a setter moved inline into this
    // header would not link. `stored` is the saved form of `value`, and the two must agree, since
    // only `value` is compared and kept in memory.
    template <class T>
    void assign(T& member, const T& value, const char* key, const platform::PropertyValue& stored,
                void (Preferences::*changed)());
    void write(const char* key, const platform::PropertyValue& stored);
    // Takes over a value without saving it, and signals only if it differs.
    template <class T> void adopt(T& member, const T& value, void (Preferences::*changed)());

    // Comes before the settings because the constructor's body reads them all from it; reset also
    // passes it on to the object it reads fresh values with.
    platform::DefaultsStore m_defaults;
    AppearanceMode m_appearanceMode = AppearanceMode::System;
    bool m_showInDock = true;
    std::optional<Uuid> m_focusFilterSetID;
    bool m_showInMenuBar = true;
    bool m_menuBarShowsCount = true;
    bool m_spaceShortcutsEnabled = true;
    // Empty only until the constructor has run, which sets the default shortcut if nothing is
    // stored. After that, none means that the shortcut is off or its stored value could not be
    // read.
    std::optional<KeyCombo> m_switcherShortcut;
    bool m_autoUpdateSpaces = true;
    // The constructor assigns this only when an integer is stored, so this 10 is the working
    // default. The Booleans' defaults are repeated in the constructor, and changing them here
    // alone has no effect.
    std::int64_t m_linkRouteMinutes = 10;
    TerminalApp m_terminalApp;
    bool m_confirmBeforeDeleting = true;
    bool m_checkForUpdates = true;
    bool m_hasSeenWelcome = false;
    SpaceViewMode m_viewMode = SpaceViewMode::Grid;
    SpaceSort m_sort = SpaceSort::Manual;
    // Replaced at construction by readDefaultOptions, which switches bringOverSettings on for a
    // stored object that lacks that key.
    IsolationOptions m_defaultOptions;
};

} // namespace ovl
