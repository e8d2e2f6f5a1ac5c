#pragma once

#include <QString>

#include <optional>

namespace ovl {

// The longest message the support form sends, in characters as the user sees them.
inline constexpr qsizetype kSupportMessageLimit = 5000;

// The text of a support message: the user's words trimmed, "— About: " and what it is
// about when given, and as much of the end of a build log as fits. Never longer than
// kSupportMessageLimit; the user's own words are never cut to make room for the log,
// and a log with less than 201 characters of room is left out.
QString composeSupportMessage(const QString& message, const std::optional<QString>& about,
                              const std::optional<QString>& buildLog);

// Whether the text, trimmed, looks like an e-mail address: something, an at sign,
// something with a dot in it, and no blanks or further at signs.
bool isValidEmailAddress(const QString& text);

// The user-defaults key of the address the support form last sent from.
inline constexpr const char* kSupportEmailDefaultsKey = "support.email";

// The address the support form last sent from; nothing when none is stored or the
// stored value is not a text.
std::optional<QString> rememberedSupportEmail();
// Keeps `address` for the next message. A store that cannot be written is left as it
// is: the user types the address again next time, nothing else is lost.
void rememberSupportEmail(const QString& address);

} // namespace ovl
