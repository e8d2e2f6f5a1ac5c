#pragma once

#include "ui/foundation/SchemeAware.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/LockSectionModel.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace ovl {

class Pill;
class RowText;
class Switch;

// The inspector's lock card: the switch of the Space's lock and, while it is on, how
// it unlocks, its secret and Touch ID, when it locks again, and "Lock Now" for a
// running copy. Every control shows the lock as stored; a control whose action ends
// without storing shows its old value again. It checks the fingerprint reader when it
// first shows a Space and whenever that Space's lock changes, away from the interface.
class LockSection : public SchemeColored<InspectorCard> {
    Q_OBJECT

public:
    explicit LockSection(const InspectorContext& context, QWidget* parent = nullptr);

    void showSpace(const Space& space) override;

    // For tests.
    Switch* lockSwitch() const { return m_switch; }
    RowText* headerText() const { return m_headerText; }
    const char* headerSymbol() const { return m_look.headerSymbol; }
    const char* methodSymbol() const { return m_look.methodSymbol; }
    QWidget* methodBox() const { return m_methodBox; }
    QLabel* summaryLabel() const { return m_summary; }
    QPushButton* changeMethodButton() const { return m_changeMethod; }
    QCheckBox* touchIDToggle() const { return m_touchID; }
    QWidget* fingerprintWarning() const { return m_warning; }
    QPushButton* allowFingerprintsButton() const { return m_allowFingerprints; }
    QPushButton* changeSecretButton() const { return m_changeSecret; }
    QPushButton* forgotButton() const { return m_forgot; }
    QLabel* noTouchIDNote() const { return m_noTouchID; }
    QComboBox* timingPicker() const { return m_timing; }
    QCheckBox* onSleepToggle() const { return m_onSleep; }
    QCheckBox* hideAlertsToggle() const { return m_hideAlerts; }
    QPushButton* lockNowButton() const { return m_lockNow; }
    Pill* lockedMark() const { return m_locked; }
    QLabel* footnote() const { return m_footnote; }
    // Whether a fingerprint check is running.
    bool isChecking() const { return m_checking; }

private:
    QWidget* makeHeader();
    QWidget* makeMethodBox();
    QWidget* makeSecretControls();
    QWidget* makeTiming();
    QWidget* makeLockNowRow();

    // The Space as stored now, drawn again; after a control was used, so it shows the
    // stored value until an action stores another.
    void redraw();
    void draw(const Space& space);
    void applyColors() override;
    void startFingerprintCheck(const std::optional<SpaceLock>& lock);
    // Runs the lock action on the Space as stored now.
    template <class Action> void act(Action action);
    void changeSetting(const LockSettingChange& change);

    InspectorContext m_context;
    LockSectionLook m_look;
    std::optional<QString> m_colorHex;
    // The lock the last fingerprint check was started for; none before the first.
    std::optional<std::optional<SpaceLock>> m_checkedLock;
    // The fingerprint check under way, by number: only the latest one's answer counts.
    unsigned m_checkRun = 0;
    bool m_checking = false;

    QLabel* m_headerSymbol = nullptr;
    RowText* m_headerText = nullptr;
    Switch* m_switch = nullptr;
    QWidget* m_onPart = nullptr;
    QWidget* m_methodBox = nullptr;
    QLabel* m_methodSymbol = nullptr;
    QLabel* m_unlocksWith = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_changeMethod = nullptr;
    QWidget* m_secretPart = nullptr;
    QCheckBox* m_touchID = nullptr;
    QWidget* m_warning = nullptr;
    QLabel* m_warningSymbol = nullptr;
    QLabel* m_warningText = nullptr;
    QPushButton* m_allowFingerprints = nullptr;
    QPushButton* m_changeSecret = nullptr;
    QPushButton* m_forgot = nullptr;
    QLabel* m_noTouchID = nullptr;
    QComboBox* m_timing = nullptr;
    QLabel* m_timingLabel = nullptr;
    QCheckBox* m_onSleep = nullptr;
    QCheckBox* m_hideAlerts = nullptr;
    QWidget* m_lockNowRow = nullptr;
    QPushButton* m_lockNow = nullptr;
    Pill* m_locked = nullptr;
    QLabel* m_footnote = nullptr;
    std::vector<std::optional<std::int64_t>> m_timingValues;
};

} // namespace ovl
