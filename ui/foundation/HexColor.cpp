/*
 * Turns stored colour texts into QColor values and derives the ink and tint shades drawn from
 * them. A text passes through hexValue, and colorOfValue replaces an empty result with the
 * fallback, so a bad text still ends in a usable colour. Only colorFromHex strips marks first; the
 * ink and tint functions hand the text over untouched. Nothing here keeps state.
 */
#include "ui/foundation/HexColor.h"

#include <optional>
#include <QString>

namespace ovl {

namespace {

constexpr QRgb kFallback = 0xE5484D;

// Reads an unsigned 32-bit hexadecimal number as a registry's colours have always been
// read, so a hand-edited value means the same colour it always did: one optional "+";
// a "-" only before zeros (giving 0); nothing but digits after the sign; no value
// above FFFFFFFF.
std::optional<quint32> hexValue(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype start = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        start = 1;
    }
    if (start == text.size())
        return std::nullopt;
    quint64 value = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<quint64>(digit);
        // Checked after each digit, so the value before the next step is at most FFFFFFFF and
        // multiplying it by 16 cannot overflow 64 bits. Leading zeros are harmless, however many
        // there are.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    // "-00" reads as 0, while "-1" is unreadable.
    if (negative && value != 0)
        return std::nullopt;
    return static_cast<quint32>(value);
}

QColor colorOfValue(std::optional<quint32> value)
{
    // The mask keeps the low six digits: "FF112233" gives 112233. Short texts are not expanded, so
    // "F00" is 000F00, a very dark green.
    return QColor::fromRgb(value ? (*value & 0xFFFFFF) : kFallback);
}

QString trimmedOfMarks(const QString& text)
{
    auto isMark = [](QChar c) { return c == u'#' || c == u' '; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isMark(text[begin]))
        ++begin;
    while (end > begin && isMark(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QColor blendedColor(const QColor& color, qreal fraction, const QColor& target)
{
    const QColor from = color.toRgb();
    const QColor to = target.toRgb();
    // Fraction 0 gives the first colour and 1 the target; the fraction is not clamped here.
    auto mix = [fraction](float a, float b) { return a + (b - a) * static_cast<float>(fraction); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

QColor colorFromHex(QAnyStringView text)
{
    return colorOfValue(hexValue(trimmedOfMarks(text.toString())));
}

QColor inkColorFromHex(QAnyStringView text, ColorScheme scheme)
{
    const QColor base = colorOfValue(hexValue(text.toString()));
    return scheme == ColorScheme::Dark ? blendedColor(base, 0.35, Qt::white)
                                       : blendedColor(base, 0.12, Qt::black);
}

QColor tintColorFromHex(QAnyStringView text, ColorScheme scheme)
{
    QColor base = colorOfValue(hexValue(text.toString()));
    if (scheme == ColorScheme::Dark) {
        // In dark the fill stays translucent and takes on what lies beneath; in light it is
        // opaque, a component of 0 ending near 224 of 255.
        base.setAlphaF(0.2f);
        return base;
    }
    return blendedColor(base, 0.88, Qt::white);
}

} // namespace ovl
