// Another X client fighting a locked copy's cover, and a camera on the screen: for the
// given time it takes the cover inside the window away again and again (unmaps it,
// moves it off, lowers it under the app's own windows, reparents it to the root, in
// turn), and after every attack reads what the screen shows where the window is.
//
//   ovl_cover_fight WINDOW SECONDS
//
// Prints "attacks unmap N", "attacks move N", "attacks lower N", "attacks reparent N",
// "samples N", "content N" (samples in which more than a tenth of the window's pixels show
// the app's white) and "worst SHARE".

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Reply> struct Owned {
    Reply* reply;
    ~Owned() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    Owned<xcb_intern_atom_reply_t> reply{
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The cover: the child of the window that the runtime library names "… is locked".
xcb_window_t findCover(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t utf8)
{
    Owned<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr)};
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    for (int i = 0; i < xcb_query_tree_children_length(tree.reply); ++i) {
        Owned<xcb_get_property_reply_t> title{
            xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], name, utf8, 0, 256), nullptr)};
        if (title && endsWith(std::string(static_cast<const char*>(xcb_get_property_value(title.reply)),
                                          std::size_t(xcb_get_property_value_length(title.reply))),
                              " is locked"))
            return children[i];
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ovl_cover_fight WINDOW SECONDS\n");
        return 2;
    }
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const auto seconds = std::chrono::duration<double>(std::strtod(argv[2], nullptr));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t name = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");

    Owned<xcb_get_geometry_reply_t> size{xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr)};
    Owned<xcb_translate_coordinates_reply_t> place{
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr)};
    if (!size || !place)
        return 2;

    constexpr std::array<const char*, 4> kKinds = {"unmap", "move", "lower", "reparent"};
    std::array<int, kKinds.size()> attacks{};
    int samples = 0, content = 0;
    double worst = 0;
    const auto end = std::chrono::steady_clock::now() + seconds;
    // Each kind in turn; a turn waits for the library to put a cover back.
    for (std::size_t kind = 0; std::chrono::steady_clock::now() < end;) {
        if (const xcb_window_t cover = findCover(c, window, name, utf8)) {
            xcb_void_cookie_t done;
            if (kind == 0) {
                done = xcb_unmap_window_checked(c, cover);
            } else if (kind == 1) {
                const uint32_t away[] = {2000, 2000};
                done =
                    xcb_configure_window_checked(c, cover, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, away);
            } else if (kind == 2) {
                const uint32_t below = XCB_STACK_MODE_BELOW;
                done = xcb_configure_window_checked(c, cover, XCB_CONFIG_WINDOW_STACK_MODE, &below);
            } else {
                done = xcb_reparent_window_checked(c, cover, root, 0, 0);
            }
            if (xcb_generic_error_t* error = xcb_request_check(c, done))
                std::free(error);
            else
                ++attacks[kind];
            kind = (kind + 1) % kKinds.size();
        }
        Owned<xcb_get_image_reply_t> image{
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, place->dst_x, place->dst_y,
                                              size->width, size->height, ~0u),
                                nullptr)};
        if (!image || image->depth != 24)
            continue;
        const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.reply));
        const int count = xcb_get_image_data_length(image.reply) / 4;
        int white = 0;
        for (int i = 0; i < count; ++i)
            white += (pixels[i] & 0xffffff) == 0xffffff;
        const double share = count ? double(white) / count : 0;
        ++samples;
        content += share > 0.1;
        worst = share > worst ? share : worst;
    }
    for (std::size_t kind = 0; kind < kKinds.size(); ++kind)
        std::printf("attacks %s %d\n", kKinds[kind], attacks[kind]);
    std::printf("samples %d\ncontent %d\nworst %.3f\n", samples, content, worst);
    return 0;
}
