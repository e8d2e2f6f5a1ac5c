/*
 * Works out where each part of the lock cover goes in a window of a given size, without drawing.
 * layOutCover() tries the densities from roomy to tight, first as one column and then with the pad
 * beside the texts, and takes the first layout that fits. A Column does the work for both: its
 * constructor wraps and shortens the texts, height() adds up the parts, and place() writes their
 * positions into the layout. Text widths come from the caller's measure function.
 */
#include "CoverLayout.h"

#include <algorithm>
#include <cmath>

namespace ovl::shim {

namespace {

const std::string kEllipsis = "\u2026";

// The sizes of one density of the cover, from roomy to the least that still works.
struct Metrics {
    double margin;
    // A zero also drops the wide gap that would follow it.
    double badge; // 0: left out
    CoverFont title, hint, question, key, button, status;
    double titleHeight, hintLine, questionLine, statusHeight;
    double gap, wideGap; // between parts; after the badge and after the hint
    double keyWidth, keyHeight, keyGapX, keyGapY;
    // Side of the square pattern pad.
    double pattern;
    double buttonHeight, buttonPadding;
    // Added once to the label's width, so it covers both sides together.
    double fieldWidth, fieldHeight, fieldFontSize;
    int hintLines; // at most; 0: as many as it takes
    bool keypad;   // false: the keyboard alone types the digits
};

// The order matters, since layOutCover() stops at the first row that fits. The initialisers go by
// position, so a new Metrics field needs a value at the same place in every row.
const Metrics kDensities[] = {
    {16, 64, {20, true}, {13}, {14, true}, {17}, {13}, {12}, 24,  17, 18, 16, 12,
     18, 58, 32,         8,    6,          216,  32,   32,   220, 28, 15, 0,  true},
    {12, 44, {17, true}, {12}, {13, true}, {15}, {12}, {11}, 21,  15, 16, 14, 8,
     12, 50, 28,         6,    4,          168,  28,   24,   200, 26, 14, 3,  true},
    {8, 0,  {15, true}, {11}, {12, true}, {13}, {11}, {11}, 18,  14, 15, 14, 6,
     8, 40, 24,         4,    3,          120,  24,   16,   160, 24, 13, 2,  true},
    {6, 0,  {13, true}, {11}, {12, true}, {13}, {11}, {11}, 16,  14, 15, 14, 4,
     6, 40, 24,         4,    3,          96,   24,   12,   140, 24, 13, 1,  false},
};

bool isContinuation(unsigned char byte)
{
    // In UTF-8 the later bytes of a character have the form 10xxxxxx. The ellipsis is E2 80 A6,
    // and only E2 starts a character.
    return (byte & 0xC0) == 0x80;
}

// Byte offsets where a character starts, and the end.
std::vector<std::size_t> characterStarts(const std::string& text)
{
    // With the end included there is one offset more than characters: "é!" is the bytes C3 A9 21
    // and gives 0, 2, 3. Cutting at these offsets never splits a character.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!isContinuation(static_cast<unsigned char>(text[i])))
            starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

double keypadWidth(const Metrics& m)
{
    // Three keys and the two gaps between them: 3 * 58 + 2 * 8 = 190 in the roomiest density.
    return 3 * m.keyWidth + 2 * m.keyGapX;
}

double keypadHeight(const Metrics& m)
{
    // Four rows and three gaps: 4 * 32 + 3 * 6 = 146 in the roomiest density.
    return 4 * m.keyHeight + 3 * m.keyGapY;
}

// The parts of one column and where they go; `top` is the column's first pixel.
class Column {
public:
    // `withPad` is false when the pad stands beside the column, which then neither counts nor
    // places it. Long texts are wrapped or shortened to the width, so only a field or a pad that
    // is too wide makes fits() false. Height is left to the caller to judge.
    Column(const CoverContent& content, const Metrics& m, const MeasureText& measure, double width,
           bool withSecret, bool withPad)
        : m_content(content), m_m(m), m_measure(measure), m_width(width), m_withSecret(withSecret),
          m_withPad(withPad)
    {
        m_hint = wrapText(content.hint, std::min(340.0, width), m.hint, measure);
        if (m.hintLines > 0 && int(m_hint.size()) > m.hintLines) {
            // The last line kept ends in "…", cut from the text that went on.
            const std::string cut =
                m_hint[std::size_t(m.hintLines) - 1] + " " + m_hint[std::size_t(m.hintLines)];
            m_hint.resize(std::size_t(m.hintLines));
            m_hint.back() = elideEnd(cut, std::min(340.0, width), m.hint, measure);
        }
        if (!content.question.empty())
            m_question = wrapText(content.question, std::min(340.0, width), m.question, measure);
        m_buttons = content.buttons;
        double rowWidth = 0;
        for (auto& button : m_buttons) {
            // A label 50.2 wide becomes 51 + 32 = 83 in the roomiest density.
            button.box.width = std::ceil(measure(button.label, m.button)) + m.buttonPadding;
            button.box.height = m.buttonHeight;
            rowWidth += button.box.width;
        }
        // The max keeps the unsigned count from wrapping round when there are no buttons.
        rowWidth += m.gap * double(std::max<std::size_t>(m_buttons.size(), 1) - 1);
        // Buttons that do not fit side by side go one under the other, equally wide.
        m_buttonsStacked = rowWidth > width;
        if (m_buttonsStacked) {
            double widest = 0;
            for (const auto& button : m_buttons)
                widest = std::max(widest, button.box.width);
            for (auto& button : m_buttons) {
                button.box.width = std::min(widest, width);
                button.label = elideEnd(button.label, button.box.width - 8, m.button, measure);
            }
        }
        if (m_withSecret && content.field && m.fieldWidth > width)
            m_fits = false;
        if (m_withPad && padWidth() > width)
            m_fits = false;
    }

    double padWidth() const
    {
        if (m_content.pattern)
            return m_m.pattern;
        return m_content.keypad && m_m.keypad ? keypadWidth(m_m) : 0;
    }
    double padHeight() const
    {
        if (m_content.pattern)
            return m_m.pattern;
        return m_content.keypad && m_m.keypad ? keypadHeight(m_m) : 0;
    }

    // Must add the same parts and gaps in the same order as place(), or the column is off centre
    // and the fit test is wrong. In the roomiest density, with a one-line hint, a keypad and one
    // button: 82 for the badge, 36 title, 35 hint, 158 keypad, 44 button and 16 status make 371.
    double height() const
    {
        double total = 0;
        if (m_m.badge > 0)
            total += m_m.badge + m_m.wideGap;
        total += m_m.titleHeight + m_m.gap;
        total += double(m_hint.size()) * m_m.hintLine + m_m.wideGap;
        if (!m_question.empty())
            total += double(m_question.size()) * m_m.questionLine + m_m.gap;
        if (m_withSecret && m_content.field)
            total += m_m.fieldHeight + m_m.gap;
        if (m_withPad && padHeight() > 0)
            total += padHeight() + m_m.gap;
        if (!m_buttons.empty())
            total += buttonsHeight() + m_m.gap;
        return total + m_m.statusHeight;
    }
    bool fits() const { return m_fits; }

    // Places the column's parts from `top`, centred on `centerX`.
    void place(CoverLayout& layout, double centerX, double top) const
    {
        double y = top;
        if (m_m.badge > 0) {
            layout.badge = {centerX - m_m.badge / 2, y, m_m.badge, m_m.badge};
            y += m_m.badge + m_m.wideGap;
        }
        const double titleWidth = std::min(420.0, m_width);
        // A title loses its middle, so its start and its end both stay readable. The y of a text
        // lies within its line, here 19.2 into a height of 24, while a box's y is its top edge.
        layout.title = {elideMiddle(m_content.title, titleWidth, m_m.title, m_measure),
                        y + m_m.titleHeight * 0.8};
        y += m_m.titleHeight + m_m.gap;
        for (const auto& text : m_hint) {
            layout.hint.push_back({text, y + m_m.hintLine * 0.77});
            y += m_m.hintLine;
        }
        y += m_m.wideGap;
        for (const auto& text : m_question) {
            layout.question.push_back({text, y + m_m.questionLine * 0.78});
            y += m_m.questionLine;
        }
        if (!m_question.empty())
            y += m_m.gap;
        if (m_withSecret && m_content.field) {
            // The field is narrowed to the column even where fits() is false, because that layout
            // may still be used as the last resort.
            const double fieldWidth = std::min(m_m.fieldWidth, m_width);
            layout.hasField = true;
            layout.field = {centerX - fieldWidth / 2, y, fieldWidth, m_m.fieldHeight};
            layout.fieldFontSize = m_m.fieldFontSize;
            y += m_m.fieldHeight + m_m.gap;
        }
        if (m_withPad && padHeight() > 0) {
            placePad(layout, m_content, m_m, centerX, y);
            y += padHeight() + m_m.gap;
        }
        if (!m_buttons.empty()) {
            std::vector<CoverButton> buttons = m_buttons;
            if (m_buttonsStacked) {
                for (auto& button : buttons) {
                    button.box.x = centerX - button.box.width / 2;
                    button.box.y = y;
                    y += m_m.buttonHeight + m_m.gap;
                }
                // The loop adds a gap after the last button too; taking it off keeps this equal to
                // buttonsHeight(), and the common gap follows below.
                y -= m_m.gap;
            } else {
                double rowWidth = m_m.gap * double(buttons.size() - 1);
                for (const auto& button : buttons)
                    rowWidth += button.box.width;
                double x = centerX - rowWidth / 2;
                for (auto& button : buttons) {
                    button.box.x = x;
                    button.box.y = y;
                    x += button.box.width + m_m.gap;
                }
                y += m_m.buttonHeight;
            }
            layout.buttons = std::move(buttons);
            y += m_m.gap;
        }
        // The status text is left empty here; only its place and the width it may take are set.
        layout.statusWidth = m_width;
        layout.status = {"", y + m_m.statusHeight * 0.75};
    }

    // The keypad or the pattern pad, from its top edge.
    static void placePad(CoverLayout& layout, const CoverContent& content, const Metrics& m, double centerX,
                         double top)
    {
        // Anything but a pattern gets the keypad, so callers check first that the content and the
        // density have a pad at all.
        if (content.pattern) {
            layout.hasPattern = true;
            layout.pattern = {centerX - m.pattern / 2, top, m.pattern, m.pattern};
            return;
        }
        // Read row by row, three to a row. The space leaves the bottom left cell empty, which puts
        // 0 under 8: index 10 is column 1, row 3, so 66 right of and 114 below the first key in
        // the roomiest density.
        static const char* kKeys = "123456789 0<";
        const double left = centerX - keypadWidth(m) / 2;
        for (int i = 0; i < 12; ++i) {
            if (kKeys[i] == ' ')
                continue;
            CoverButton key;
            key.box = {left + (i % 3) * (m.keyWidth + m.keyGapX), top + (i / 3) * (m.keyHeight + m.keyGapY),
                       m.keyWidth, m.keyHeight};
            if (kKeys[i] == '<') {
                key.label = "\u232b";
                key.action = CoverAction::Backspace;
            } else {
                key.label = std::string(1, kKeys[i]);
                key.action = CoverAction::Digit;
                key.digit = kKeys[i];
            }
            layout.keys.push_back(key);
        }
    }

private:
    double buttonsHeight() const
    {
        if (!m_buttonsStacked)
            return m_m.buttonHeight;
        return double(m_buttons.size()) * (m_m.buttonHeight + m_m.gap) - m_m.gap;
    }

    // These three are references, so a Column must not outlive the content, metrics and measure
    // function it was made with.
    const CoverContent& m_content;
    const Metrics& m_m;
    const MeasureText& m_measure;
    double m_width;
    bool m_withSecret, m_withPad;
    std::vector<std::string> m_hint, m_question;
    std::vector<CoverButton> m_buttons;
    bool m_buttonsStacked = false;
    bool m_fits = true;
};

// The field's font size is not set here but by place(), and only when there is a field.
CoverLayout withFonts(const Metrics& m)
{
    CoverLayout layout;
    layout.titleFont = m.title;
    layout.hintFont = m.hint;
    layout.questionFont = m.question;
    layout.keyFont = m.key;
    layout.buttonFont = m.button;
    layout.statusFont = m.status;
    return layout;
}

// Everything in one column, centred both ways.
CoverLayout stacked(const CoverContent& content, const Metrics& m, double width, double height,
                    const MeasureText& measure)
{
    CoverLayout layout = withFonts(m);
    const double columnWidth = std::max(0.0, width - 2 * m.margin);
    const Column column(content, m, measure, columnWidth, true, true);
    const double total = column.height();
    layout.centerX = width / 2;
    // A column that is too tall starts at the margin, so its top stays visible and the overflow is
    // at the bottom.
    column.place(layout, layout.centerX, std::max(m.margin, (height - total) / 2));
    layout.fits = column.fits() && total <= height - 2 * m.margin;
    return layout;
}

// For windows wider than tall: the keypad or pattern pad beside the texts, field and buttons.
CoverLayout sideBySide(const CoverContent& content, const Metrics& m, double width, double height,
                       const MeasureText& measure)
{
    CoverLayout layout = withFonts(m);
    // Made only to ask for the pad's size, which does not depend on the column width given here.
    const Column probe(content, m, measure, width, true, true);
    const double padWidth = probe.padWidth(), padHeight = probe.padHeight();
    const double gutter = m.wideGap + m.gap;
    // In the roomiest density a 480 wide window with a keypad leaves 480 - 32 - 30 - 190 = 228 for
    // the column, enough for the 220 wide field. The column then starts at 16, and the pad spans
    // 274 to 464, which leaves the same margin on the right.
    const double columnWidth = std::min(340.0, width - 2 * m.margin - gutter - padWidth);
    if (padWidth <= 0 || columnWidth < std::max(120.0, content.field ? m.fieldWidth : 0.0))
        return layout;
    const Column column(content, m, measure, columnWidth, true, false);
    const double left = (width - (columnWidth + gutter + padWidth)) / 2;
    layout.centerX = left + columnWidth / 2;
    column.place(layout, layout.centerX, std::max(m.margin, (height - column.height()) / 2));
    Column::placePad(layout, content, m, left + columnWidth + gutter + padWidth / 2,
                     std::max(m.margin, (height - padHeight) / 2));
    // Column and pad are centred separately, so each must fit the height by itself.
    layout.fits =
        column.fits() && column.height() <= height - 2 * m.margin && padHeight <= height - 2 * m.margin;
    return layout;
}

} // namespace

bool CoverBox::intersects(const CoverBox& other) const
{
    // The comparisons are strict, so boxes that only share an edge do not intersect.
    return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
}

std::vector<CoverBox> CoverLayout::parts() const
{
    // Only parts with a box are listed; the lines of text are not.
    std::vector<CoverBox> boxes;
    if (badge.width > 0)
        boxes.push_back(badge);
    if (hasField)
        boxes.push_back(field);
    if (hasPattern)
        boxes.push_back(pattern);
    for (const auto* row : {&keys, &buttons})
        for (const auto& button : *row)
            boxes.push_back(button.box);
    return boxes;
}

CoverLayout layOutCover(const CoverContent& content, double width, double height, const MeasureText& measure)
{
    CoverLayout layout;
    for (const Metrics& m : kDensities) {
        layout = stacked(content, m, width, height, measure);
        if (layout.fits)
            return layout;
        // The wide arrangement is tried before the next density, so a window too low for one
        // column keeps larger parts if the pad fits beside it. Without a pad there is nothing to
        // move aside.
        if (content.pattern || (content.keypad && m.keypad)) {
            CoverLayout beside = sideBySide(content, m, width, height, measure);
            if (beside.fits)
                return beside;
        }
    }
    // Smaller than any density: the least one, clipped by the window.
    return layout;
}

std::string elideEnd(const std::string& text, double width, const CoverFont& font, const MeasureText& measure)
{
    if (measure(text, font) <= width)
        return text;
    const auto starts = characterStarts(text);
    // Drops one more character each time: "abcd" is tried as "abc…", "ab…" and "a…". Spaces before
    // the ellipsis are removed. If nothing fits, the result is the bare ellipsis, even where that
    // is too wide itself.
    for (std::size_t count = starts.size() - 1; count > 0; --count) {
        std::string candidate = text.substr(0, starts[count - 1]);
        while (!candidate.empty() && candidate.back() == ' ')
            candidate.pop_back();
        candidate += kEllipsis;
        if (measure(candidate, font) <= width)
            return candidate;
    }
    return kEllipsis;
}

std::string elideMiddle(const std::string& text, double width, const CoverFont& font,
                        const MeasureText& measure)
{
    if (measure(text, font) <= width)
        return text;
    const auto starts = characterStarts(text);
    const std::size_t characters = starts.size() - 1;
    for (std::size_t kept = characters - 1; kept > 0; --kept) {
        // The head gets the odd character: of "abcdefgh" with 7 kept, 4 and 3 remain, giving
        // "abcd…fgh".
        const std::size_t head = (kept + 1) / 2, tail = kept - head;
        const std::string candidate =
            text.substr(0, starts[head]) + kEllipsis + text.substr(starts[characters - tail]);
        if (measure(candidate, font) <= width)
            return candidate;
    }
    return kEllipsis;
}

std::vector<std::string> wrapText(const std::string& text, double width, const CoverFont& font,
                                  const MeasureText& measure)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    // Lines break only at spaces, and a run of spaces counts as one because the empty words
    // between them are skipped. After the last word `start` is size + 1, which ends the loop.
    // Empty text gives no lines.
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty())
            continue;
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (measure(candidate, font) <= width) {
            line = candidate;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        // A word too wide for a line of its own is shortened, not split; one that fits comes back
        // unchanged. Either way later words may still join it.
        line = elideEnd(word, width, font, measure);
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace ovl::shim
