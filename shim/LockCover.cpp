#include "LockCover.h"

#include "CairoCalls.h"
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

constexpr std::uint32_t kReturn = 0xff0d, kEnter = 0xff8d, kBackSpace = 0xff08, kEscape = 0xff1b,
                        kSpace = 0x20;
constexpr std::uint16_t kShiftMask = 1, kLockMask = 2, kControlMask = 4, kAltMask = 8, kSuperMask = 64;
constexpr std::size_t kLongestPin = 8;

enum class Action { None, Digit, Backspace, Unlock, TouchID, ShowBackup };

struct Button {
    double x = 0, y = 0, width = 0, height = 0;
    std::string label;
    Action action = Action::None;
    char digit = 0;
    bool tinted = false;
    bool contains(double px, double py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

struct Line {
    std::string text;
    double y = 0; // baseline
};

struct Layout {
    double badgeX = 0, badgeY = 0;
    Line title;
    std::vector<Line> hint;
    std::vector<Line> question;
    bool hasField = false;
    double fieldX = 0, fieldY = 0;
    std::vector<Button> keys;
    bool hasPattern = false;
    double patternX = 0, patternY = 0;
    std::vector<Button> buttons;
    double statusY = 0;
    double centerX = 0;
};

// What all covers show; the library's thread only.
struct State {
    std::string signature;
    std::string typed;
    bool secretRevealed = false;
    bool enabled = true;
    std::string status;
    PatternPath pattern;
    bool dragging = false;
    double fingerX = 0, fingerY = 0;
    std::map<std::pair<int, int>, Layout> layouts; // by cover size, as last drawn
};
State gState;

struct Facts {
    LockConfig config;
    bool touchIDReady = false;
    bool fingerprintsChanged = false;
    bool secretHidden = false; // the field is there but not shown yet
    bool fieldShown = false;
};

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
        explicit_bzero(gState.typed.data(), gState.typed.size());
        gState.typed.clear();
        gState.secretRevealed = false;
        gState.pattern.clear();
        gState.layouts.clear();
    }
    const auto& method = facts.config.method;
    if (method && method != "pattern") {
        facts.secretHidden = *method == "touchID" && facts.touchIDReady && !gState.secretRevealed;
        facts.fieldShown = !facts.secretHidden;
    } else if (!method) {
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

void setFont(const CairoCalls& c, cairo_t* cr, double size, bool bold)
{
    c.cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                             bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    c.cairo_set_font_size(cr, size);
}

double textWidth(const CairoCalls& c, cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t extents{};
    c.cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

std::vector<std::string> wrap(const CairoCalls& c, cairo_t* cr, const std::string& text, double width)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && textWidth(c, cr, candidate) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        start = end + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::vector<Button> buttonsFor(const Facts& facts)
{
    std::vector<Button> buttons;
    const auto& method = facts.config.method;
    if (!method) {
        buttons.push_back({0, 0, 0, 0, "Unlock", Action::Unlock, 0, true});
    } else if (*method == "touchID" && facts.touchIDReady && !gState.secretRevealed) {
        buttons.push_back({0, 0, 0, 0, "Use Fingerprint", Action::TouchID, 0, true});
        buttons.push_back({0, 0, 0, 0, "Use Backup PIN", Action::ShowBackup, 0, false});
    } else {
        if (*method != "pattern")
            buttons.push_back({0, 0, 0, 0, "Unlock", Action::Unlock, 0, true});
        if (facts.touchIDReady)
            buttons.push_back({0, 0, 0, 0, "Use Fingerprint", Action::TouchID, 0, false});
    }
    return buttons;
}

Layout layOut(const CairoCalls& c, cairo_t* cr, const Facts& facts, int width, int height)
{
    Layout layout;
    const auto& method = facts.config.method;
    // Heights of the stacked parts, then one pass placing them from the top.
    setFont(c, cr, 13, false);
    const auto hint = wrap(c, cr, coverHint(method, facts.touchIDReady, facts.fingerprintsChanged), 340);
    setFont(c, cr, 14, true);
    const auto question =
        method == "question" ? wrap(c, cr, facts.config.question, 340) : std::vector<std::string>();
    const bool digits = facts.config.usesDigits();
    const bool pattern = method == "pattern";
    const bool field = !pattern && (method || facts.fieldShown);
    const double keypadHeight = 4 * 32 + 3 * 6;
    double secretHeight = 0;
    if (pattern)
        secretHeight = 216;
    else if (method && !facts.secretHidden)
        secretHeight = 28 + (digits ? 12 + keypadHeight : 0);
    else if (!method && facts.fieldShown)
        secretHeight = 28;
    auto buttons = buttonsFor(facts);
    double total = 64 + 18 + 24 + 12 + double(hint.size()) * 17 + 18;
    if (!question.empty())
        total += double(question.size()) * 18 + 12;
    if (secretHeight > 0)
        total += secretHeight + 12;
    if (!buttons.empty())
        total += 32 + 12;
    total += 16;
    layout.centerX = width / 2.0;
    double y = std::max(16.0, (height - total) / 2);
    layout.badgeX = layout.centerX - 32;
    layout.badgeY = y;
    y += 64 + 18;
    layout.title = {"", y + 19};
    y += 24 + 12;
    for (const auto& text : hint) {
        layout.hint.push_back({text, y + 13});
        y += 17;
    }
    y += 18;
    for (const auto& text : question) {
        layout.question.push_back({text, y + 14});
        y += 18;
    }
    if (!question.empty())
        y += 12;
    if (pattern) {
        layout.hasPattern = true;
        layout.patternX = layout.centerX - 108;
        layout.patternY = y;
        y += 216 + 12;
    } else if (field && secretHeight > 0) {
        layout.hasField = true;
        layout.fieldX = layout.centerX - 110;
        layout.fieldY = y;
        y += 28;
        if (digits && method) {
            y += 12;
            static const char* kKeys = "123456789 0<";
            for (int i = 0; i < 12; ++i) {
                if (kKeys[i] == ' ')
                    continue;
                Button key;
                key.x = layout.centerX - 95 + (i % 3) * (58 + 8);
                key.y = y + (i / 3) * (32 + 6);
                key.width = 58;
                key.height = 32;
                if (kKeys[i] == '<') {
                    key.label = "\u232b";
                    key.action = Action::Backspace;
                } else {
                    key.label = std::string(1, kKeys[i]);
                    key.action = Action::Digit;
                    key.digit = kKeys[i];
                }
                layout.keys.push_back(key);
            }
            y += keypadHeight;
        }
        y += 12;
    }
    if (!buttons.empty()) {
        setFont(c, cr, 13, false);
        double rowWidth = 0;
        for (auto& button : buttons) {
            button.width = std::ceil(textWidth(c, cr, button.label)) + 32;
            button.height = 32;
            rowWidth += button.width;
        }
        rowWidth += 8 * double(buttons.size() - 1);
        double x = layout.centerX - rowWidth / 2;
        for (auto& button : buttons) {
            button.x = x;
            button.y = y;
            x += button.width + 8;
        }
        layout.buttons = std::move(buttons);
        y += 32 + 12;
    }
    layout.statusY = y + 12;
    return layout;
}

void roundedRectangle(const CairoCalls& c, cairo_t* cr, double x, double y, double w, double h, double r)
{
    c.cairo_new_sub_path(cr);
    c.cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    c.cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    c.cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    c.cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    c.cairo_close_path(cr);
}

void centredText(const CairoCalls& c, cairo_t* cr, const std::string& text, double centerX, double baseline)
{
    c.cairo_move_to(cr, centerX - textWidth(c, cr, text) / 2, baseline);
    c.cairo_show_text(cr, text.c_str());
}

void drawBadge(const CairoCalls& c, cairo_t* cr, double x, double y)
{
    c.cairo_set_source_rgba(cr, gColor.red, gColor.green, gColor.blue, 1);
    c.cairo_new_path(cr);
    c.cairo_arc(cr, x + 32, y + 32, 32, 0, 2 * M_PI);
    c.cairo_fill(cr);
    // The padlock: a shackle over a rounded body, in white.
    c.cairo_set_source_rgba(cr, 1, 1, 1, 1);
    c.cairo_set_line_width(cr, 3.5);
    c.cairo_new_path(cr);
    c.cairo_arc(cr, x + 32, y + 28, 7, M_PI, 2 * M_PI);
    c.cairo_line_to(cr, x + 39, y + 31);
    c.cairo_move_to(cr, x + 25, y + 28);
    c.cairo_line_to(cr, x + 25, y + 31);
    c.cairo_stroke(cr);
    roundedRectangle(c, cr, x + 20, y + 30, 24, 17, 3);
    c.cairo_fill(cr);
}

void drawButton(const CairoCalls& c, cairo_t* cr, const Button& button, bool enabled, double fontSize)
{
    roundedRectangle(c, cr, button.x, button.y, button.width, button.height, 7);
    if (button.tinted)
        c.cairo_set_source_rgba(cr, gColor.red, gColor.green, gColor.blue, enabled ? 1 : 0.5);
    else
        c.cairo_set_source_rgba(cr, 1, 1, 1, enabled ? 0.95 : 0.6);
    c.cairo_fill_preserve(cr);
    c.cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    c.cairo_set_line_width(cr, 1);
    c.cairo_stroke(cr);
    if (button.tinted)
        c.cairo_set_source_rgba(cr, 1, 1, 1, 1);
    else
        c.cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, enabled ? 1 : 0.5);
    setFont(c, cr, fontSize, false);
    cairo_font_extents_t font{};
    c.cairo_font_extents(cr, &font);
    centredText(c, cr, button.label, button.x + button.width / 2,
                button.y + button.height / 2 + (font.ascent - font.descent) / 2);
}

void drawField(const CairoCalls& c, cairo_t* cr, const Layout& layout, const Facts& facts)
{
    roundedRectangle(c, cr, layout.fieldX, layout.fieldY, 220, 28, 6);
    c.cairo_set_source_rgba(cr, 1, 1, 1, gState.enabled ? 1 : 0.6);
    c.cairo_fill_preserve(cr);
    c.cairo_set_source_rgba(cr, gColor.red, gColor.green, gColor.blue, 0.8);
    c.cairo_set_line_width(cr, 1.5);
    c.cairo_stroke(cr);
    setFont(c, cr, 15, false);
    const double baseline = layout.fieldY + 19;
    if (gState.typed.empty()) {
        c.cairo_set_source_rgba(cr, 0.55, 0.55, 0.55, 1);
        centredText(c, cr, facts.config.method ? secretPlaceholder(facts.config.method) : "Password",
                    layout.centerX, baseline);
        return;
    }
    // Never the typed text itself: one bullet per character.
    std::string bullets;
    for (unsigned char byte : gState.typed)
        if ((byte & 0xC0) != 0x80)
            bullets += "\u2022";
    c.cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 1);
    centredText(c, cr, bullets, layout.centerX, baseline);
}

void drawPattern(const CairoCalls& c, cairo_t* cr, const Layout& layout)
{
    const double x = layout.patternX, y = layout.patternY, w = 216;
    roundedRectangle(c, cr, x + 0.5, y + 0.5, w - 1, w - 1, 16);
    c.cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    c.cairo_fill_preserve(cr);
    c.cairo_set_source_rgba(cr, 0, 0, 0, 0.6 * 0.2);
    c.cairo_set_line_width(cr, 1);
    c.cairo_stroke(cr);
    const auto& dots = gState.pattern.dots();
    if (!dots.empty()) {
        c.cairo_set_source_rgba(cr, gColor.red, gColor.green, gColor.blue, 0.65);
        c.cairo_set_line_width(cr, 6);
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
        if (gState.dragging)
            c.cairo_line_to(cr, x + gState.fingerX, y + gState.fingerY);
        c.cairo_stroke(cr);
    }
    for (int dot = 0; dot < 9; ++dot) {
        const auto [cx, cy] = PatternPath::centerOf(dot, w);
        const bool chosen = std::find(dots.begin(), dots.end(), dot) != dots.end();
        c.cairo_new_path(cr);
        if (chosen) {
            c.cairo_set_source_rgba(cr, gColor.red, gColor.green, gColor.blue, 0.18);
            c.cairo_arc(cr, x + cx, y + cy, 22, 0, 2 * M_PI);
            c.cairo_fill(cr);
            c.cairo_set_source_rgba(cr, gColor.red, gColor.green, gColor.blue, 1);
            c.cairo_arc(cr, x + cx, y + cy, 10, 0, 2 * M_PI);
        } else {
            c.cairo_set_source_rgba(cr, 0.24, 0.24, 0.26, 0.45 * 0.6);
            c.cairo_arc(cr, x + cx, y + cy, 7, 0, 2 * M_PI);
        }
        c.cairo_fill(cr);
    }
}

void draw(const CairoCalls& c, cairo_t* cr, int width, int height)
{
    const Facts facts = currentFacts();
    Layout layout = layOut(c, cr, facts, width, height);
    // The window background, tinted from the top with the Space colour.
    c.cairo_set_source_rgba(cr, 0.93, 0.93, 0.93, 1);
    c.cairo_paint(cr);
    cairo_pattern_t* tint = c.cairo_pattern_create_linear(0, 0, 0, height);
    c.cairo_pattern_add_color_stop_rgba(tint, 0, gColor.red, gColor.green, gColor.blue, 0.16);
    c.cairo_pattern_add_color_stop_rgba(tint, 1, gColor.red, gColor.green, gColor.blue, 0.02);
    c.cairo_set_source(cr, tint);
    c.cairo_paint(cr);
    c.cairo_pattern_destroy(tint);

    drawBadge(c, cr, layout.badgeX, layout.badgeY);
    c.cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 1);
    setFont(c, cr, 20, true);
    centredText(c, cr, title(), layout.centerX, layout.title.y);
    c.cairo_set_source_rgba(cr, 0.4, 0.4, 0.4, 1);
    setFont(c, cr, 13, false);
    for (const auto& line : layout.hint)
        centredText(c, cr, line.text, layout.centerX, line.y);
    c.cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 1);
    setFont(c, cr, 14, true);
    for (const auto& line : layout.question)
        centredText(c, cr, line.text, layout.centerX, line.y);
    if (layout.hasField)
        drawField(c, cr, layout, facts);
    for (const auto& key : layout.keys)
        drawButton(c, cr, key, gState.enabled, 17);
    if (layout.hasPattern)
        drawPattern(c, cr, layout);
    for (const auto& button : layout.buttons)
        drawButton(c, cr, button, gState.enabled, 13);
    if (!gState.status.empty()) {
        c.cairo_set_source_rgba(cr, 1, 0.584, 0, 1);
        setFont(c, cr, 12, false);
        centredText(c, cr, gState.status, layout.centerX, layout.statusY);
    }
    gState.layouts[{width, height}] = std::move(layout);
}

