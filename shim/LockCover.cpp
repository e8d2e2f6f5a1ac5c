/*
 * Draws the lock cover with cairo and turns pointer and key input into unlock attempts. One state
 * serves covers of all sizes, without a mutex. Drawing, pointer and key handling each read the
 * settings afresh, and a changed signature discards what was entered. Drawing stores the layout
 * under the cover's size and pointer handling tests clicks against it, so a size must be painted
 * before its clicks count. Entered secrets go to Lock or SystemAuthentication, which judge them.
 * Input handlers ask for a redraw themselves; the setters and reset leave that to their caller.
 */
#include "LockCover.h"

#include "CairoCalls.h"
#include "CoverLayout.h"
#include "LockRules.h"
#include "LockSettings.h"
#include "LockState.h"
#include "ShimState.h"
#include "SystemAuthentication.h"
#include "WindowWatch.h"

#include "model/lock/UnicodeText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace ovl::shim::LockCover {

namespace {

// X key symbols. The keypad's Enter and the symbol X layouts give for Shift+Tab have values of
// their own, so both forms must be tested.
constexpr std::uint32_t kReturn = 0xff0d, kEnter = 0xff8d, kBackSpace = 0xff08, kEscape = 0xff1b,
                        kSpace = 0x20, kTab = 0xff09, kLeftTab = 0xfe20;
// Bits of the X event's modifier state; Alt and Super are Mod1 and Mod4 by the usual X mapping.
constexpr std::uint16_t kShiftMask = 1, kLockMask = 2, kControlMask = 4, kAltMask = 8, kSuperMask = 64;
// pinChanged drops digits beyond this length. The keypad's own check in act, size at most 7, lets
// in the eighth digit and must change together with it.
constexpr std::size_t kLongestPin = 8;

// What all covers show; the library's thread only.
struct State {
    // The signature of the settings the rest of this state belongs to; currentFacts compares it.
    std::string signature;
    // UTF-8 bytes, so one character may take several: counting and deleting must skip continuation
    // bytes.
    std::string typed;
    bool secretRevealed = false;
    // While false, typing into the shown field, the keypad and Unlock are refused; the fingerprint
    // and backup buttons do not look at it.
    bool enabled = true;
    std::string status;
    PatternPath pattern;
    bool dragging = false;
    // Measured from the pattern pad's corner, not the window's.
    double fingerX = 0, fingerY = 0;
    // The button Tab has moved to (an index into the cover's buttons), or the field.
    std::optional<std::size_t> focusedButton;
    // Covers of equal size show the same content, so they share one entry.
    std::map<std::pair<int, int>, CoverLayout> layouts; // by cover size, as last drawn
};
State gState;

// A snapshot of settings and state for one call. It is not updated when gState changes, so code
// that reveals the field still sees the old values until the next call.
struct Facts {
    LockConfig config;
    // Both this and fingerprintsChanged need a configuration that allows fingerprints; they differ
    // in whether those are trusted, so they are never true together.
    bool touchIDReady = false;
    bool fingerprintsChanged = false;
    bool secretHidden = false; // the field is there but not shown yet
    bool fieldShown = false;
};

// Besides reading the settings this may reset gState, so references into gState.layouts must not
// be held across a call.
Facts currentFacts()
{
    Facts facts;
    const auto settings = OVLLockSettings();
    facts.config = lockConfigFrom(settings.get());
    const bool trusted = SystemAuthentication::fingerprintsTrusted(facts.config);
    facts.touchIDReady = facts.config.allowsTouchID() && trusted;
    facts.fingerprintsChanged = facts.config.allowsTouchID() && !trusted;
    const std::string signature = coverSignature(facts.config);
    if (signature != gState.signature) {
        // A cover built for other settings starts again.
        gState.signature = signature;
        // clear() alone would only set the length to zero and leave the bytes in the buffer;
        // explicit_bzero is a write the compiler may not drop.
        explicit_bzero(gState.typed.data(), gState.typed.size());
        gState.typed.clear();
        gState.secretRevealed = false;
        gState.pattern.clear();
        gState.focusedButton.reset();
        gState.layouts.clear();
    }
    const auto& method = facts.config.method;
    if (method && method != "pattern") {
        // With "touchID" and trusted fingerprints the backup field waits until it is asked for.
        // Once fingerprints are not trusted, the same method shows the field at once, as it is
        // then the way in.
        facts.secretHidden = *method == "touchID" && facts.touchIDReady && !gState.secretRevealed;
        facts.fieldShown = !facts.secretHidden;
    } else if (!method) {
        // Without a method of its own the copy uses the system password, and the field exists just
        // while that prompt waits for one.
        facts.fieldShown = SystemAuthentication::waitingForPassword();
    }
    return facts;
}

// The app as its copy's Info.plist names it (the launcher passes the name on), or
// the Space's name when the copy names none.
std::string OVLAppName()
{
    return std::string(gAppName.empty() ? gSpaceName : gAppName);
}

// Measuring and showing text use the context's current font, so this must come before either.
void setFont(const CairoCalls& c, cairo_t* cr, const CoverFont& font)
{
    c.cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                             font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    c.cairo_set_font_size(cr, font.size);
}

double textWidth(const CairoCalls& c, cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t extents{};
    c.cairo_text_extents(cr, text.c_str(), &extents);
    // The advance, unlike the inked width, includes trailing spaces and side bearings, so it suits
    // centring.
    return extents.x_advance;
}

MeasureText measurerFor(const CairoCalls& c, cairo_t* cr)
{
    // The function borrows both the call table and the context, so it must not outlive the
    // drawing. It also leaves the measured font selected; drawing has to set its own again.
    return [&c, cr](const std::string& text, const CoverFont& font) {
        setFont(c, cr, font);
        return textWidth(c, cr, text);
    };
}

// The order here is the Tab order, and focusedButton is an index into it. The key handler rebuilds
// this list while drawing uses the layout's copy, so both must come from here to agree on which
// button has the focus. A pattern without fingerprints yields an empty list.
std::vector<CoverButton> buttonsFor(const Facts& facts)
{
    std::vector<CoverButton> buttons;
    const auto& method = facts.config.method;
    if (!method) {
        buttons.push_back({"Unlock", CoverAction::Unlock, true});
    } else if (*method == "touchID" && facts.touchIDReady && !gState.secretRevealed) {
        buttons.push_back({"Use Fingerprint", CoverAction::Fingerprint, true});
        buttons.push_back({"Use Backup PIN", CoverAction::ShowBackup, false});
    } else {
        if (*method != "pattern")
            buttons.push_back({"Unlock", CoverAction::Unlock, true});
        if (facts.touchIDReady)
            buttons.push_back({"Use Fingerprint", CoverAction::Fingerprint, false});
    }
    return buttons;
}

CoverContent contentFor(const Facts& facts)
{
    const auto& method = facts.config.method;
    CoverContent content;
    content.title = title();
    content.hint = coverHint(method, facts.touchIDReady, facts.fingerprintsChanged);
    if (method == "question")
        content.question = facts.config.question;
    content.pattern = method == "pattern";
    // Agrees with facts.fieldShown in each case, so the field that is drawn is the one the key
    // handler types into.
    content.field = method ? !content.pattern && !facts.secretHidden : facts.fieldShown;
    // The system password gets no keypad, as it has no method whose digits could be known.
    content.keypad = content.field && method && facts.config.usesDigits();
    content.buttons = buttonsFor(facts);
    return content;
}

void roundedRectangle(const CairoCalls& c, cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Starts afresh, or cairo would draw a line from the current point, such as the end of the
    // last button's label, to the first arc. Earlier paths are not cleared; callers rely on the
    // fill or stroke before having done so.
    c.cairo_new_sub_path(cr);
    // With y pointing down, angles run clockwise: -90 to 0 degrees is the top right corner. Cairo
    // joins each arc to the one before with a straight edge.
    c.cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    c.cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    c.cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    c.cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    c.cairo_close_path(cr);
}

void centredText(const CairoCalls& c, cairo_t* cr, const std::string& text, double centerX, double baseline)
{
    // Expects the font to be set already; the height given is the text's baseline, not its middle.
    c.cairo_move_to(cr, centerX - textWidth(c, cr, text) / 2, baseline);
    c.cairo_show_text(cr, text.c_str());
}

// The padlock badge, drawn for 64 pixels and scaled to the box.
void drawBadge(const CairoCalls& c, cairo_t* cr, const CoverBox& box)
{
    // A box 32 wide gives k = 0.5 and a circle of radius 16. Height is not used, so the box has to
    // be square.
    const double k = box.width / 64, x = box.x, y = box.y;
    c.cairo_set_source_rgba(cr, gColor.red, gColor.green, gColor.blue, 1);
    c.cairo_new_path(cr);
    c.cairo_arc(cr, x + 32 * k, y + 32 * k, 32 * k, 0, 2 * M_PI);
    c.cairo_fill(cr);
    // The padlock: a shackle over a rounded body, in white.
    c.cairo_set_source_rgba(cr, 1, 1, 1, 1);
    c.cairo_set_line_width(cr, 3.5 * k);
    c.cairo_new_path(cr);
    // The upper half circle runs from (25, 28) to (39, 28) in badge units. Both legs then go down
    // to 31, just past the body's top edge at 30, so the body covers their ends.
    c.cairo_arc(cr, x + 32 * k, y + 28 * k, 7 * k, M_PI, 2 * M_PI);
    c.cairo_line_to(cr, x + 39 * k, y + 31 * k);
    c.cairo_move_to(cr, x + 25 * k, y + 28 * k);
    c.cairo_line_to(cr, x + 25 * k, y + 31 * k);
    c.cairo_stroke(cr);
    roundedRectangle(c, cr, x + 20 * k, y + 30 * k, 24 * k, 17 * k, 3 * k);
    c.cairo_fill(cr);
}

void drawButton(const CairoCalls& c, cairo_t* cr, const CoverButton& button, const CoverFont& font,
                bool enabled, bool focused)
{
    const CoverBox& box = button.box;
    roundedRectangle(c, cr, box.x, box.y, box.width, box.height, 7);
    if (button.tinted)
        c.cairo_set_source_rgba(cr, gColor.red, gColor.green, gColor.blue, enabled ? 1 : 0.5);
    else
        c.cairo_set_source_rgba(cr, 1, 1, 1, enabled ? 0.95 : 0.6);
    // Keeps the path for the border; a plain fill would empty it and the stroke would draw
    // nothing.
    c.cairo_fill_preserve(cr);
    c.cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    c.cairo_set_line_width(cr, 1);
    c.cairo_stroke(cr);
    if (focused) {
        // The keyboard focus: a ring in the Space colour just outside the button.
        roundedRectangle(c, cr, box.x - 3, box.y - 3, box.width + 6, box.height + 6, 9);
        c.cairo_set_source_rgba(cr, gColor.red, gColor.green, gColor.blue, 0.85);
        c.cairo_set_line_width(cr, 2);
        c.cairo_stroke(cr);
    }
    if (button.tinted)
        c.cairo_set_source_rgba(cr, 1, 1, 1, 1);
    else
        c.cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, enabled ? 1 : 0.5);
    setFont(c, cr, font);
    cairo_font_extents_t extents{};
    c.cairo_font_extents(cr, &extents);
    // Centres the font's line height, not the single label, so labels share a baseline. With a box
    // from 100 to 130, ascent 12 and descent 4, the baseline is 115 + 4 = 119 and the line spans
    // 107 to 123.
    centredText(c, cr, button.label, box.x + box.width / 2,
                box.y + box.height / 2 + (extents.ascent - extents.descent) / 2);
}

