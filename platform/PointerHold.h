#pragma once

class QWindow;

namespace ovl::platform {

// Holds the pointer for one of Ombrivel's windows, as a pop-up holds it but without
// the keyboard: clicks on Ombrivel's own windows go where they go, a click anywhere
// else on the screen is reported to `window`, with its place outside the window. On
// X11 (Xwayland included); elsewhere nothing is held. Let go by releasePointer, or
// when the window is hidden.
bool holdPointer(QWindow* window);
void releasePointer();

} // namespace ovl::platform
