#include "WindowWatch.h"

#include "LockCover.h"
#include "LockState.h"
#include "ShimLoop.h"
#include "ShimState.h"
#include "WindowIcon.h"
#include "WindowRules.h"
#include "XcbCalls.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace ovl::shim::WindowWatch {

namespace {

constexpr std::uint32_t kTopLevelEvents =
    XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr std::uint32_t kRootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr std::uint32_t kRootChildEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr std::uint32_t kCoverEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                       XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
constexpr auto kSecondDecoration = std::chrono::milliseconds(1500);

enum Atom : std::size_t {
    NetWmPid,
    NetClientList,
    NetActiveWindow,
    NetWmName,
    Utf8String,
    NetWmWindowType,
    NetWmState,
    NetWmStateModal,
    NetWmIconName,
    NetWmIcon,
    GtkApplicationId,
    KdeNetWmDesktopFile,
    AtomCount
};
constexpr std::array<const char*, AtomCount> kAtomNames = {
    "_NET_WM_PID",       "_NET_CLIENT_LIST",    "_NET_ACTIVE_WINDOW",  "_NET_WM_NAME",
    "UTF8_STRING",       "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",       "_NET_WM_STATE_MODAL",
    "_NET_WM_ICON_NAME", "_NET_WM_ICON",        "_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"};
constexpr std::array<const char*, 14> kTypeNames = {
    "NORMAL",  "UTILITY",      "TOOLBAR", "DIALOG", "MENU",   "POPUP_MENU", "DROPDOWN_MENU",
    "TOOLTIP", "NOTIFICATION", "COMBO",   "DND",    "SPLASH", "DOCK",       "DESKTOP"};

// A title property as the app wrote it, kept to be written back.
struct OwnTitle {
    xcb_atom_t type = 0;
    std::string bytes;
    friend bool operator==(const OwnTitle&, const OwnTitle&) = default;
};

// A window of another client that may be one of the copy's top-levels.
struct TopLevel {
    xcb_window_t window = 0;
    bool ours = false; // _NET_WM_PID names this process
    bool mapped = false;
    WindowFacts facts;
    std::uint8_t depth = 0;
    xcb_visualid_t visual = 0;
    xcb_colormap_t colormap = 0; // made for a visual other than the screen's
    xcb_window_t strip = 0;
    xcb_window_t cover = 0;
    // While locked the window itself is kept off the screen, so that nothing it draws
    // shows whatever becomes of its cover; the cover's picture is drawn in its place,
    // on the window it sits in (a window manager's frame, or the root).
    bool blanked = false;
    bool blankRefused = false; // another client already keeps it off the screen
    xcb_window_t parent = 0;
    std::int16_t x = 0, y = 0;                     // of its inside, in the parent
    std::map<xcb_window_t, std::uint32_t> exposed; // watched for exposures → our events before
    // While locked the titles name the app and the Space only; the app's own wait here.
    bool titlesHidden = false;
    std::map<xcb_atom_t, OwnTitle> ownTitles;
};

struct Watch {
    const XcbCalls* x = nullptr;
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    std::array<xcb_atom_t, AtomCount> atoms{};
    std::map<xcb_atom_t, WindowType> typeAtoms;
    std::map<xcb_window_t, TopLevel> windows;
    std::map<xcb_window_t, xcb_window_t> coverHosts; // cover → top-level
    bool launched = false;
    bool active = false;
    bool hasShape = false;
    bool hasComposite = false;
    std::uint32_t pid = std::uint32_t(getpid());
};

Watch* gWatch = nullptr; // library thread only

// The keyboard map, read by the app's threads when they decide what passes the lock.
std::mutex gKeymapMutex;
std::vector<std::uint32_t> gKeysyms;
std::uint8_t gFirstKeycode = 0;
int gKeysymsPerCode = 0;
std::atomic<std::uint8_t> gInputOpcode{0};

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> Owned<Reply> own(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

xcb_atom_t intern(Watch& w, const char* name)
{
    auto reply = own(w.x->xcb_intern_atom_reply(
        w.connection, w.x->xcb_intern_atom(w.connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

Owned<xcb_get_property_reply_t> property(Watch& w, xcb_window_t window, xcb_atom_t atom, xcb_atom_t type,
                                         std::uint32_t longs = 1024)
{
    return own(w.x->xcb_get_property_reply(
        w.connection, w.x->xcb_get_property(w.connection, 0, window, atom, type, 0, longs), nullptr));
}

std::vector<std::uint32_t> cardinals(Watch& w, xcb_window_t window, xcb_atom_t atom, xcb_atom_t type)
{
    auto reply = property(w, window, atom, type);
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(w.x->xcb_get_property_value(reply.get()));
    const int length = w.x->xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(values, values + length);
}

// A title property as UTF-8: UTF8_STRING as it is, STRING read as Latin-1.
std::optional<std::string> textProperty(Watch& w, xcb_window_t window, xcb_atom_t atom)
{
    auto reply = property(w, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 4096);
    if (!reply || reply->format != 8 ||
        (reply->type != w.atoms[Utf8String] && reply->type != XCB_ATOM_STRING))
        return std::nullopt;
    const auto* bytes = static_cast<const char*>(w.x->xcb_get_property_value(reply.get()));
    std::string text(bytes, std::size_t(w.x->xcb_get_property_value_length(reply.get())));
    return reply->type == XCB_ATOM_STRING ? utf8FromLatin1(text) : text;
}

xcb_visualtype_t* visualType(Watch& w, xcb_visualid_t visual)
{
    auto depths = w.x->xcb_screen_allowed_depths_iterator(w.screen);
    for (; depths.rem; w.x->xcb_depth_next(&depths)) {
        auto visuals = w.x->xcb_depth_visuals_iterator(depths.data);
        for (; visuals.rem; w.x->xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == visual)
                return visuals.data;
    }
    return nullptr;
}

// The pixel of the Space colour in a TrueColor visual; opaque in 32-bit visuals.
std::uint32_t pixelOf(xcb_visualtype_t* visual, std::uint8_t depth)
{
    auto scale = [](double component, std::uint32_t mask) -> std::uint32_t {
        if (!mask)
            return 0;
        const int shift = __builtin_ctz(mask);
        const std::uint32_t maximum = mask >> shift;
        return (std::uint32_t(component * maximum + 0.5) << shift) & mask;
    };
    if (!visual)
        return 0;
    std::uint32_t pixel = scale(gColor.red, visual->red_mask) | scale(gColor.green, visual->green_mask) |
                          scale(gColor.blue, visual->blue_mask);
    if (depth == 32)
        pixel |= ~(visual->red_mask | visual->green_mask | visual->blue_mask);
    return pixel;
}

// The process that made a window, as the server knows it: for toolkits that set no
// _NET_WM_PID (Xt and some older ones). Nothing when the server cannot tell.
std::optional<std::uint32_t> creatorPid(Watch& w, xcb_window_t window)
{
    if (!w.x->hasRes)
        return std::nullopt;
    const xcb_res_client_id_spec_t spec = {window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto reply = own(w.x->xcb_res_query_client_ids_reply(
        w.connection, w.x->xcb_res_query_client_ids(w.connection, 1, &spec), nullptr));
    if (!reply)
        return std::nullopt;
    for (auto ids = w.x->xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem;
         w.x->xcb_res_client_id_value_next(&ids)) {
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            w.x->xcb_res_client_id_value_value_length(ids.data) == 1)
            return *w.x->xcb_res_client_id_value_value(ids.data);
    }
    return std::nullopt;
}

void readFacts(Watch& w, TopLevel& top)
{
    auto attributes = own(w.x->xcb_get_window_attributes_reply(
        w.connection, w.x->xcb_get_window_attributes(w.connection, top.window), nullptr));
    auto geometry = own(
        w.x->xcb_get_geometry_reply(w.connection, w.x->xcb_get_geometry(w.connection, top.window), nullptr));
    if (!attributes || !geometry) {
        top.ours = false;
        return;
    }
    // An input-only window shows nothing, and can hold no strip or cover.
    if (attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
        top.ours = false;
        return;
    }
    top.facts.overrideRedirect = attributes->override_redirect;
    top.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    top.visual = attributes->visual;
    top.depth = geometry->depth;
    top.facts.width = geometry->width;
    top.facts.height = geometry->height;
    const auto pid = cardinals(w, top.window, w.atoms[NetWmPid], XCB_ATOM_CARDINAL);
    top.ours = pid.empty() ? creatorPid(w, top.window) == w.pid : pid.front() == w.pid;
    top.facts.types.clear();
    for (std::uint32_t atom : cardinals(w, top.window, w.atoms[NetWmWindowType], XCB_ATOM_ATOM)) {
        auto found = w.typeAtoms.find(atom);
        top.facts.types.push_back(found == w.typeAtoms.end() ? WindowType::Other : found->second);
    }
    top.facts.transient = !cardinals(w, top.window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW).empty();
    top.facts.modal = false;
    for (std::uint32_t atom : cardinals(w, top.window, w.atoms[NetWmState], XCB_ATOM_ATOM))
        top.facts.modal = top.facts.modal || atom == w.atoms[NetWmStateModal];
}

// A child window of the top-level in its own visual, which the app's drawing cannot reach.
xcb_window_t makeChild(Watch& w, TopLevel& top, std::int16_t y, std::uint16_t width, std::uint16_t height,
                       std::uint32_t events, bool filled)
{
    xcb_visualtype_t* visual = visualType(w, top.visual);
    if (!visual)
        return 0;
    if (top.visual != w.screen->root_visual && !top.colormap) {
        top.colormap = w.x->xcb_generate_id(w.connection);
        w.x->xcb_create_colormap(w.connection, XCB_COLORMAP_ALLOC_NONE, top.colormap, top.window, top.visual);
    }
    const xcb_window_t child = w.x->xcb_generate_id(w.connection);
    std::uint32_t mask = XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK;
    std::vector<std::uint32_t> values;
    if (filled) {
        mask |= XCB_CW_BACK_PIXEL;
        values.push_back(pixelOf(visual, top.depth));
    }
    values.push_back(0);
    values.push_back(events);
    if (top.colormap) {
        mask |= XCB_CW_COLORMAP;
        values.push_back(top.colormap);
    }
    w.x->xcb_create_window(w.connection, top.depth, child, top.window, 0, y,
                           std::max<std::uint16_t>(width, 1), std::max<std::uint16_t>(height, 1), 0,
                           XCB_WINDOW_CLASS_INPUT_OUTPUT, top.visual, mask, values.data());
    return child;
}

void raise(Watch& w, xcb_window_t window)
{
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    w.x->xcb_configure_window(w.connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

void resize(Watch& w, xcb_window_t window, int width, int height)
{
    const std::uint32_t size[] = {std::uint32_t(std::max(width, 1)), std::uint32_t(std::max(height, 1))};
    w.x->xcb_configure_window(w.connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
}

// Over the whole of the top-level: at its corner, at its size.
void spread(Watch& w, xcb_window_t window, const TopLevel& top)
{
    const std::uint32_t place[] = {0, 0, std::uint32_t(std::max(top.facts.width, 1)),
                                   std::uint32_t(std::max(top.facts.height, 1))};
    w.x->xcb_configure_window(w.connection, window,
                              XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                  XCB_CONFIG_WINDOW_HEIGHT,
                              place);
}

// The title tag on _NET_WM_NAME, and on WM_NAME when the tagged title fits Latin-1.
void tagTitle(Watch& w, TopLevel& top)
{
    if (auto title = textProperty(w, top.window, w.atoms[NetWmName])) {
        if (auto tagged = taggedTitle(*title, gSpaceName))
            w.x->xcb_change_property(w.connection, XCB_PROP_MODE_REPLACE, top.window, w.atoms[NetWmName],
                                     w.atoms[Utf8String], 8, std::uint32_t(tagged->size()), tagged->data());
    }
    if (auto title = textProperty(w, top.window, XCB_ATOM_WM_NAME)) {
        if (auto tagged = taggedTitle(*title, gSpaceName)) {
            if (auto latin1 = latin1From(*tagged))
                w.x->xcb_change_property(w.connection, XCB_PROP_MODE_REPLACE, top.window, XCB_ATOM_WM_NAME,
                                         XCB_ATOM_STRING, 8, std::uint32_t(latin1->size()), latin1->data());
        }
    }
}

// The bytes of a property as they stand; nothing when the window has none.
std::optional<std::string> rawProperty(Watch& w, xcb_window_t window, xcb_atom_t atom, std::uint32_t longs)
{
    auto reply = property(w, window, atom, XCB_GET_PROPERTY_TYPE_ANY, longs);
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    const auto* bytes = static_cast<const char*>(w.x->xcb_get_property_value(reply.get()));
    return std::string(bytes, std::size_t(w.x->xcb_get_property_value_length(reply.get())));
}

// Whether the window's _NET_WM_ICON already is the copy's: the same length and the
// same first pixels, so that the library's own change does not set it again.
bool showsCopyIcon(Watch& w, xcb_window_t window, const std::vector<std::uint32_t>& icon)
{
    constexpr std::uint32_t kCompared = 64;
    auto reply = property(w, window, w.atoms[NetWmIcon], XCB_ATOM_CARDINAL, kCompared);
    if (!reply || reply->format != 32)
        return false;
    const auto length =
        std::size_t(w.x->xcb_get_property_value_length(reply.get())) / 4 + reply->bytes_after / 4;
    const auto* values = static_cast<const std::uint32_t*>(w.x->xcb_get_property_value(reply.get()));
    const std::size_t compared = std::min<std::size_t>(icon.size(), kCompared);
    return length == icon.size() &&
           std::size_t(w.x->xcb_get_property_value_length(reply.get())) / 4 >= compared &&
           std::equal(icon.begin(), icon.begin() + std::ptrdiff_t(compared), values);
}

// The copy's own identity on a window, so that taskbars tell it from the original and
// from other Spaces: its class (the copy's desktop entry names it in StartupWMClass),
// its badged icon, and the copy's entry where the toolkit names an application.
// Re-applied whenever the app sets these again.
void claimIdentity(Watch& w, TopLevel& top)
{
    if (!top.ours || top.facts.overrideRedirect || gShortID.empty())
        return;
    const std::string id = copyEntryID(gShortID);
    const std::string wmClass = id + '\0' + id + '\0'; // instance and class
    if (rawProperty(w, top.window, XCB_ATOM_WM_CLASS, 256) != wmClass)
        w.x->xcb_change_property(w.connection, XCB_PROP_MODE_REPLACE, top.window, XCB_ATOM_WM_CLASS,
                                 XCB_ATOM_STRING, 8, std::uint32_t(wmClass.size()), wmClass.data());
    for (const Atom named : {GtkApplicationId, KdeNetWmDesktopFile}) {
        const auto current = rawProperty(w, top.window, w.atoms[named], 256);
        if (current && *current != id)
            w.x->xcb_change_property(w.connection, XCB_PROP_MODE_REPLACE, top.window, w.atoms[named],
                                     w.atoms[Utf8String], 8, std::uint32_t(id.size()), id.data());
    }
    const auto& icon = WindowIcon::netWmIcon();
    if (!icon.empty() && !showsCopyIcon(w, top.window, icon))
        w.x->xcb_change_property(w.connection, XCB_PROP_MODE_REPLACE, top.window, w.atoms[NetWmIcon],
                                 XCB_ATOM_CARDINAL, 32, std::uint32_t(icon.size()), icon.data());
}

bool isIdentityAtom(const Watch& w, xcb_atom_t atom)
{
    return atom == XCB_ATOM_WM_CLASS || atom == w.atoms[NetWmIcon] || atom == w.atoms[GtkApplicationId] ||
           atom == w.atoms[KdeNetWmDesktopFile];
}

std::optional<OwnTitle> rawTitle(Watch& w, xcb_window_t window, xcb_atom_t atom)
{
    auto reply = property(w, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 4096);
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    const auto* bytes = static_cast<const char*>(w.x->xcb_get_property_value(reply.get()));
    return OwnTitle{reply->type,
                    std::string(bytes, std::size_t(w.x->xcb_get_property_value_length(reply.get())))};
}

// The titles of every kind: window and icon names, in their EWMH and their old forms.
std::array<xcb_atom_t, 4> titleAtoms(const Watch& w)
{
    return {w.atoms[NetWmName], XCB_ATOM_WM_NAME, w.atoms[NetWmIconName], XCB_ATOM_WM_ICON_NAME};
}

bool isTitleAtom(const Watch& w, xcb_atom_t atom)
{
    const auto atoms = titleAtoms(w);
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// The locked title as written to a property: the old forms take Latin-1 where it fits.
OwnTitle lockedTitleFor(const Watch& w, xcb_atom_t atom)
{
    const std::string title = lockedTitle(LockCover::appName(), gSpaceName);
    if (atom == XCB_ATOM_WM_NAME || atom == XCB_ATOM_WM_ICON_NAME)
        if (auto latin1 = latin1From(title))
            return {XCB_ATOM_STRING, *latin1};
    return {w.atoms[Utf8String], title};
}

// One title of a locked copy's window: the app's (just set, or there since before the
// lock) is kept and replaced. A title the window does not have is not added.
void hideTitle(Watch& w, TopLevel& top, xcb_atom_t atom)
{
    auto current = rawTitle(w, top.window, atom);
    if (!current) {
        top.ownTitles.erase(atom);
        return;
    }
    const OwnTitle hidden = lockedTitleFor(w, atom);
    if (*current == hidden)
        return;
    top.ownTitles[atom] = std::move(*current);
    w.x->xcb_change_property(w.connection, XCB_PROP_MODE_REPLACE, top.window, atom, hidden.type, 8,
                             std::uint32_t(hidden.bytes.size()), hidden.bytes.data());
}

void hideTitles(Watch& w, TopLevel& top)
{
    if (!gLocked.load() || !top.ours || top.titlesHidden)
        return;
    top.titlesHidden = true;
    for (xcb_atom_t atom : titleAtoms(w))
        hideTitle(w, top, atom);
}

// The app's own titles back, unless it has none of that kind any more.
void restoreTitles(Watch& w, TopLevel& top)
{
    if (!top.titlesHidden)
        return;
    for (const auto& [atom, own] : top.ownTitles) {
        auto current = rawTitle(w, top.window, atom);
        if (current && *current == lockedTitleFor(w, atom))
            w.x->xcb_change_property(w.connection, XCB_PROP_MODE_REPLACE, top.window, atom, own.type, 8,
                                     std::uint32_t(own.bytes.size()), own.bytes.data());
    }
    top.ownTitles.clear();
    top.titlesHidden = false;
}

// Gives one window its strip and title tag, or takes them away from a window that
// turned out not to get a label.
void decorate(Watch& w, TopLevel& top)
{
    if (!gTitlebar || !top.ours)
        return;
    if (!getsLabel(top.facts)) {
        // A window that turned out to be a panel or helper loses its strip again.
        if (top.strip)
            w.x->xcb_destroy_window(w.connection, top.strip);
        top.strip = 0;
        return;
    }
    // Apps set a window's kind before they map it; until then it is not judged.
    if (!top.mapped)
        return;
    if (w.hasShape) {
        if (!top.strip) {
            top.strip = makeChild(w, top, 0, std::uint16_t(top.facts.width), kStripHeight,
                                  XCB_EVENT_MASK_NO_EVENT, true);
            if (top.strip) {
                // No input region: every click goes to what lies below.
                w.x->xcb_shape_rectangles(w.connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                          XCB_CLIP_ORDERING_UNSORTED, top.strip, 0, 0, 0, nullptr);
                w.x->xcb_map_window(w.connection, top.strip);
            }
        }
        if (top.strip) {
            resize(w, top.strip, top.facts.width, kStripHeight);
            if (!top.cover)
                raise(w, top.strip);
        }
    }
    if (!top.titlesHidden)
        tagTitle(w, top);
}

// Where the window's inside lies in the window it sits in.
void readPlace(Watch& w, TopLevel& top)
{
    auto tree =
        own(w.x->xcb_query_tree_reply(w.connection, w.x->xcb_query_tree(w.connection, top.window), nullptr));
    auto geometry = own(
        w.x->xcb_get_geometry_reply(w.connection, w.x->xcb_get_geometry(w.connection, top.window), nullptr));
    if (!tree || !geometry)
        return;
    top.parent = tree->parent;
    top.x = std::int16_t(geometry->x + geometry->border_width);
    top.y = std::int16_t(geometry->y + geometry->border_width);
}

bool watchedByAnother(Watch& w, const TopLevel& top, xcb_window_t window)
{
    for (const auto& [id, other] : w.windows)
        if (&other != &top && other.exposed.count(window))
            return true;
    return false;
}

void unwatchExposures(Watch& w, TopLevel& top)
{
    for (const auto& [window, before] : top.exposed)
        if (!watchedByAnother(w, top, window))
            w.x->xcb_change_window_attributes(w.connection, window, XCB_CW_EVENT_MASK, &before);
    top.exposed.clear();
}

// Whether a sibling in the parent lies (partly) where the window is.
bool overlaps(Watch& w, xcb_window_t sibling, const TopLevel& top)
{
    auto geometry =
        own(w.x->xcb_get_geometry_reply(w.connection, w.x->xcb_get_geometry(w.connection, sibling), nullptr));
    if (!geometry)
        return false;
    const int right = geometry->x + geometry->width + 2 * geometry->border_width;
    const int bottom = geometry->y + geometry->height + 2 * geometry->border_width;
    return geometry->x < top.x + top.facts.width && top.x < right && geometry->y < top.y + top.facts.height &&
           top.y < bottom;
}

// The stand-in picture is drawn again whenever the place it lies in is exposed: the
// parent, and the windows a window manager keeps in its frame under the app's.
void watchExposures(Watch& w, TopLevel& top)
{
    unwatchExposures(w, top);
    if (!top.parent)
        return;
    auto tree =
        own(w.x->xcb_query_tree_reply(w.connection, w.x->xcb_query_tree(w.connection, top.parent), nullptr));
    if (!tree)
        return;
    std::map<xcb_window_t, std::uint32_t> watched;
    if (top.parent == w.screen->root) {
        watched[top.parent] = kRootEvents;
    } else {
        watched[top.parent] =
            tree->parent == w.screen->root ? kRootChildEvents : std::uint32_t(XCB_EVENT_MASK_NO_EVENT);
        const xcb_window_t* children = w.x->xcb_query_tree_children(tree.get());
        for (int i = 0; i < w.x->xcb_query_tree_children_length(tree.get()); ++i)
            if (children[i] != top.window && overlaps(w, children[i], top))
                watched[children[i]] = XCB_EVENT_MASK_NO_EVENT;
    }
    for (const auto& [window, before] : watched) {
        const std::uint32_t events = before | XCB_EVENT_MASK_EXPOSURE;
        w.x->xcb_change_window_attributes(w.connection, window, XCB_CW_EVENT_MASK, &events);
    }
    top.exposed = std::move(watched);
}

// The cover's picture where the window would show, drawn on the parent over whatever
// lies there (a frame's own windows included), never over windows stacked above.
void paintStandIn(Watch& w, const TopLevel& top)
{
    if (!top.blanked || !top.parent)
        return;
    auto attributes = own(w.x->xcb_get_window_attributes_reply(
        w.connection, w.x->xcb_get_window_attributes(w.connection, top.parent), nullptr));
    auto geometry = own(
        w.x->xcb_get_geometry_reply(w.connection, w.x->xcb_get_geometry(w.connection, top.parent), nullptr));
    if (!attributes || !geometry || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
        return;
    xcb_visualtype_t* visual = visualType(w, attributes->visual);
    const int width = std::max(top.facts.width, 1), height = std::max(top.facts.height, 1);
    if (!visual)
        return;
    const xcb_pixmap_t picture = w.x->xcb_generate_id(w.connection);
    w.x->xcb_create_pixmap(w.connection, geometry->depth, picture, top.parent, std::uint16_t(width),
                           std::uint16_t(height));
    LockCover::paint(w.connection, picture, visual, width, height);
    const xcb_gcontext_t gc = w.x->xcb_generate_id(w.connection);
    // On the root, windows above are its children too: only a frame's are drawn over.
    const std::uint32_t mode = top.parent == w.screen->root ? XCB_SUBWINDOW_MODE_CLIP_BY_CHILDREN
                                                            : XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    const std::uint32_t values[] = {mode, 0};
    w.x->xcb_create_gc(w.connection, gc, top.parent, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES,
                       values);
    w.x->xcb_copy_area(w.connection, picture, top.parent, gc, 0, 0, top.x, top.y, std::uint16_t(width),
                       std::uint16_t(height));
    w.x->xcb_free_gc(w.connection, gc);
    w.x->xcb_free_pixmap(w.connection, picture);
}

// Kept off the screen by the server itself (redirected, and drawn by no one), a window
// shows nothing of what its app draws, also while another client takes its cover away.
void blank(Watch& w, TopLevel& top)
{
    if (top.blanked || top.blankRefused || !w.hasComposite || !top.cover)
        return;
    auto refused = own(w.x->xcb_request_check(
        w.connection,
        w.x->xcb_composite_redirect_window_checked(w.connection, top.window, XCB_COMPOSITE_REDIRECT_MANUAL)));
    if (refused) {
        top.blankRefused = true;
        return;
    }
    top.blanked = true;
    readPlace(w, top);
    watchExposures(w, top);
}

void unblank(Watch& w, TopLevel& top)
{
    top.blankRefused = false;
    if (!top.blanked)
        return;
    unwatchExposures(w, top);
    // The server then exposes the window, and the app draws it again.
    w.x->xcb_composite_unredirect_window(w.connection, top.window, XCB_COMPOSITE_REDIRECT_MANUAL);
    top.blanked = false;
}

// Named like its title, so the cover tells assistive tools what it is.
void nameCover(Watch& w, xcb_window_t cover)
{
    const std::string name = LockCover::title();
    w.x->xcb_change_property(w.connection, XCB_PROP_MODE_REPLACE, cover, w.atoms[NetWmName],
                             w.atoms[Utf8String], 8, std::uint32_t(name.size()), name.data());
    if (auto latin1 = latin1From(name))
        w.x->xcb_change_property(w.connection, XCB_PROP_MODE_REPLACE, cover, XCB_ATOM_WM_NAME,
                                 XCB_ATOM_STRING, 8, std::uint32_t(latin1->size()), latin1->data());
}

void cover(Watch& w, TopLevel& top)
{
    if (!gLocked.load() || !top.ours || !getsCover(top.facts))
        return;
    if (!top.cover) {
        // Filled with the Space colour by the server itself, so nothing of the app shows
        // through before the cover is drawn, or where it cannot be drawn.
        top.cover = makeChild(w, top, 0, std::uint16_t(top.facts.width), std::uint16_t(top.facts.height),
                              kCoverEvents, true);
        if (!top.cover)
            return;
        w.coverHosts[top.cover] = top.window;
        nameCover(w, top.cover);
        w.x->xcb_map_window(w.connection, top.cover);
    }
    spread(w, top.cover, top);
    raise(w, top.cover);
    blank(w, top);
}

void uncover(Watch& w, TopLevel& top)
{
    unblank(w, top);
    if (!top.cover)
        return;
    w.coverHosts.erase(top.cover);
    w.x->xcb_destroy_window(w.connection, top.cover);
    top.cover = 0;
}

void paintCover(Watch& w, const TopLevel& top)
{
    LockCover::paint(w.connection, top.cover, visualType(w, top.visual), top.facts.width, top.facts.height);
    paintStandIn(w, top);
}

// Any client may unmap, move, restack, reparent or destroy another's window. While the
// copy is locked, a cover that another client took away goes back at once.
void coverAgain(Watch& w, TopLevel& top)
{
    cover(w, top);
    if (top.cover)
        paintCover(w, top);
}

// The cover no longer belongs to the top-level (destroyed, or taken elsewhere): it
// is forgotten, and gone too when it still exists somewhere.
void loseCover(Watch& w, TopLevel& top, bool destroyed)
{
    w.coverHosts.erase(top.cover);
    if (!destroyed)
        w.x->xcb_destroy_window(w.connection, top.cover);
    top.cover = 0;
    coverAgain(w, top);
}

bool isTopmostChild(Watch& w, xcb_window_t parent, xcb_window_t child)
{
    auto tree =
        own(w.x->xcb_query_tree_reply(w.connection, w.x->xcb_query_tree(w.connection, parent), nullptr));
    if (!tree)
        return false;
    const int count = w.x->xcb_query_tree_children_length(tree.get());
    // Children are listed from the bottom of the stack to the top.
    return count > 0 && w.x->xcb_query_tree_children(tree.get())[count - 1] == child;
}

void keepCoverInPlace(Watch& w, TopLevel& top, const xcb_configure_notify_event_t& configured)
{
    const bool spreadOut = configured.x == 0 && configured.y == 0 && configured.width == top.facts.width &&
                           configured.height == top.facts.height;
    if (!spreadOut)
        spread(w, top.cover, top);
    if (!spreadOut || !isTopmostChild(w, top.window, top.cover))
        raise(w, top.cover);
}

void examine(Watch& w, xcb_window_t window)
{
    if (w.coverHosts.count(window))
        return;
    auto& top = w.windows[window];
    const bool wasOurs = top.ours;
    top.window = window;
    readFacts(w, top);
    if (!top.ours) {
        if (!wasOurs)
            w.windows.erase(window);
        return;
    }
    if (!wasOurs) {
        const std::uint32_t events = kTopLevelEvents;
        w.x->xcb_change_window_attributes(w.connection, window, XCB_CW_EVENT_MASK, &events);
    }
    hideTitles(w, top);
    cover(w, top);
    claimIdentity(w, top);
    decorate(w, top);
    if (top.mapped && !w.launched) {
        w.launched = true;
        Lock::didFinishLaunching();
        ShimLoop::after(kSecondDecoration, [] {
            if (!gWatch)
                return;
            for (auto& entry : gWatch->windows)
                decorate(*gWatch, entry.second);
            gWatch->x->xcb_flush(gWatch->connection);
        });
    }
}

void readKeymap(Watch& w)
{
    const xcb_setup_t* setup = w.x->xcb_get_setup(w.connection);
    const std::uint8_t count = std::uint8_t(setup->max_keycode - setup->min_keycode + 1);
    auto reply = own(w.x->xcb_get_keyboard_mapping_reply(
        w.connection, w.x->xcb_get_keyboard_mapping(w.connection, setup->min_keycode, count), nullptr));
    if (!reply)
        return;
    const xcb_keysym_t* keysyms = w.x->xcb_get_keyboard_mapping_keysyms(reply.get());
    std::lock_guard lock(gKeymapMutex);
    gFirstKeycode = setup->min_keycode;
    gKeysymsPerCode = reply->keysyms_per_keycode;
    gKeysyms.assign(keysyms, keysyms + std::size_t(count) * reply->keysyms_per_keycode);
}

// Asked first: a request of an extension the server lacks would end the connection.
bool hasExtension(Watch& w, const std::string& name)
{
    auto reply = own(w.x->xcb_query_extension_reply(
        w.connection, w.x->xcb_query_extension(w.connection, std::uint16_t(name.size()), name.data()),
        nullptr));
    return reply && reply->present;
}

void readInputOpcode(Watch& w)
{
    const char name[] = "XInputExtension";
    auto reply = own(w.x->xcb_query_extension_reply(
        w.connection, w.x->xcb_query_extension(w.connection, sizeof name - 1, name), nullptr));
    if (reply && reply->present)
        gInputOpcode.store(reply->major_opcode);
}

void readActive(Watch& w)
{
    const auto active = cardinals(w, w.screen->root, w.atoms[NetActiveWindow], XCB_ATOM_WINDOW);
    bool ours = false;
    if (!active.empty()) {
        auto found = w.windows.find(active.front());
        ours = found != w.windows.end() && found->second.ours;
    }
    if (ours != w.active) {
        w.active = ours;
        Lock::activeChanged(ours);
    }
}

void scanClients(Watch& w)
{
    for (std::uint32_t window : cardinals(w, w.screen->root, w.atoms[NetClientList], XCB_ATOM_WINDOW))
        if (!w.windows.count(window) || !w.windows[window].ours)
            examine(w, window);
}

void scanRootChildren(Watch& w)
{
    auto tree = own(
        w.x->xcb_query_tree_reply(w.connection, w.x->xcb_query_tree(w.connection, w.screen->root), nullptr));
    if (!tree)
        return;
    const xcb_window_t* children = w.x->xcb_query_tree_children(tree.get());
    const int count = w.x->xcb_query_tree_children_length(tree.get());
    std::vector<xcb_window_t> windows(children, children + count);
    for (xcb_window_t window : windows) {
        w.x->xcb_change_window_attributes(w.connection, window, XCB_CW_EVENT_MASK, &kRootChildEvents);
        examine(w, window);
    }
}

TopLevel* ourWindow(Watch& w, xcb_window_t window)
{
    auto found = w.windows.find(window);
    return found != w.windows.end() && found->second.ours ? &found->second : nullptr;
}

// The top-level that `window` covers, when it is one of the covers.
TopLevel* coveredBy(Watch& w, xcb_window_t window)
{
    auto host = w.coverHosts.find(window);
    return host == w.coverHosts.end() ? nullptr : ourWindow(w, host->second);
}

void onProperty(Watch& w, const xcb_property_notify_event_t& event)
{
    if (event.window == w.screen->root) {
        if (event.atom == w.atoms[NetClientList])
            scanClients(w);
        else if (event.atom == w.atoms[NetActiveWindow])
            readActive(w);
        return;
    }
    TopLevel* top = ourWindow(w, event.window);
    if (!top) {
        if (event.atom == w.atoms[NetWmPid])
            examine(w, event.window);
        return;
    }
    if (isTitleAtom(w, event.atom)) {
        if (top->titlesHidden)
            hideTitle(w, *top, event.atom);
        else if (gTitlebar && top->mapped && getsLabel(top->facts) &&
                 (event.atom == w.atoms[NetWmName] || event.atom == XCB_ATOM_WM_NAME))
            tagTitle(w, *top);
    } else if (isIdentityAtom(w, event.atom)) {
        claimIdentity(w, *top);
    } else if (event.atom == w.atoms[NetWmWindowType] || event.atom == w.atoms[NetWmState] ||
               event.atom == XCB_ATOM_WM_TRANSIENT_FOR) {
        examine(w, event.window);
    }
}

void onEvent(Watch& w, xcb_generic_event_t* event)
{
    switch (event->response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
        const auto& created = *reinterpret_cast<xcb_create_notify_event_t*>(event);
        if (created.parent == w.screen->root) {
            w.x->xcb_change_window_attributes(w.connection, created.window, XCB_CW_EVENT_MASK,
                                              &kRootChildEvents);
            examine(w, created.window);
        } else if (TopLevel* top = ourWindow(w, created.parent)) {
            // The app added a child: keep the strip and the cover above it.
            if (created.window != top->strip && created.window != top->cover) {
                if (top->strip && !top->cover)
                    raise(w, top->strip);
                if (top->cover)
                    raise(w, top->cover);
            }
        }
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto& mapped = *reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (w.windows.count(mapped.window))
            examine(w, mapped.window);
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto& unmapped = *reinterpret_cast<xcb_unmap_notify_event_t*>(event);
        if (TopLevel* top = ourWindow(w, unmapped.window); top && unmapped.event == unmapped.window) {
            top->mapped = false;
        } else if (TopLevel* covered = coveredBy(w, unmapped.window); covered && gLocked.load()) {
            w.x->xcb_map_window(w.connection, covered->cover);
            raise(w, covered->cover);
        }
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto& reparented = *reinterpret_cast<xcb_reparent_notify_event_t*>(event);
        if (TopLevel* top = ourWindow(w, reparented.window); top && top->blanked) {
            // Framed by the window manager: the stand-in goes where the window now is.
            readPlace(w, *top);
            watchExposures(w, *top);
            paintStandIn(w, *top);
        } else if (TopLevel* covered = coveredBy(w, reparented.window);
                   covered && reparented.parent != covered->window)
            loseCover(w, *covered, false);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& configured = *reinterpret_cast<xcb_configure_notify_event_t*>(event);
        if (TopLevel* top = ourWindow(w, configured.window); top && configured.event == configured.window) {
            const bool sizeChanged =
                top->facts.width != configured.width || top->facts.height != configured.height;
            const auto x = std::int16_t(configured.x + configured.border_width);
            const auto y = std::int16_t(configured.y + configured.border_width);
            const bool moved = x != top->x || y != top->y;
            top->facts.width = configured.width;
            top->facts.height = configured.height;
            top->x = x;
            top->y = y;
            if (sizeChanged) {
                cover(w, *top);
                decorate(w, *top);
            }
            if (top->cover && (sizeChanged || moved))
                paintCover(w, *top);
        } else if (TopLevel* parent = ourWindow(w, configured.event);
                   parent && configured.window == parent->cover) {
            keepCoverInPlace(w, *parent, configured);
        } else if (parent && configured.window != parent->strip) {
            if (parent->strip && !parent->cover)
                raise(w, parent->strip);
            if (parent->cover)
                raise(w, parent->cover);
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& destroyed = *reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        if (destroyed.event == destroyed.window || destroyed.event == w.screen->root) {
            auto found = w.windows.find(destroyed.window);
            if (found != w.windows.end()) {
                unwatchExposures(w, found->second);
                w.coverHosts.erase(found->second.cover);
                if (found->second.colormap)
                    w.x->xcb_free_colormap(w.connection, found->second.colormap);
                w.windows.erase(found);
            }
        } else if (TopLevel* covered = coveredBy(w, destroyed.window)) {
            loseCover(w, *covered, true);
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY:
        onProperty(w, *reinterpret_cast<xcb_property_notify_event_t*>(event));
        break;
    case XCB_EXPOSE: {
        const auto& exposed = *reinterpret_cast<xcb_expose_event_t*>(event);
        if (exposed.count != 0)
            break;
        auto host = w.coverHosts.find(exposed.window);
        if (host != w.coverHosts.end()) {
            if (TopLevel* top = ourWindow(w, host->second))
                paintCover(w, *top);
            break;
        }
        for (auto& [window, top] : w.windows)
            if (top.exposed.count(exposed.window))
                paintStandIn(w, top);
        break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY: {
        // The three share the layout of their fields.
        const auto& pointer = *reinterpret_cast<xcb_button_press_event_t*>(event);
        auto host = w.coverHosts.find(pointer.event);
        if (host == w.coverHosts.end())
            break;
        TopLevel* top = ourWindow(w, host->second);
        if (!top)
            break;
        const int type = event->response_type & 0x7f;
        if (type != XCB_MOTION_NOTIFY && pointer.detail != 1)
            break; // only the primary button acts on the cover
        const auto kind = type == XCB_BUTTON_PRESS     ? LockCover::Pointer::Press
                          : type == XCB_BUTTON_RELEASE ? LockCover::Pointer::Release
                                                       : LockCover::Pointer::Motion;
        LockCover::pointer(kind, pointer.event_x, pointer.event_y, top->facts.width, top->facts.height);
        break;
    }
    case XCB_MAPPING_NOTIFY:
        readKeymap(w);
        break;
    default:
        break;
    }
}

void attach(Watch& w);

// The server ended the library's connection: another client killed it, or the server
// went away. Every strip and cover went with it. A locked copy ends (see
// Lock::coverLost); an open one connects again, so that a later lock can cover it.
void connectionLost()
{
    std::unique_ptr<Watch> lost(gWatch);
    gWatch = nullptr;
    ShimLoop::unwatch(lost->x->xcb_get_file_descriptor(lost->connection));
    LockCover::forgetConnection(lost->connection, lost->screen->root,
                                visualType(*lost, lost->screen->root_visual));
    lost->x->xcb_disconnect(lost->connection);
    Lock::coverLost();
    if (connect()) {
        gWatch->launched = lost->launched;
        attach(*gWatch);
    }
}

void readEvents()
{
    if (!gWatch)
        return;
    Watch& w = *gWatch;
    while (xcb_generic_event_t* event = w.x->xcb_poll_for_event(w.connection)) {
        try {
            onEvent(w, event);
        } catch (...) {
        }
        std::free(event);
    }
    if (w.x->xcb_connection_has_error(w.connection)) {
        connectionLost();
        return;
    }
    w.x->xcb_flush(w.connection);
}

void attach(Watch& w)
{
    const XcbCalls* x = w.x;
    for (std::size_t i = 0; i < AtomCount; ++i)
        w.atoms[i] = intern(w, kAtomNames[i]);
    for (const char* type : kTypeNames)
        w.typeAtoms[intern(w, (std::string("_NET_WM_WINDOW_TYPE_") + type).c_str())] = windowTypeNamed(type);
    if (x->hasShape) {
        auto version = own(x->xcb_shape_query_version_reply(
            w.connection, x->xcb_shape_query_version(w.connection), nullptr));
        w.hasShape = version != nullptr;
    }
    if (x->hasComposite && hasExtension(w, "Composite")) {
        auto version = own(x->xcb_composite_query_version_reply(
            w.connection, x->xcb_composite_query_version(w.connection, 0, 4), nullptr));
        w.hasComposite = version != nullptr;
    }
    readKeymap(w);
    readInputOpcode(w);
    x->xcb_change_window_attributes(w.connection, w.screen->root, XCB_CW_EVENT_MASK, &kRootEvents);
    scanRootChildren(w);
    scanClients(w);
    readActive(w);
    x->xcb_flush(w.connection);
    ShimLoop::watch(x->xcb_get_file_descriptor(w.connection), readEvents);
}

} // namespace

bool connect()
{
    const XcbCalls* x = xcbCalls();
    if (!x || !getenv("DISPLAY"))
        return false;
    int screenNumber = 0;
    xcb_connection_t* connection = x->xcb_connect(nullptr, &screenNumber);
    if (!connection || x->xcb_connection_has_error(connection)) {
        if (connection)
            x->xcb_disconnect(connection);
        return false;
    }
    auto* w = new Watch;
    w->x = x;
    w->connection = connection;
    auto screens = x->xcb_setup_roots_iterator(x->xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        x->xcb_screen_next(&screens);
    w->screen = screens.data;
    gWatch = w;
    return true;
}

void begin()
{
    if (!gWatch)
        return;
    attach(*gWatch);
    // Round trips made outside readEvents (drawing, covering) may have queued events.
    ShimLoop::addIdle(readEvents);
    // Events that arrived while the windows were scanned.
    readEvents();
}

bool coverAll()
{
    if (!gWatch || gWatch->x->xcb_connection_has_error(gWatch->connection))
        return false;
    for (auto& [window, top] : gWatch->windows) {
        hideTitles(*gWatch, top);
        cover(*gWatch, top);
        if (top.cover)
            paintCover(*gWatch, top);
    }
    gWatch->x->xcb_flush(gWatch->connection);
    return true;
}

void removeCovers()
{
    if (!gWatch)
        return;
    for (auto& [window, top] : gWatch->windows) {
        uncover(*gWatch, top);
        restoreTitles(*gWatch, top);
        decorate(*gWatch, top);
    }
    gWatch->x->xcb_flush(gWatch->connection);
}

void redrawCovers()
{
    if (!gWatch)
        return;
    for (auto& [window, top] : gWatch->windows)
        if (top.cover)
            paintCover(*gWatch, top);
    gWatch->x->xcb_flush(gWatch->connection);
}

bool appIsActive()
{
    return gWatch && gWatch->active;
}

std::uint32_t keysymOf(std::uint8_t keycode, int column)
{
    std::lock_guard lock(gKeymapMutex);
    if (keycode < gFirstKeycode || column >= gKeysymsPerCode)
        return 0;
    const std::size_t index = std::size_t(keycode - gFirstKeycode) * gKeysymsPerCode + column;
    return index < gKeysyms.size() ? gKeysyms[index] : 0;
}

std::uint8_t inputExtensionOpcode()
{
    return gInputOpcode.load();
}

} // namespace ovl::shim::WindowWatch
