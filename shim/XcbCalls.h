#pragma once

// The libxcb functions the library calls on its own connection, found at run time.
// The library exports xcb_wait_for_event and its siblings itself (to keep keys and
// clicks from a locked app), so its own calls must never go through those names:
// every call here goes to libxcb's own definitions, reached through dlopen.

#include <xcb/composite.h>
#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace ovl::shim {

// One function a line; the formatter would fold these lists into a staircase.
// clang-format off
#define OVL_XCB_FUNCTIONS(X)              \
    X(xcb_connect)                        \
    X(xcb_disconnect)                     \
    X(xcb_connection_has_error)           \
    X(xcb_get_setup)                      \
    X(xcb_screen_next)                    \
    X(xcb_setup_roots_iterator)           \
    X(xcb_screen_allowed_depths_iterator) \
    X(xcb_depth_next)                     \
    X(xcb_depth_visuals_iterator)         \
    X(xcb_visualtype_next)                \
    X(xcb_get_file_descriptor)            \
    X(xcb_flush)                          \
    X(xcb_generate_id)                    \
    X(xcb_poll_for_event)                 \
    X(xcb_intern_atom)                    \
    X(xcb_intern_atom_reply)              \
    X(xcb_get_property)                   \
    X(xcb_get_property_reply)             \
    X(xcb_get_property_value)             \
    X(xcb_get_property_value_length)      \
    X(xcb_change_property)                \
    X(xcb_change_window_attributes)       \
    X(xcb_create_window)                  \
    X(xcb_destroy_window)                 \
    X(xcb_map_window)                     \
    X(xcb_configure_window)               \
    X(xcb_clear_area)                     \
    X(xcb_create_colormap)                \
    X(xcb_free_colormap)                  \
    X(xcb_get_geometry)                   \
    X(xcb_get_geometry_reply)             \
    X(xcb_get_window_attributes)          \
    X(xcb_get_window_attributes_reply)    \
    X(xcb_query_tree)                     \
    X(xcb_query_tree_reply)               \
    X(xcb_query_tree_children)            \
    X(xcb_query_tree_children_length)     \
    X(xcb_get_keyboard_mapping)           \
    X(xcb_get_keyboard_mapping_reply)     \
    X(xcb_get_keyboard_mapping_keysyms)   \
    X(xcb_query_extension)                \
    X(xcb_query_extension_reply)          \
    X(xcb_request_check)                  \
    X(xcb_create_pixmap)                  \
    X(xcb_free_pixmap)                    \
    X(xcb_create_gc)                      \
    X(xcb_free_gc)                        \
    X(xcb_copy_area)

#define OVL_XCB_SHAPE_FUNCTIONS(X)   \
    X(xcb_shape_rectangles)          \
    X(xcb_shape_query_version)       \
    X(xcb_shape_query_version_reply)

#define OVL_XCB_RES_FUNCTIONS(X)                \
    X(xcb_res_query_client_ids)                 \
    X(xcb_res_query_client_ids_reply)           \
    X(xcb_res_query_client_ids_ids_iterator)    \
    X(xcb_res_client_id_value_next)             \
    X(xcb_res_client_id_value_value)            \
    X(xcb_res_client_id_value_value_length)

#define OVL_XCB_COMPOSITE_FUNCTIONS(X)          \
    X(xcb_composite_query_version)              \
    X(xcb_composite_query_version_reply)        \
    X(xcb_composite_redirect_window_checked)    \
    X(xcb_composite_unredirect_window)
// clang-format on

struct XcbCalls {
#define OVL_XCB_MEMBER(name) decltype(&::name) name = nullptr;
    OVL_XCB_FUNCTIONS(OVL_XCB_MEMBER)
    OVL_XCB_SHAPE_FUNCTIONS(OVL_XCB_MEMBER)
    OVL_XCB_RES_FUNCTIONS(OVL_XCB_MEMBER)
    OVL_XCB_COMPOSITE_FUNCTIONS(OVL_XCB_MEMBER)
#undef OVL_XCB_MEMBER
    bool hasShape = false;     // input regions, which let clicks pass through the strip
    bool hasRes = false;       // the server's answer to which process made a window
    bool hasComposite = false; // windows kept off the screen while the copy is locked
};

// libxcb's functions, or nothing when libxcb cannot be opened. Found once.
const XcbCalls* xcbCalls();

} // namespace ovl::shim
