/*
 * Turns the support form's plain state into decisions and text, without touching a widget. A draft
 * enters through applyDraft(), canSend() decides whether a send may start, and request() or mail()
 * makes the outgoing message. Both take their text from composedMessage(), so the two routes agree
 * on the message, the Space line and the log.
 */
#include "ui/settings/SupportForm.h"

#include "model/preferences/Preferences.h"
#include "services/SupportMessage.h"
#include "state/AppState.h"
#include "state/SpaceOrdering.h"

namespace ovl::support_form {

const std::array<Topic, 3>& topics()
{
    using Kind = SupportRequest::Kind;
    static const std::array<Topic, 3> table{{
        {Kind::problem, "ladybug.fill", QStringLiteral("E5484D"), QStringLiteral("Report a Bug"),
         QStringLiteral("Something isn\u2019t working"), QStringLiteral("In a few words"),
         QStringLiteral(
             "What happened, and what did you expect? Which app were you cloning? The steps to make "
             "it happen again help a lot.")},
        {Kind::question, "questionmark.bubble.fill", QStringLiteral("3B7FD9"),
         QStringLiteral("Ask a Question"), QStringLiteral("A question"), QStringLiteral("In a few words"),
         QStringLiteral("What would you like to know?")},
        {Kind::idea, "lightbulb.fill", QStringLiteral("D9A21F"), QStringLiteral("Suggest a Feature"),
         QStringLiteral("A feature idea"), QStringLiteral("What would you like?"),
         QStringLiteral("What would make Ombrivel better for you?")},
    }};
    return table;
}

const Topic& topic(SupportRequest::Kind kind)
{
    for (const Topic& entry : topics())
        if (entry.kind == kind)
            return entry;
    // A kind missing from the table gets the first entry, the bug report, so the returned
    // reference is valid for any value.
    return topics().front();
}

QString sentText(const SentNote& sent)
{
    return QStringLiteral("Your reference is ") + sent.reference + QStringLiteral(". We\u2019ll reply to ") +
           sent.email + QStringLiteral(".");
}

std::vector<SpaceChoice> spaceChoices(const AppState& state)
{
    // The entry without an ID comes first, so index 0 of the result stands for no Space.
    std::vector<SpaceChoice> choices{{std::nullopt, QStringLiteral("Ombrivel in general")}};
    for (const Space& space : sortSpaces(state.spaces(), state.prefs().sort()))
        choices.push_back({space.id, QString::fromStdString(space.displayName())});
    return choices;
}

std::optional<QString> spaceLabel(const AppState& state, const std::optional<Uuid>& spaceID)
{
    if (!spaceID)
        return std::nullopt;
    const std::optional<Space> space = state.spaceWithID(*spaceID);
    // A Space deleted while it was chosen gives no label, and the message then goes out without
    // one.
    if (!space)
        return std::nullopt;
    const std::string& version = space->build ? space->build->sourceVersion : space->source.version;
    return QString::fromStdString(space->source.name + " " + version + " (" +
                                  std::string(rawValue(space->engine)) + ", " + space->source.bundleID +
                                  ") \u00B7 Space \u201C" + space->name + "\u201D");
}

void State::applyDraft(const SupportDraft& draft, const std::optional<QString>& rememberedEmail)
{
    // Help menus and buttons hand over a bare topic; that must not throw away a message
    // the user is still writing.
    const bool bareTopic = draft.subject.empty() && draft.message.empty() && !draft.spaceID && !draft.log;
    // Text left over after a successful send does not count as unsent, so a bare topic clears it.
    const bool unsentText = !sent && (!message.trimmed().isEmpty() || !subject.trimmed().isEmpty());
    kind = draft.kind;
    // With "It crashes" typed and unsent, a bare question topic changes the kind and keeps the
    // text. A draft that brings just a Space replaces everything, even though its texts are empty.
    if (!(bareTopic && unsentText)) {
        subject = QString::fromStdString(draft.subject);
        message = QString::fromStdString(draft.message);
        spaceID = draft.spaceID;
        // Reset first, so that a missing or blank log in the new draft does not leave the previous
        // one attached.
        log.reset();
        if (draft.log && !QString::fromStdString(*draft.log).trimmed().isEmpty())
            log = QString::fromStdString(*draft.log);
        includeLog = true;
        showsLog = false;
    }
    // Both go even when the text is kept, which brings the form back from the sent note. isSending
    // stays as it is, so a send under way still blocks a second one.
    error.reset();
    sent.reset();
    if (email.isEmpty())
        email = rememberedEmail.value_or(QString());
}

bool State::canSend() const
{
    // The size is taken after trimming: " ok " counts 2 and is refused, "bug" counts 3 and passes.
    return !isSending && isValidEmailAddress(trimmedEmail()) && message.trimmed().size() >= 3;
}

QString State::composedMessage(const std::optional<QString>& about) const
{
    return composeSupportMessage(message, about, includeLog ? log : std::nullopt);
}

SupportRequest State::request(const std::optional<QString>& about,
                              const std::optional<SupportRequest::Diagnostics>& diagnostics) const
{
    SupportRequest request;
    request.product = QStringLiteral("ombrivel");
    request.kind = kind;
    request.email = trimmedEmail();
    const QString trimmedSubject = subject.trimmed();
    if (!trimmedSubject.isEmpty())
        request.subject = trimmedSubject;
    request.message = composedMessage(about);
    if (includeDetails)
        request.diagnostics = diagnostics;
    return request;
}

State::Mail State::mail(const std::optional<QString>& about, const QString& detailsSummary) const
{
    Mail mail{subject.trimmed(), composedMessage(about)};
    if (includeDetails)
        mail.body += QStringLiteral("\n\n\u2014 ") + detailsSummary;
    // A blank subject on a feature idea becomes "Ombrivel: A feature idea".
    if (mail.subject.isEmpty())
        mail.subject = QStringLiteral("Ombrivel: ") + topic(kind).pickerLabel;
    return mail;
}

} // namespace ovl::support_form
