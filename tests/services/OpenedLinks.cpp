#include "OpenedLinks.h"

#include <QDesktopServices>

namespace ovl::test {

namespace {
constexpr const char* schemes[] = {"https", "http", "file", "mailto"};
}

OpenedLinks::OpenedLinks()
{
    for (const char* scheme : schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

OpenedLinks::~OpenedLinks()
{
    for (const char* scheme : schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

} // namespace ovl::test
