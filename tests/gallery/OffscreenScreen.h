#pragma once

#include <QSize>
#include <QTemporaryDir>

namespace ovl::gallery {

// Qt's off-screen platform has a single 800×600 screen by default, into which dialogs
// would be pushed: one screen the size of the main window keeps them where they stand
// over it. Made before the application, when the off-screen platform is asked for;
// the file it writes must outlive the application's start only.
class OffscreenScreen {
public:
    explicit OffscreenScreen(QSize size);

private:
    QTemporaryDir m_folder;
};

} // namespace ovl::gallery