void drawField(const CairoCalls& c, cairo_t* cr, const CoverLayout& layout, const Facts& facts)
{
    const CoverBox& box = layout.field;
    const double centerX = box.x + box.width / 2;
    roundedRectangle(c, cr, box.x, box.y, box.width, box.height, 6);
    c.cairo_set_source_rgba(cr, 1, 1, 1, gState.enabled ? 1 : 0.6);
    c.cairo_fill_preserve(cr);
    // The border fades while a button has the keyboard focus.
    c.cairo_set_source_rgba(cr, gColor.red, gColor.green, gColor.blue, gState.focusedButton ? 0.4 : 0.8);
    c.cairo_set_line_width(cr, 1.5);
    c.cairo_stroke(cr);
    setFont(c, cr, {layout.fieldFontSize, false});
    cairo_font_extents_t extents{};
    c.cairo_font_extents(cr, &extents);
    const double baseline = box.y + box.height / 2 + (extents.ascent - extents.descent) / 2;
    if (gState.typed.empty()) {
        c.cairo_set_source_rgba(cr, 0.55, 0.55, 0.55, 1);
        centredText(c, cr, facts.config.method ? secretPlaceholder(facts.config.method) : "Password", centerX,
                    baseline);
        return;
    }
    // Never the typed text itself: one bullet per character, the last ones when they
    // are more than the field holds.
    std::string bullets;
    // Bytes of the form 10xxxxxx continue a character and are skipped: "é" is C3 A9 and gives one
    // bullet.
    for (unsigned char byte : gState.typed)
        if ((byte & 0xC0) != 0x80)
            bullets += "\u2022";
    // A bullet takes three bytes in UTF-8, so three go at a time, and the size test keeps at least
    // one. The 12 leaves 6 pixels free on either side.
    while (bullets.size() > 3 && textWidth(c, cr, bullets) > box.width - 12)
        bullets.erase(0, 3);
    c.cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 1);
    centredText(c, cr, bullets, centerX, baseline);
}

