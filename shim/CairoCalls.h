/*
 * One macro lists the cairo functions in use, and the macro passed to it is expanded once for each
 * of them. CairoCalls uses the list to declare a pointer per function, and cairoCalls() uses it
 * again to look each one up, so the struct and the search cannot drift apart. Cairo's headers
 * serve only for types: the operand of decltype is never evaluated, so naming a function there
 * creates no link-time need for cairo.
 */
#pragma once

// The cairo functions the lock cover draws with, found at run time; nothing when
// cairo (with its XCB surfaces) is not installed.

#include <cairo/cairo-xcb.h>
#include <cairo/cairo.h>

namespace ovl::shim {

// X is a macro that takes one function name. To call another cairo function, add a line here and
// nothing else. The name must be declared by one of the two headers above, because decltype needs
// the declaration, and must exist in the installed library, because one name that is not found
// makes cairoCalls() return null for the whole table.
#define OVL_CAIRO_FUNCTIONS(X)                                                                               \
    X(cairo_xcb_surface_create)                                                                              \
    X(cairo_surface_destroy)                                                                                 \
    X(cairo_surface_flush)                                                                                   \
    X(cairo_surface_get_device)                                                                              \
    X(cairo_device_finish)                                                                                   \
    X(cairo_create)                                                                                          \
    X(cairo_destroy)                                                                                         \
    X(cairo_push_group)                                                                                      \
    X(cairo_pop_group_to_source)                                                                             \
    X(cairo_paint)                                                                                           \
    X(cairo_set_source_rgba)                                                                                 \
    X(cairo_set_source)                                                                                      \
    X(cairo_pattern_create_linear)                                                                           \
    X(cairo_pattern_add_color_stop_rgba)                                                                     \
    X(cairo_pattern_destroy)                                                                                 \
    X(cairo_rectangle)                                                                                       \
    X(cairo_arc)                                                                                             \
    X(cairo_new_path)                                                                                        \
    X(cairo_new_sub_path)                                                                                    \
    X(cairo_close_path)                                                                                      \
    X(cairo_move_to)                                                                                         \
    X(cairo_line_to)                                                                                         \
    X(cairo_fill)                                                                                            \
    X(cairo_fill_preserve)                                                                                   \
    X(cairo_stroke)                                                                                          \
    X(cairo_set_line_width)                                                                                  \
    X(cairo_set_line_cap)                                                                                    \
    X(cairo_set_line_join)                                                                                   \
    X(cairo_select_font_face)                                                                                \
    X(cairo_set_font_size)                                                                                   \
    X(cairo_text_extents)                                                                                    \
    X(cairo_font_extents)                                                                                    \
    X(cairo_show_text)                                                                                       \
    X(cairo_surface_status)                                                                                  \
    X(cairo_image_surface_create_from_png_stream)                                                            \
    X(cairo_image_surface_get_width)                                                                         \
    X(cairo_image_surface_get_height)                                                                        \
    X(cairo_image_surface_get_stride)                                                                        \
    X(cairo_image_surface_get_format)                                                                        \
    X(cairo_image_surface_get_data)

// A table handed out by cairoCalls() has no null member, so callers test the table pointer once
// and not each function. The null defaults are only there until the search has filled them in.
struct CairoCalls {
// For cairo_paint this gives `decltype(&::cairo_paint) cairo_paint = nullptr;`. The leading `::`
// names the global function and not the member of the same name being declared, and the member
// gets the exact signature, so calls are type-checked.
#define OVL_CAIRO_MEMBER(name) decltype(&::name) name = nullptr;
    OVL_CAIRO_FUNCTIONS(OVL_CAIRO_MEMBER)
#undef OVL_CAIRO_MEMBER
};

// The first call does the search and later ones return the same pointer, so a cairo installed
// meanwhile is not noticed until the process restarts. The table is shared and lives as long as
// the process; callers must not delete it.
const CairoCalls* cairoCalls();

} // namespace ovl::shim
