#pragma once

#include "model/lock/SpaceLock.h"
#include "ui/actions/LockSheets.h"

#include <QString>

#include <array>
#include <optional>

namespace ovl {

// What the lock setup sheet shows and does, without a window: choose a method, enter
// its secret, enter it again. It hashes and stores nothing; finishing hands back a
// LockSetupResult with the secret as typed.
class LockSetupModel {
public:
    using Method = SpaceLock::Method;
    enum class Step { choose, enter, confirm };

    static constexpr std::array<const char*, 5> kSuggestedQuestions = {
        "What was the name of your first pet?", "What street did you grow up on?",
        "What was your childhood nickname?", "What is the name of your favourite teacher?",
        "What was the first concert you went to?"};

    // `fixedMethod`: only a new secret of `initialMethod` is asked for.
    LockSetupModel(QString spaceName, Method initialMethod, bool fixedMethod, bool canUseTouchID);
    ~LockSetupModel();

    Step step() const { return m_step; }
    Method method() const { return m_method; }
    bool fixedMethod() const { return m_fixedMethod; }
    bool canUseTouchID() const { return m_canUseTouchID; }
    const QString& entry() const { return m_entry; }
    void setEntry(QString entry);
    const QString& question() const { return m_question; }
    void setQuestion(QString question) { m_question = std::move(question); }
    bool allowsTouchID() const { return m_allowsTouchID; }
    void setAllowsTouchID(bool allows) { m_allowsTouchID = allows; }
    // The length of the secret entered first, which the confirm step's PIN must reach.
    int firstEntryLength() const { return int(m_firstEntry.size()); }
    const std::optional<QString>& problem() const { return m_problem; }
    // Raised whenever an entry is thrown away: a drawn pattern is cleared.
    int patternAttempt() const { return m_patternAttempt; }

    void selectMethod(Method method);
    // Continue, Done, a complete PIN or a drawn pattern: the result once finished.
    std::optional<LockSetupResult> advance();
    void goBack();

    QString title() const;
    QString subtitle() const;
    const char* headerSymbol() const;
    bool showsBack() const { return m_step != Step::choose && !m_fixedMethod; }
    bool showsDefaultButton() const { return !(m_method == Method::Pattern && m_step != Step::choose); }
    QString defaultButtonTitle() const;
    bool defaultButtonEnabled() const { return m_step == Step::choose || !m_entry.isEmpty(); }
    bool methodCardEnabled(Method method) const { return method != Method::TouchID || m_canUseTouchID; }
    bool showsTouchIDCheckbox() const;
    QString touchIDCheckboxHelp() const;

private:
    void clearEntries();

    QString m_spaceName;
    bool m_fixedMethod;
    bool m_canUseTouchID;
    Step m_step = Step::choose;
    Method m_method = Method::Pin;
    QString m_entry;
    QString m_firstEntry;
    QString m_question = kSuggestedQuestions[0];
    bool m_allowsTouchID = false;
    std::optional<QString> m_problem;
    int m_patternAttempt = 0;
};

} // namespace ovl