void drawPattern(const CairoCalls& c, cairo_t* cr, const CoverLayout& layout)
{
    const double x = layout.pattern.x, y = layout.pattern.y, w = layout.pattern.width;
    // Lines and dots keep their proportions to the pad's full size.
    const double k = w / 216;
    // The half-pixel inset puts the one-pixel border on whole pixels instead of across two, when
    // the pad starts on a whole pixel.
    roundedRectangle(c, cr, x + 0.5, y + 0.5, w - 1, w - 1, 16 * k);
    c.cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    c.cairo_fill_preserve(cr);
    c.cairo_set_source_rgba(cr, 0, 0, 0, 0.6 * 0.2);
    c.cairo_set_line_width(cr, 1);
    c.cairo_stroke(cr);
    const auto& dots = gState.pattern.dots();
    if (!dots.empty()) {
        c.cairo_set_source_rgba(cr, gColor.red, gColor.green, gColor.blue, 0.65);
        // The floor keeps the line visible on small pads: a pad 72 wide has k = 1/3, which would
        // give 2, so 3 is used.
        c.cairo_set_line_width(cr, std::max(3.0, 6 * k));
        c.cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        c.cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        c.cairo_new_path(cr);
        for (std::size_t i = 0; i < dots.size(); ++i) {
            const auto [cx, cy] = PatternPath::centerOf(dots[i], w);
            if (i == 0)
                c.cairo_move_to(cr, x + cx, y + cy);
            else
                c.cairo_line_to(cr, x + cx, y + cy);
        }
        // While the drag goes on, the line runs from the last dot to the finger; after the release
        // it ends at the dot.
        if (gState.dragging)
            c.cairo_line_to(cr, x + gState.fingerX, y + gState.fingerY);
        c.cairo_stroke(cr);
    }
    // Drawn after the line, so the dots lie over it.
    for (int dot = 0; dot < 9; ++dot) {
        const auto [cx, cy] = PatternPath::centerOf(dot, w);
        const bool chosen = std::find(dots.begin(), dots.end(), dot) != dots.end();
        c.cairo_new_path(cr);
        if (chosen) {
            c.cairo_set_source_rgba(cr, gColor.red, gColor.green, gColor.blue, 0.18);
            c.cairo_arc(cr, x + cx, y + cy, 22 * k, 0, 2 * M_PI);
            // Filling also empties the path, so the inner dot's arc begins a new shape; the fill
            // after the branches then paints it.
            c.cairo_fill(cr);
            c.cairo_set_source_rgba(cr, gColor.red, gColor.green, gColor.blue, 1);
            c.cairo_arc(cr, x + cx, y + cy, 10 * k, 0, 2 * M_PI);
        } else {
            c.cairo_set_source_rgba(cr, 0.24, 0.24, 0.26, 0.45 * 0.6);
            c.cairo_arc(cr, x + cx, y + cy, std::max(4.0, 7 * k), 0, 2 * M_PI);
        }
        c.cairo_fill(cr);
    }
}

