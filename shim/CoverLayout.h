#pragma once

// Where the lock cover puts its parts in a window of a given size. The cover shows the
// same parts in every window, from a narrow panel to a full screen: the roomy stack
// where it fits, else smaller keys and fonts, a side-by-side arrangement, and at last
// just the field (the keyboard types what the keypad would). Pure: text is measured
// through the function the caller passes, so this needs no drawing library.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ovl::shim {

struct CoverBox {
    double x = 0, y = 0, width = 0, height = 0;
    bool contains(double px, double py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool intersects(const CoverBox& other) const;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
};

struct CoverFont {
    double size = 13;
    bool bold = false;
};
// The advance width of a text in a font.
using MeasureText = std::function<double(const std::string& text, const CoverFont& font)>;

enum class CoverAction { None, Digit, Backspace, Unlock, Fingerprint, ShowBackup };

struct CoverButton {
    CoverButton() = default;
    CoverButton(std::string text, CoverAction does, bool inSpaceColour = false)
        : label(std::move(text)), action(does), tinted(inSpaceColour)
    {
    }

    std::string label;
    CoverAction action = CoverAction::None;
    bool tinted = false;
    char digit = 0;
    CoverBox box; // set by the layout
};

// What a cover shows, whatever the size of its window.
struct CoverContent {
    std::string title;
    std::string hint;
    std::string question; // empty: none
    bool field = false;
    bool keypad = false; // needs the field
    bool pattern = false;
    std::vector<CoverButton> buttons;
};

struct CoverLine {
    std::string text;
    double baseline = 0;
};

struct CoverLayout {
    bool fits = false;  // everything lies inside the window
    double centerX = 0; // of the column holding the texts
    CoverBox badge;     // width 0: left out
    CoverFont titleFont, hintFont, questionFont, keyFont, buttonFont, statusFont;
    CoverLine title;
    std::vector<CoverLine> hint, question;
    bool hasField = false;
    CoverBox field;
    double fieldFontSize = 15;
    std::vector<CoverButton> keys;
    bool hasPattern = false;
    CoverBox pattern; // square
    std::vector<CoverButton> buttons;
    double statusWidth = 0;
    CoverLine status;
    // Every part that is drawn, for checks that nothing overlaps or leaves the window.
    std::vector<CoverBox> parts() const;
};

CoverLayout layOutCover(const CoverContent& content, double width, double height, const MeasureText& measure);

// Text shortened with "…" to fit a width: at its end, or in its middle (names).
std::string elideEnd(const std::string& text, double width, const CoverFont& font,
                     const MeasureText& measure);
std::string elideMiddle(const std::string& text, double width, const CoverFont& font,
                        const MeasureText& measure);
// Text broken into lines at spaces; a word wider than the width is elided.
std::vector<std::string> wrapText(const std::string& text, double width, const CoverFont& font,
                                  const MeasureText& measure);

} // namespace ovl::shim