void wipeTyped()
{
    if (!gState.typed.empty())
        explicit_bzero(gState.typed.data(), gState.typed.size());
    gState.typed.clear();
}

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
    std::string digits;
    for (char ch : gState.typed)
        if (ch >= '0' && ch <= '9' && digits.size() < kLongestPin)
            digits += ch;
    if (digits != gState.typed) {
        wipeTyped();
        gState.typed = digits;
    }
    if (facts.config.pinLength > 0 && (long long)gState.typed.size() == facts.config.pinLength)
        submit(facts);
}

void removeLastCharacter()
{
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
    if (keysym >= 0x20 && keysym <= 0x7e)
        return keysym;
    if (keysym >= 0xa0 && keysym <= 0xff)
        return keysym;
    if (keysym >= 0xffb0 && keysym <= 0xffb9)
        return '0' + (keysym - 0xffb0);
    if (keysym >= 0x01000100 && keysym <= 0x0110ffff)
        return keysym - 0x01000000;
    return 0;
}

void act(const Button& button, const Facts& facts)
{
    switch (button.action) {
    case Action::Digit:
        if (gState.enabled && gState.typed.size() <= 7) {
            gState.typed += button.digit;
            pinChanged(facts);
        }
        break;
    case Action::Backspace:
        if (gState.enabled)
            removeLastCharacter();
        break;
    case Action::Unlock:
        if (gState.enabled)
            submit(facts);
        break;
    case Action::TouchID:
        Lock::promptUnlock();
        break;
    case Action::ShowBackup:
        showSecretEntry();
        break;
    case Action::None:
        break;
    }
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
    gPaintedOn = connection;
    cairo_surface_t* surface = c->cairo_xcb_surface_create(connection, window, visual, width, height);
    cairo_t* cr = c->cairo_create(surface);
    c->cairo_push_group(cr);
    try {
        draw(*c, cr, width, height);
    } catch (...) {
    }
    c->cairo_pop_group_to_source(cr);
    c->cairo_paint(cr);
    c->cairo_destroy(cr);
    c->cairo_surface_flush(surface);
    c->cairo_surface_destroy(surface);
}

