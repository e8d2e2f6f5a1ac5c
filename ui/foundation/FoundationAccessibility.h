#pragma once

namespace ovl {

// Tells assistive technology what some shared views are: a caption or a page's
// header is a heading (the header's texts are read with it, not apart);
// an image or mark that sits beside a text naming the same thing (an icon, a tile,
// the running dot) is left out. Views call it when made; it installs once.
void installFoundationAccessibility();

} // namespace ovl