void drawLines(const CairoCalls& c, cairo_t* cr, const std::vector<CoverLine>& lines, const CoverFont& font,
               double centerX)
{
    setFont(c, cr, font);
    for (const auto& line : lines)
        centredText(c, cr, line.text, centerX, line.baseline);
}

void draw(const CairoCalls& c, cairo_t* cr, int width, int height)
{
    const Facts facts = currentFacts();
    // The measurer uses the context being drawn on, so the layout is computed with the fonts that
    // will be shown.
    CoverLayout layout = layOutCover(contentFor(facts), width, height, measurerFor(c, cr));
    // The list may have shrunk since the last key, for instance from two buttons to one, and an
    // index of 1 would then name nothing.
    if (gState.focusedButton && *gState.focusedButton >= layout.buttons.size())
        gState.focusedButton.reset();
    // The window background, tinted from the top with the Space colour.
    c.cairo_set_source_rgba(cr, 0.93, 0.93, 0.93, 1);
    c.cairo_paint(cr);
    cairo_pattern_t* tint = c.cairo_pattern_create_linear(0, 0, 0, height);
    c.cairo_pattern_add_color_stop_rgba(tint, 0, gColor.red, gColor.green, gColor.blue, 0.16);
    c.cairo_pattern_add_color_stop_rgba(tint, 1, gColor.red, gColor.green, gColor.blue, 0.02);
    c.cairo_set_source(cr, tint);
    c.cairo_paint(cr);
    // The context took its own reference in cairo_set_source; this releases the one from creation.
    c.cairo_pattern_destroy(tint);

    if (layout.badge.width > 0)
        drawBadge(c, cr, layout.badge);
    c.cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 1);
    drawLines(c, cr, {layout.title}, layout.titleFont, layout.centerX);
    c.cairo_set_source_rgba(cr, 0.4, 0.4, 0.4, 1);
    drawLines(c, cr, layout.hint, layout.hintFont, layout.centerX);
    c.cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 1);
    drawLines(c, cr, layout.question, layout.questionFont, layout.centerX);
    if (layout.hasField)
        drawField(c, cr, layout, facts);
    for (const auto& key : layout.keys)
        drawButton(c, cr, key, layout.keyFont, gState.enabled, false);
    if (layout.hasPattern)
        drawPattern(c, cr, layout);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i)
        drawButton(c, cr, layout.buttons[i], layout.buttonFont, gState.enabled, gState.focusedButton == i);
    if (!gState.status.empty()) {
        c.cairo_set_source_rgba(cr, 1, 0.584, 0, 1);
        const auto measure = measurerFor(c, cr);
        // The layout gives the status its place and width; the text is put in here, cut to fit one
        // line.
        layout.status.text = elideEnd(gState.status, layout.statusWidth, layout.statusFont, measure);
        drawLines(c, cr, {layout.status}, layout.statusFont, layout.centerX);
    }
    // Comes last because the layout is moved away. If drawing throws earlier, clicks keep using
    // the previous layout for this size.
    gState.layouts[{width, height}] = std::move(layout);
}

