#include "CoverLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ovl::shim;

namespace {

// About the advance of a sans-serif face: each character a fixed share of the size.
double characters(const std::string& text)
{
    // Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. An
    // ellipsis takes three bytes but counts as one.
    return double(std::count_if(text.begin(), text.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
}
// Ten characters at size 10 measure 56 in the regular face and 62 in bold.
const MeasureText kMeasure = [](const std::string& text, const CoverFont& font) {
    return characters(text) * font.size * (font.bold ? 0.62 : 0.56);
};

// An unrecognised kind gets the title alone, so a misspelt one would quietly test an almost empty
// cover.
CoverContent content(const std::string& kind)
{
    CoverContent c;
    c.title = "Chromium Web Browser is locked";
    if (kind == "pin") {
        c.hint = "Enter this Space\u2019s PIN, or use your fingerprint.";
        c.field = c.keypad = true;
        c.buttons = {{"Unlock", CoverAction::Unlock, true}, {"Use Fingerprint", CoverAction::Fingerprint}};
    } else if (kind == "pattern") {
        // Deliberately long, so that the hint competes with the pattern for height in small
        // windows.
        c.hint = "Draw this Space\u2019s pattern, or use your fingerprint. Fingerprints on this computer "
                 "changed, so they\u2019re off for it until you allow them in Ombrivel.";
        c.pattern = true;
        c.buttons = {{"Use Fingerprint", CoverAction::Fingerprint}};
    } else if (kind == "question") {
        c.hint = "Answer its question to see this Space.";
        c.question = "What was the name of the street where your grandparents lived?";
        c.field = true;
        c.buttons = {{"Unlock", CoverAction::Unlock, true}};
    } else if (kind == "fingerprint") {
        c.hint = "Use your fingerprint to see this Space.";
        c.buttons = {{"Use Fingerprint", CoverAction::Fingerprint, true},
                     {"Use Backup PIN", CoverAction::ShowBackup}};
    }
    return c;
}

void expectInside(const CoverBox& box, double width, double height, const std::string& what)
{
    EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.right() <= width && box.bottom() <= height)
        << what << " at " << box.x << "," << box.y << " " << box.width << "x" << box.height;
}

void expectLinesInside(const std::vector<CoverLine>& lines, const CoverFont& font, double centerX,
                       double width, double height, const std::string& what)
{
    for (const auto& line : lines) {
        const double half = kMeasure(line.text, font) / 2;
        EXPECT_TRUE(centerX - half >= 0 && centerX + half <= width && line.baseline - font.size >= 0 &&
                    line.baseline + 4 <= height)
            << what << ": \"" << line.text << "\"";
    }
}

TEST(CoverLayoutTest, EveryPartFitsWithoutOverlapFromAPanelToAFullScreen)
{
    const std::pair<double, double> sizes[] = {{1920, 1080}, {1280, 800}, {600, 500}, {480, 320},
                                               {320, 480},   {400, 260},  {360, 200}};
    for (const char* kind : {"pin", "pattern", "question", "fingerprint"}) {
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(int(width)) + "x" +
                         std::to_string(int(height)));
            const CoverContent c = content(kind);
            const CoverLayout layout = layOutCover(c, width, height, kMeasure);
            EXPECT_TRUE(layout.fits);
            // Each pair is compared once, because j starts after i.
            const auto parts = layout.parts();
            for (std::size_t i = 0; i < parts.size(); ++i) {
                expectInside(parts[i], width, height, "part " + std::to_string(i));
                for (std::size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(parts[i].intersects(parts[j])) << "parts " << i << " and " << j;
            }
            // The texts keep clear of the controls and of the window's edges.
            expectLinesInside({layout.title}, layout.titleFont, layout.centerX, width, height, "title");
            expectLinesInside(layout.hint, layout.hintFont, layout.centerX, width, height, "hint");
            expectLinesInside(layout.question, layout.questionFont, layout.centerX, width, height,
                              "question");
            // The lowest baseline of hint and question, or 0 when neither has lines, in which case
            // the check below cannot fail.
            const double textsEnd = std::max(layout.hint.empty() ? 0 : layout.hint.back().baseline,
                                             layout.question.empty() ? 0 : layout.question.back().baseline);
            for (const auto& part : parts) {
                // Only a part that crosses the centre line below the title counts. A keypad set
                // beside the texts may start higher than they end.
                const bool underTheTexts = part.x < layout.centerX && part.right() > layout.centerX &&
                                           part.y > layout.title.baseline;
                EXPECT_TRUE(!underTheTexts || part.y > textsEnd)
                    << "a control under the texts starts below them";
            }
            EXPECT_LE(layout.status.baseline, height);
            // The whole question stays readable: it is what the user answers.
            std::string question;
            // Joining the wrapped lines with single spaces must give back the original, so a
            // shortened or dropped line fails. The hint has no such check and may lose text.
            for (const auto& line : layout.question)
                question += (question.empty() ? "" : " ") + line.text;
            EXPECT_EQ(question, c.question);
            EXPECT_EQ(layout.hasField, c.field);
            // Nine digits plus 0 and delete make 11. The keypad must survive even at 360x200, the
            // shortest size in the list.
            EXPECT_EQ(layout.keys.size(), c.keypad ? 11u : 0u) << "keypad with its 0 and delete keys";
            EXPECT_EQ(layout.hasPattern, c.pattern);
            EXPECT_EQ(layout.buttons.size(), c.buttons.size());
        }
    }
}

TEST(CoverLayoutTest, RoomyWindowsKeepTheFullSizeAndNarrowOnesGiveWayInSteps)
{
    // These exact sizes are the unshrunk ones; a change to the layout's full dimensions has to be
    // made here too.
    const CoverLayout roomy = layOutCover(content("pin"), 1280, 800, kMeasure);
    EXPECT_EQ(roomy.badge.width, 64);
    EXPECT_EQ(roomy.keys.front().box.width, 58);
    EXPECT_EQ(roomy.keys.front().box.height, 32);
    EXPECT_EQ(roomy.field.width, 220);
    EXPECT_EQ(roomy.title.text, "Chromium Web Browser is locked");
    EXPECT_EQ(layOutCover(content("pattern"), 1280, 800, kMeasure).pattern.width, 216);

    // A short window puts the keypad beside the field rather than shrinking it.
    const CoverLayout wide = layOutCover(content("pin"), 480, 320, kMeasure);
    EXPECT_GT(wide.keys.front().box.x, wide.field.right());

    // Too small for any keypad: the field alone, which the keyboard types into.
    const CoverLayout tiny = layOutCover(content("pin"), 240, 170, kMeasure);
    // Dropping the keypad still counts as fitting, as long as the field remains.
    EXPECT_TRUE(tiny.fits);
    EXPECT_TRUE(tiny.hasField);
    EXPECT_TRUE(tiny.keys.empty());
    expectInside(tiny.field, 240, 170, "field");
    for (const auto& button : tiny.buttons)
        expectInside(button.box, 240, 170, button.label);

    // Smaller than anything can be laid out in: no crash, a layout that says so.
    EXPECT_FALSE(layOutCover(content("pattern"), 60, 40, kMeasure).fits);
}

TEST(CoverLayoutTest, TextsAreShortenedAtTheirEndOrMiddleAndWrappedAtSpaces)
{
    // The limits below sit half a unit above a whole number of characters, so rounding cannot tip
    // a result.
    const CoverFont font{10, false}; // 5.6 per character
    EXPECT_EQ(elideEnd("Fits", 100, font, kMeasure), "Fits");
    // 56.5 holds ten characters (56), and the ellipsis is one of them, which leaves nine of the
    // text.
    EXPECT_EQ(elideEnd("A long status line", 56.5, font, kMeasure), "A long st\u2026");
    // Of the nine characters kept, the start gets the odd one: five before the ellipsis and four
    // after.
    EXPECT_EQ(elideMiddle("Chromium Web Browser", 56.5, font, kMeasure), "Chrom\u2026wser");
    EXPECT_EQ(elideMiddle("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 28.5,
                          font, kMeasure),
              "\u00e9\u00e9\u2026\u00e9\u00e9")
        << "cut between characters, never inside one";
    // 45.5 holds eight characters: "one two" is seven, and adding "three" would make thirteen.
    EXPECT_EQ(wrapText("one two three", 45.5, font, kMeasure),
              (std::vector<std::string>{"one two", "three"}));
    // The double space yields no empty line. The 20-character word is too wide for a line of its
    // own, so it is cut to seven characters and an ellipsis, and "b" no longer fits beside it.
    EXPECT_EQ(wrapText("a  Supercalifragilistic b", 45.5, font, kMeasure),
              (std::vector<std::string>{"a", "Superca\u2026", "b"}));
}

} // namespace
