// An X program standing in for a copied app's windows: it opens the windows named on
// its command line and reports the keys and clicks it receives, so tests can see what
// the runtime library lets through. It reads its events with xcb_wait_for_event, as
// toolkits on libxcb do.
//
//   ovl_probe_xcb KIND:WIDTHxHEIGHT[:TITLE] ...
//   KIND: normal, panes (a normal window drawn by a child window of its own, as many
//         toolkits' are), dialog (of the first window), alone (a dialog of no other
//         window, as setup wizards are), utility, sheet (modal dialog of the first window),
//         menu, tooltip (override-redirect helpers)
//
// Every window carries what toolkits set: a class ("probe", "Probe"), an icon of one
// black pixel, and the application ids GTK and KDE programs give.
//
// Prints "window KIND 0xID" for each window once all are mapped, then "key CODE" and
// "button WINDOW X Y" as events arrive. With no window named it is a program that only
// talks to the server: it makes one round trip, reads the events there are, prints
// "ready" and waits for events that never come.

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// One window the command line asks for: KIND:WIDTHxHEIGHT[:TITLE].
struct WindowRequest {
    std::string kind;
    int width = 400;
    int height = 300;
    std::string title;
};

WindowRequest parseWindowRequest(const std::string& text)
{
    WindowRequest request;
    const auto first = text.find(':');
    request.kind = text.substr(0, first);
    if (first == std::string::npos)
        return request;
    const auto second = text.find(':', first + 1);
    const std::string size =
        text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    std::sscanf(size.c_str(), "%dx%d", &request.width, &request.height);
    if (second != std::string::npos)
        request.title = text.substr(second + 1);
    return request;
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::printf("error: no display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t pid = atom(c, "_NET_WM_PID");
    const xcb_atom_t name = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t modal = atom(c, "_NET_WM_STATE_MODAL");

    std::vector<std::pair<std::string, xcb_window_t>> windows;
    int x = 20, y = 40, rowHeight = 0;
    for (int i = 1; i < argc; ++i) {
        const WindowRequest request = parseWindowRequest(argv[i]);
        // Side by side, in rows that fit the screen.
        if (x > 20 && x + request.width > screen->width_in_pixels - 20) {
            x = 20;
            y += rowHeight + 60;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, request.height);
        const bool helper = request.kind == "menu" || request.kind == "tooltip";
        const xcb_window_t window = xcb_generate_id(c);
        const uint32_t values[] = {screen->white_pixel, helper ? 1u : 0u,
                                   XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                       XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(x), int16_t(y),
                          uint16_t(request.width), uint16_t(request.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        x += request.width + 20;
        const uint32_t self = uint32_t(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, pid, XCB_ATOM_CARDINAL, 32, 1, &self);
        if (!request.title.empty()) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, name, utf8, 8,
                                uint32_t(request.title.size()), request.title.data());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                uint32_t(request.title.size()), request.title.data());
        }
        std::string typeName = "_NET_WM_WINDOW_TYPE_NORMAL";
        if (request.kind == "dialog" || request.kind == "alone" || request.kind == "sheet")
            typeName = "_NET_WM_WINDOW_TYPE_DIALOG";
        else if (request.kind == "utility")
            typeName = "_NET_WM_WINDOW_TYPE_UTILITY";
        else if (request.kind == "menu")
            typeName = "_NET_WM_WINDOW_TYPE_POPUP_MENU";
        else if (request.kind == "tooltip")
            typeName = "_NET_WM_WINDOW_TYPE_TOOLTIP";
        const xcb_atom_t typeAtom = atom(c, typeName.c_str());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &typeAtom);
        if ((request.kind == "dialog" || request.kind == "sheet") && !windows.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                                32, 1, &windows.front().second);
        if (request.kind == "sheet" && !windows.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, 1, &modal);
        static constexpr char wmClass[] = "probe\0Probe";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        const uint32_t icon[] = {1, 1, 0xff000000};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                            3, icon);
        for (const char* idProperty : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
            static constexpr char id[] = "com.example.Probe";
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, idProperty), utf8, 8, sizeof id - 1,
                                id);
        }
        if (request.kind == "panes") {
            const xcb_window_t pane = xcb_generate_id(c);
            const uint32_t white[] = {screen->white_pixel};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, pane, window, 0, 0, uint16_t(request.width),
                              uint16_t(request.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                              XCB_CW_BACK_PIXEL, white);
            xcb_map_window(c, pane);
        }
        xcb_map_window(c, window);
        windows.emplace_back(request.kind, window);
    }
    xcb_flush(c);
    for (const auto& [kind, window] : windows)
        std::printf("window %s 0x%x\n", kind.c_str(), window);
    if (windows.empty()) {
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            std::free(event);
        std::printf("ready\n");
    }

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            std::printf("key %u state %u\n", key->detail, key->state);
            break;
        }
        case XCB_BUTTON_PRESS: {
            auto* button = reinterpret_cast<xcb_button_press_event_t*>(event);
            std::printf("button 0x%x %d %d\n", button->event, button->event_x, button->event_y);
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    return 0;
}