void wipeTyped()
{
    if (!gState.typed.empty())
        explicit_bzero(gState.typed.data(), gState.typed.size());
    gState.typed.clear();
}

// Sends what was typed to whichever prompt is active and wipes it afterwards, whatever the
// outcome. When no field is shown there is nothing to send, so it starts the unlock prompt
// instead.
void submit(const Facts& facts)
{
    if (!facts.config.method) {
        if (SystemAuthentication::waitingForPassword())
            SystemAuthentication::submitPassword(gState.typed);
        else
            Lock::promptUnlock();
        wipeTyped();
        return;
    }
    if (facts.fieldShown)
        Lock::tryPasscode(gState.typed);
    else
        Lock::promptUnlock();
    wipeTyped();
}

// Keeps a PIN to its digits and its length, and submits it on its last digit.
void pinChanged(const Facts& facts)
{
    if (!facts.config.usesDigits())
        return;
    // With "12a3" typed this leaves "123"; a ninth digit is dropped.
    std::string digits;
    for (char ch : gState.typed)
        if (ch >= '0' && ch <= '9' && digits.size() < kLongestPin)
            digits += ch;
    if (digits != gState.typed) {
        wipeTyped();
        gState.typed = digits;
    }
    // A length of 4 submits on the fourth digit. When the length is not above 0 the user has to
    // press Unlock or Return.
    if (facts.config.pinLength > 0 && (long long)gState.typed.size() == facts.config.pinLength)
        submit(facts);
}

