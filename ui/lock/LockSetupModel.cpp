/*
 * Runs the steps of setting up a lock as a small state machine without widgets. advance moves from
 * choosing to entering to confirming, refuses a bad entry with a problem text, and returns a
 * result once both entries match; goBack undoes one step. The entry being typed and the first one
 * are kept apart, and both are cleared on going back, on a mismatch and on destruction. The
 * attempt counter tells a caller that its input must start empty again.
 */
#include "ui/lock/LockSetupModel.h"

#include "ui/actions/LockActions.h"
#include "ui/lock/LockTexts.h"

#include <cstring>

namespace ovl {

namespace {

// fill has to come before clear, since an empty string has no characters left to overwrite.
void wipe(QString& text)
{
    text.fill(QChar(0));
    text.clear();
}

std::string normalizedForComparison(const QString& text, SpaceLock::Method method)
{
    return SpaceLock::normalizedSecret(text.toStdString(), method);
}

} // namespace

LockSetupModel::LockSetupModel(QString spaceName, Method initialMethod, bool fixedMethod, bool canUseTouchID)
    : m_spaceName(std::move(spaceName)), m_fixedMethod(fixedMethod), m_canUseTouchID(canUseTouchID)
{
    // System needs no secret, so a sheet with a free choice starts on Pin instead. A fixed method
    // is kept as given and skips the choice.
    m_method = initialMethod == Method::System && !fixedMethod ? Method::Pin : initialMethod;
    if (fixedMethod)
        m_step = Step::enter;
}

LockSetupModel::~LockSetupModel()
{
    clearEntries();
}

void LockSetupModel::setEntry(QString entry)
{
    wipe(m_entry);
    m_entry = std::move(entry);
}

void LockSetupModel::clearEntries()
{
    wipe(m_entry);
    wipe(m_firstEntry);
}

void LockSetupModel::selectMethod(Method method)
{
    m_method = method;
    m_problem.reset();
}

std::optional<LockSetupResult> LockSetupModel::advance()
{
    m_problem.reset();
    switch (m_step) {
    case Step::choose:
        // The one method that finishes straight from the choice: it has no secret to enter or
        // confirm.
        if (m_method == Method::System)
            return LockSetupResult{Method::System, {}, std::nullopt, false};
        if (m_method == Method::TouchID && !m_canUseTouchID)
            return std::nullopt;
        wipe(m_entry);
        m_step = Step::enter;
        return std::nullopt;
    case Step::enter: {
        // Leaves the entry and the attempt counter alone, so an answer already typed survives a
        // missing question.
        if (m_method == Method::Question && m_question.trimmed().isEmpty()) {
            m_problem = "Write a question first.";
            return std::nullopt;
        }
        if (auto message = SpaceLock::validationMessage(m_entry.toStdString(), m_method)) {
            m_problem = QString::fromStdString(*message);
            wipe(m_entry);
            ++m_patternAttempt;
            return std::nullopt;
        }
        wipe(m_firstEntry);
        // Moved and then cleared, because a moved-from string has no promised value and the
        // confirm step must begin empty.
        m_firstEntry = std::move(m_entry);
        m_entry.clear();
        ++m_patternAttempt;
        m_step = Step::confirm;
        return std::nullopt;
    }
    case Step::confirm:
        break;
    }
    // Compares normalized forms, so differences that normalizedSecret removes do not count, while
    // the result carries the first entry as typed. The outcome is kept in same before both copies
    // are zeroed.
    std::string first = normalizedForComparison(m_firstEntry, m_method);
    std::string again = normalizedForComparison(m_entry, m_method);
    const bool same = first == again;
    explicit_bzero(first.data(), first.size());
    explicit_bzero(again.data(), again.size());
    if (!same) {
        m_problem = m_method == Method::Pattern
                        ? "That wasn\u2019t the same pattern. Draw the first one again."
                        : "They didn\u2019t match. Start again.";
        // A mismatch drops both entries and returns to the first one, as nothing tells which of
        // the two was mistyped.
        clearEntries();
        ++m_patternAttempt;
        m_step = Step::enter;
        return std::nullopt;
    }
    LockSetupResult result;
    result.method = m_method;
    QByteArray secret = m_firstEntry.toUtf8();
    result.secret.assign(std::string_view(secret.constData(), std::size_t(secret.size())));
    secret.fill(0);
    if (m_method == Method::Question)
        result.question = m_question.toStdString();
    // True for TouchID whatever m_allowsTouchID holds, since that method does not show the
    // checkbox.
    result.allowsTouchID = m_method == Method::TouchID || m_allowsTouchID;
    return result;
}

void LockSetupModel::goBack()
{
    m_step = m_step == Step::confirm ? Step::enter : Step::choose;
    clearEntries();
    m_problem.reset();
    ++m_patternAttempt;
}

QString LockSetupModel::title() const
{
    const QString noun = QString::fromStdString(secretNoun(m_method));
    switch (m_step) {
    case Step::choose:
        return "How should " + m_spaceName + " unlock?";
    case Step::enter:
        if (m_method == Method::Pattern)
            return "Draw a pattern";
        if (m_method == Method::Question)
            return "Pick a question";
        return "Choose a " + noun;
    case Step::confirm:
        return m_method == Method::Pattern ? QString("Draw it again") : "Enter the " + noun + " again";
    }
    return {};
}

QString LockSetupModel::subtitle() const
{
    switch (m_step) {
    case Step::choose:
        return "Anything but the first keeps out people who know this computer\u2019s login password.";
    case Step::enter:
        if (m_method == Method::TouchID)
            return "Your fingerprint opens " + m_spaceName +
                   ". This PIN is the way in when the fingerprint reader can\u2019t be used, like with the "
                   "lid "
                   "closed.";
        return lockMethodTexts(m_method).explanation;
    case Step::confirm:
        return "So a typo can\u2019t lock you out.";
    }
    return {};
}

const char* LockSetupModel::headerSymbol() const
{
    return m_step == Step::choose ? "lock.fill" : lockMethodTexts(m_method).symbol;
}

QString LockSetupModel::defaultButtonTitle() const
{
    // Matches the two places where advance can return a result.
    const bool done = m_step == Step::confirm || (m_step == Step::choose && m_method == Method::System);
    return done ? "Done" : "Continue";
}

bool LockSetupModel::showsTouchIDCheckbox() const
{
    return m_step == Step::enter && m_method != Method::System && m_method != Method::TouchID;
}

QString LockSetupModel::touchIDCheckboxHelp() const
{
    return m_canUseTouchID ? "Your fingerprint opens it too. Never the login password."
                           : "This computer can\u2019t read fingerprints right now.";
}

} // namespace ovl
