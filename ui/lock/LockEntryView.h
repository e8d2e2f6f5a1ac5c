#pragma once

#include "model/lock/SpaceLock.h"
#include "model/Space.h"
#include "ui/foundation/SchemeAware.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ovl {

class PatternPad;
class PinEntry;
class SymbolDisc;
class SystemAuthenticator;
class UnlockAttempts;

enum class LockEntryOutcome { unlocked, cancelled };

// The sheet in which the user opens a locked Space inside Ombrivel: its PIN, password
// or answer typed, its pattern drawn, or Touch ID when the lock allows it and the
// fingerprints are still the trusted ones. The entry is checked against the stored
// hash off the interface's thread. The fifth wrong entry in one sheet gives up; wrong
// entries also count towards the Space's waiting time (UnlockAttempts). Its only
// output is `finish`, called with the first outcome.
class LockEntryView : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    static constexpr int kMaxMisses = 5;
    static constexpr int kWidth = 380;

    struct Services {
        SystemAuthenticator& authenticator;
        UnlockAttempts& attempts;
        // What stands for the fingerprints enrolled now; none when unreadable.
        std::optional<std::string> currentEpoch;
    };

    LockEntryView(const Space& space, SpaceLock lock, QString reason, Services services,
                  std::function<void(LockEntryOutcome)> finish, QWidget* parent = nullptr);
    ~LockEntryView() override;

    // Whether "Use Touch ID" is offered.
    bool canUseTouchID() const { return m_canUseTouchID; }
    int misses() const { return m_misses; }
    bool isChecking() const { return m_checking; }
    QString entry() const;
    QString problem() const;

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* touchIDButton() const { return m_touchID; }
    PinEntry* pinEntry() const { return m_pin; }
    PatternPad* patternPad() const { return m_pattern; }
    QLineEdit* secretField() const { return m_field; }

    // Checks the entry (OK, a complete PIN, a drawn pattern); nothing while one runs
    // or with nothing entered.
    void check();
    void cancel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> verify(QString entry);
    QCoro::Task<> useTouchID();
    void checked(bool right);
    void clearEntry();
    void setProblem(const QString& problem);
    void refresh();
    void applyColors() override;
    void done(LockEntryOutcome outcome);

    Uuid m_spaceID;
    SpaceLock m_lock;
    QString m_reason;
    Services m_services;
    std::function<void(LockEntryOutcome)> m_finish;
    bool m_canUseTouchID = false;
    bool m_fingerprintsChanged = false;
    bool m_checking = false;
    int m_misses = 0;
    QString m_patternEntry;
    QString m_problem;

    SymbolDisc* m_disc;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_question = nullptr;
    QWidget* m_input = nullptr;
    PinEntry* m_pin = nullptr;
    PatternPad* m_pattern = nullptr;
    QLineEdit* m_field = nullptr;
    QLabel* m_message;
    QPushButton* m_touchID;
    QPushButton* m_cancel;
    QPushButton* m_ok;
};

} // namespace ovl