void removeLastCharacter()
{
    // Pops bytes until a character's first byte is gone: for "é" (C3 A9) it removes A9, a
    // continuation, then C3, and stops. An empty string is left alone.
    while (!gState.typed.empty()) {
        const auto byte = static_cast<unsigned char>(gState.typed.back());
        gState.typed.back() = '\0';
        gState.typed.pop_back();
        if ((byte & 0xC0) != 0x80)
            break;
    }
}

// The character a key symbol types; 0 for keys that type nothing.
std::uint32_t characterOf(std::uint32_t keysym)
{
    // In this range and the next, X key symbols equal their Latin-1 code points.
    if (keysym >= 0x20 && keysym <= 0x7e)
        return keysym;
    if (keysym >= 0xa0 && keysym <= 0xff)
        return keysym;
    // The keypad's digits: 0xffb3 gives '3'.
    if (keysym >= 0xffb0 && keysym <= 0xffb9)
        return '0' + (keysym - 0xffb0);
    // X writes other characters as 0x01000000 plus the code point, so 0x010020ac gives U+20AC, the
    // euro sign.
    if (keysym >= 0x01000100 && keysym <= 0x0110ffff)
        return keysym - 0x01000000;
    return 0;
}

// Serves clicks and the keyboard alike. Facts must be from before the action; a digit may complete
// the PIN, in which case pinChanged submits it and the field is empty on return.
void act(const CoverButton& button, const Facts& facts)
{
    switch (button.action) {
    case CoverAction::Digit:
        if (gState.enabled && gState.typed.size() <= 7) {
            gState.typed += button.digit;
            pinChanged(facts);
        }
        break;
    case CoverAction::Backspace:
        if (gState.enabled)
            removeLastCharacter();
        break;
    case CoverAction::Unlock:
        if (gState.enabled)
            submit(facts);
        break;
    case CoverAction::Fingerprint:
        Lock::promptUnlock();
        break;
    case CoverAction::ShowBackup:
        showSecretEntry();
        break;
    case CoverAction::None:
        break;
    }
}