void forgetConnection(xcb_connection_t* connection, xcb_window_t root, xcb_visualtype_t* visual)
{
    const CairoCalls* c = cairoCalls();
    if (!c || !visual || connection != gPaintedOn)
        return;
    gPaintedOn = nullptr;
    cairo_surface_t* surface = c->cairo_xcb_surface_create(connection, root, visual, 1, 1);
    c->cairo_device_finish(c->cairo_surface_get_device(surface));
    c->cairo_surface_destroy(surface);
}

void pointer(Pointer kind, double x, double y, int width, int height)
{
    auto found = gState.layouts.find({width, height});
    if (found == gState.layouts.end())
        return;
    const Layout layout = found->second;
    const Facts facts = currentFacts();
    if (layout.hasPattern && (kind == Pointer::Press || gState.dragging)) {
        const double px = x - layout.patternX, py = y - layout.patternY;
        if (kind == Pointer::Press) {
            if (px < 0 || py < 0 || px >= 216 || py >= 216)
                return;
            gState.pattern.clear();
            gState.dragging = true;
        }
        gState.fingerX = px;
        gState.fingerY = py;
        gState.pattern.track(px, py, 216);
        if (kind == Pointer::Release) {
            gState.dragging = false;
            std::string code = gState.pattern.finish();
            if (!code.empty())
                Lock::tryPasscode(code);
        }
        WindowWatch::redrawCovers();
        return;
    }
    if (kind != Pointer::Release)
        return;
    for (const auto* buttons : {&layout.keys, &layout.buttons}) {
        for (const Button& button : *buttons) {
            if (button.contains(x, y)) {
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
    if (keysym == kReturn || keysym == kEnter) {
        if (gState.enabled)
            submit(facts);
    } else if (keysym == kEscape) {
        SystemAuthentication::cancel();
        wipeTyped();
    } else if (keysym == kBackSpace) {
        if (facts.fieldShown && gState.enabled)
            removeLastCharacter();
    } else if (std::uint32_t character = characterOf(keysym); character && !commandHeld) {
        if ((state & kLockMask) && !(state & kShiftMask) && character < 0x80 && std::islower(int(character)))
            character = std::uint32_t(std::toupper(int(character)));
        const bool digit = character >= '0' && character <= '9';
        if (facts.secretHidden && facts.config.usesDigits() && digit) {
            gState.secretRevealed = true;
            gState.typed += char(character);
        } else if (facts.fieldShown && gState.enabled) {
            if (!facts.config.usesDigits() || digit)
                gState.typed += unicode::utf8(std::u32string(1, char32_t(character)));
            pinChanged(facts);
        } else if (!facts.fieldShown && character == kSpace) {
            Lock::promptUnlock();
        }
    }
    WindowWatch::redrawCovers();
}

void setStatus(std::optional<std::string> text)
{
    gState.status = text.value_or(std::string());
}

void setPasscodeEnabled(bool enabled)
{
    gState.enabled = enabled;
    if (!enabled)
        wipeTyped();
}

void showSecretEntry()
{
    gState.secretRevealed = true;
}

void reset()
{
    wipeTyped();
    gState.secretRevealed = false;
    gState.pattern.clear();
    gState.dragging = false;
    gState.status.clear();
    gState.enabled = true;
}

} // namespace ovl::shim::LockCover
