/*
 * Routes four URL schemes from QDesktopServices to open() while the object lives, and removes
 * those handlers in the destructor.
 */
#include "OpenedLinks.h"

#include <QDesktopServices>

namespace ovl::test {

namespace {
constexpr const char* kSchemes[] = {"https", "http", "file", "mailto"};
}

OpenedLinks::OpenedLinks()
{
    // The slot is looked up by name at run time.
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

OpenedLinks::~OpenedLinks()
{
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

} // namespace ovl::test