// Tab and Shift+Tab: from the field (or the cover itself) through the buttons and back.
void moveFocus(std::size_t buttons, bool backwards)
{
    // With no buttons, buttons - 1 would wrap around to a huge index.
    if (buttons == 0)
        return;
    auto& focus = gState.focusedButton;
    // No value stands for the field, as one more stop in the ring. With two buttons, Tab goes
    // field, 0, 1, field, and Shift+Tab goes field, 1, 0, field.
    if (!backwards)
        focus = !focus                 ? std::optional<std::size_t>(0)
                : *focus + 1 < buttons ? std::optional<std::size_t>(*focus + 1)
                                       : std::nullopt;
    else
        focus = !focus       ? std::optional<std::size_t>(buttons - 1)
                : *focus > 0 ? std::optional<std::size_t>(*focus - 1)
                             : std::nullopt;
}

// The connection cairo last drew on (there is one at a time).
xcb_connection_t* gPaintedOn = nullptr;

} // namespace

std::string appName()
{
    return OVLAppName();
}

std::string title()
{
    return OVLAppName() + " is locked";
}

bool canDraw()
{
    return cairoCalls() != nullptr;
}

void paint(xcb_connection_t* connection, xcb_window_t window, xcb_visualtype_t* visual, int width, int height)
{
    const CairoCalls* c = cairoCalls();
    if (!c || !visual || width <= 0 || height <= 0)
        return;
    // Remembered so that forgetConnection knows whether cairo holds anything for this connection.
    gPaintedOn = connection;
    cairo_surface_t* surface = c->cairo_xcb_surface_create(connection, window, visual, width, height);
    cairo_t* cr = c->cairo_create(surface);
    // The cover is composed in a group and reaches the window in one paint, so half-drawn steps do
    // not show.
    c->cairo_push_group(cr);
    try {
        // An exception must not skip the lines below: the group has to be popped and the surface
        // and context released. What was drawn up to then is still painted.
        draw(*c, cr, width, height);
    } catch (...) {
    }
    c->cairo_pop_group_to_source(cr);
    c->cairo_paint(cr);
    c->cairo_destroy(cr);
    c->cairo_surface_flush(surface);
    c->cairo_surface_destroy(surface);
}

// Makes cairo let go of the device it keeps for a connection. Call it while the connection is
// still open, since it builds a surface on it.
void forgetConnection(xcb_connection_t* connection, xcb_window_t root, xcb_visualtype_t* visual)
{
    const CairoCalls* c = cairoCalls();
    if (!c || !visual || connection != gPaintedOn)
        return;
    gPaintedOn = nullptr;
    // Nothing is drawn on this surface; it is a way to reach the connection's device.
    cairo_surface_t* surface = c->cairo_xcb_surface_create(connection, root, visual, 1, 1);
    // The surface lends its device without a new reference, so the device is finished before the
    // surface is destroyed and is not released separately.
    c->cairo_device_finish(c->cairo_surface_get_device(surface));
    c->cairo_surface_destroy(surface);
}

void pointer(Pointer kind, double x, double y, int width, int height)
{
    auto found = gState.layouts.find({width, height});
    if (found == gState.layouts.end())
        return;
    // A copy, because currentFacts below clears the layouts when the settings have changed, which
    // would leave the iterator dangling.
    const CoverLayout layout = found->second;
    const Facts facts = currentFacts();
    // Once a drag has begun on the pad, motion and release belong to it even outside the pad.
    if (layout.hasPattern && (kind == Pointer::Press || gState.dragging)) {
        const double side = layout.pattern.width;
        const double px = x - layout.pattern.x, py = y - layout.pattern.y;
        if (kind == Pointer::Press) {
            // A press beside the pad can be dropped here, since buttons act on the release.
            if (px < 0 || py < 0 || px >= side || py >= side)
                return;
            gState.pattern.clear();
            gState.dragging = true;
        }
        gState.fingerX = px;
        gState.fingerY = py;
        // The release position is tracked too, before finish, so a dot reached at the very end
        // counts.
        gState.pattern.track(px, py, side);
        if (kind == Pointer::Release) {
            gState.dragging = false;
            std::string code = gState.pattern.finish();
            // An empty code means there is no pattern to try, so no attempt is made.
            if (!code.empty())
                Lock::tryPasscode(code);
        }
        WindowWatch::redrawCovers();
        return;
    }
    if (kind != Pointer::Release)
        return;
    for (const auto* buttons : {&layout.keys, &layout.buttons}) {
        for (const CoverButton& button : *buttons) {
            if (button.box.contains(x, y)) {
                act(button, facts);
                WindowWatch::redrawCovers();
                return;
            }
        }
    }
}

