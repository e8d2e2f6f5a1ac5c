#pragma once

namespace ovl {

// Tells assistive technology what some shared views are: a caption is a heading;
// an image or mark that sits beside a text naming the same thing (an icon, a tile,
// the running dot) is left out. Views call it when made; it installs once.
void installFoundationAccessibility();

} // namespace ovl
