/*
 * Composes the text of a support message within its length limit, checks the form of an e-mail
 * address, and keeps the last address in the defaults store. Lengths are counted in characters as
 * the user sees them, so every cut falls between whole characters. Composing settles the user's
 * text first and gives the build log only what is left.
 */
#include "services/SupportMessage.h"

#include "model/preferences/Preferences.h"
#include "platform/DefaultsStore.h"
#include "platform/FileError.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <vector>

namespace ovl {
namespace {

// Positions where characters as the user sees them begin, plus the end: a combined
// character or an emoji counts as one.
std::vector<qsizetype> characterBoundaries(const QString& text)
{
    // Holds at least the 0, so its size less one is the character count, even for empty text. An
    // "e" with a combining accent followed by "x" gives 0, 2, 3: two characters in three code
    // units.
    std::vector<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    boundaries.push_back(0);
    for (qsizetype position = finder.toNextBoundary(); position >= 0; position = finder.toNextBoundary())
        boundaries.push_back(position);
    return boundaries;
}

qsizetype characterCount(const QString& text)
{
    return static_cast<qsizetype>(characterBoundaries(text).size()) - 1;
}

QString firstCharacters(const QString& text, qsizetype count)
{
    const auto boundaries = characterBoundaries(text);
    if (count >= static_cast<qsizetype>(boundaries.size()) - 1)
        return text;
    return text.left(boundaries[static_cast<std::size_t>(count)]);
}

QString lastCharacters(const QString& text, qsizetype count)
{
    const auto boundaries = characterBoundaries(text);
    const qsizetype total = static_cast<qsizetype>(boundaries.size()) - 1;
    if (count >= total)
        return text;
    // With 10 characters and a count of 3, the text starts at boundary 7.
    return text.mid(boundaries[static_cast<std::size_t>(total - count)]);
}

} // namespace

QString composeSupportMessage(const QString& message, const std::optional<QString>& about,
                              const std::optional<QString>& buildLog)
{
    static const QString heading = QStringLiteral("\n\n\u2014 Build log (last lines):\n");
    constexpr qsizetype kSmallestLogRoom = 201;

    QString text = message.trimmed();
    if (about && !about->isEmpty())
        text += QStringLiteral("\n\n\u2014 About: ") + *about;

    const QString log = buildLog.value_or(QString()).trimmed();
    if (log.isEmpty())
        return firstCharacters(text, kSupportMessageLimit);

    // The heading takes 28 characters, so a text of 4771 leaves 201 and still gets a log, while
    // one of 4772 does not. The "About" line is already counted in the text. A text over the limit
    // makes the room negative and ends in the same branch, where it is cut.
    const qsizetype room = kSupportMessageLimit - characterCount(text) - characterCount(heading);
    if (room < kSmallestLogRoom)
        return firstCharacters(text, kSupportMessageLimit);
    // The ellipsis takes one character of the room: with 272 left, a longer log keeps its last
    // 271.
    const QString tail =
        characterCount(log) <= room ? log : QStringLiteral("\u2026") + lastCharacters(log, room - 1);
    return text + heading + tail;
}

bool isValidEmailAddress(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text.trimmed()).hasMatch();
}

std::optional<QString> rememberedSupportEmail()
{
    const auto value = platform::DefaultsStore(Preferences::kDefaultsDomain).value(kSupportEmailDefaultsKey);
    const auto* text = value ? value->as<std::string>() : nullptr;
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

void rememberSupportEmail(const QString& address)
{
    // Only a FileError is swallowed; any other exception still reaches the caller.
    try {
        platform::DefaultsStore(Preferences::kDefaultsDomain)
            .setValue(kSupportEmailDefaultsKey, address.toStdString());
    } catch (const platform::FileError&) {
    }
}

} // namespace ovl