void key(std::uint32_t keysym, std::uint16_t state)
{
    const Facts facts = currentFacts();
    const bool commandHeld = state & (kControlMask | kAltMask | kSuperMask);
    // Rebuilt from the facts, not taken from a layout, because a key event carries no cover size.
    const auto buttons = buttonsFor(facts);
    if (gState.focusedButton && *gState.focusedButton >= buttons.size())
        gState.focusedButton.reset();
    if (keysym == kTab || keysym == kLeftTab) {
        moveFocus(buttons.size(), keysym == kLeftTab || (state & kShiftMask));
    } else if (gState.focusedButton && (keysym == kReturn || keysym == kEnter || keysym == kSpace)) {
        // Tested before the plain Return and Space cases, so that a focused button takes these
        // keys ahead of the field.
        act(buttons[*gState.focusedButton], facts);
    } else if (keysym == kReturn || keysym == kEnter) {
        if (gState.enabled)
            submit(facts);
    } else if (keysym == kEscape) {
        // Ends a system prompt that may be running and drops what was typed.
        SystemAuthentication::cancel();
        wipeTyped();
    } else if (keysym == kBackSpace) {
        if (facts.fieldShown && gState.enabled)
            removeLastCharacter();
    } else if (std::uint32_t character = characterOf(keysym); character && !commandHeld) {
        // The key symbol was chosen by Shift alone, so Caps Lock is applied here: "a" becomes "A",
        // while with Shift held the letter stays as it came. The limit of 0x80 also keeps the
        // argument within what std::islower accepts.
        if ((state & kLockMask) && !(state & kShiftMask) && character < 0x80 && std::islower(int(character)))
            character = std::uint32_t(std::toupper(int(character)));
        const bool digit = character >= '0' && character <= '9';
        // Typing goes to the field, and so does the focus.
        if (facts.fieldShown || facts.secretHidden)
            gState.focusedButton.reset();
        // With a digit PIN as backup, typing a digit reveals the field and counts as its first
        // digit, so nothing has to be clicked first. Other characters do not reveal it.
        if (facts.secretHidden && facts.config.usesDigits() && digit) {
            gState.secretRevealed = true;
            gState.typed += char(character);
        } else if (facts.fieldShown && gState.enabled) {
            if (!facts.config.usesDigits() || digit)
                gState.typed += unicode::utf8(std::u32string(1, char32_t(character)));
            pinChanged(facts);
        } else if (!facts.fieldShown && character == kSpace) {
            // Without a field, Space asks for the unlock prompt, as Return does.
            Lock::promptUnlock();
        }
    }
    WindowWatch::redrawCovers();
}

void setStatus(std::optional<std::string> text)
{
    // No text clears the line, as an empty status is not drawn.
    gState.status = text.value_or(std::string());
}

void setPasscodeEnabled(bool enabled)
{
    gState.enabled = enabled;
    // Disabling also drops a half-typed secret, so typing starts from empty once it is enabled
    // again.
    if (!enabled)
        wipeTyped();
}

void showSecretEntry()
{
    gState.secretRevealed = true;
    // Revealing the field changes the button list, so an old index would point at a different
    // button: 1 was "Use Backup PIN" and becomes "Use Fingerprint".
    gState.focusedButton.reset();
}

void reset()
{
    // Returns entry to its starting point but keeps the signature and layouts, so covers already
    // painted still take clicks.
    wipeTyped();
    gState.secretRevealed = false;
    gState.pattern.clear();
    gState.dragging = false;
    gState.status.clear();
    gState.enabled = true;
    gState.focusedButton.reset();
}

} // namespace ovl::shim::LockCover
