#pragma once

#include "model/lock/Uuid.h"
#include "services/SupportRequest.h"
#include "ui/navigation/MainUIState.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace ovl {

class AppState;

// What the support form holds and decides, apart from how it is drawn.
namespace support_form {

// How one topic dresses the form.
struct Topic {
    SupportRequest::Kind kind;
    std::string_view symbol;
    QString colorHex;
    QString title;
    // Its name in the topic picker and in the subject of the mail fallback.
    QString pickerLabel;
    QString subjectPlaceholder;
    QString messagePlaceholder;
};

// The topics in the order the picker lists them.
const std::array<Topic, 3>& topics();
const Topic& topic(SupportRequest::Kind kind);

// What the user is told after a successful send.
struct SentNote {
    QString reference;
    QString email;

    bool operator==(const SentNote&) const = default;
};

// "Your reference is OMB-1. We’ll reply to me@example.org."
QString sentText(const SentNote& sent);

// One entry of the About picker: a Space, or none for Ombrivel in general.
struct SpaceChoice {
    std::optional<Uuid> spaceID;
    QString label;
};

// "Ombrivel in general", then every Space in the user's list order.
std::vector<SpaceChoice> spaceChoices(const AppState& state);

// What the message is about when the chosen Space still exists: "Slack 4.41 (electron,
// com.tinyspeck.slackmacgap) · Space “Work”". A built Space names the version it was
// built from, one never built the version recorded of its app.
std::optional<QString> spaceLabel(const AppState& state, const std::optional<Uuid>& spaceID);

// The form's state, and the rules that fill it, test it and turn it into a message.
struct State {
    SupportRequest::Kind kind = SupportRequest::Kind::problem;
    QString email;
    QString subject;
    QString message;
    std::optional<Uuid> spaceID;
    std::optional<QString> log;
    bool includeDetails = true;
    bool includeLog = true;
    bool showsLog = false;
    bool isSending = false;
    std::optional<QString> error;
    std::optional<SentNote> sent;

    // Fills the form from a draft: the draft's topic, texts, Space and log replace the
    // form's, so a new draft starts a new message. A draft that brings nothing but a
    // topic keeps what the user typed and has not sent yet. A log of nothing but blanks
    // is no log. The address, when empty, is the one remembered from the last send.
    void applyDraft(const SupportDraft& draft, const std::optional<QString>& rememberedEmail);

    // A send may start: none under way, an address that looks valid, and a message of
    // at least three characters, blanks around both left out.
    bool canSend() const;

    QString trimmedEmail() const { return email.trimmed(); }

    // The text sent: the message, what it is about, and the build log when included.
    QString composedMessage(const std::optional<QString>& about) const;

    // The request a send posts.
    SupportRequest request(const std::optional<QString>& about,
                           const std::optional<SupportRequest::Diagnostics>& diagnostics) const;

    // The subject and body handed to the mail app instead: a blank subject names the
    // topic, and the body ends with the details' summary when they are included.
    struct Mail {
        QString subject;
        QString body;
    };
    Mail mail(const std::optional<QString>& about, const QString& detailsSummary) const;
};

} // namespace support_form

} // namespace ovl
