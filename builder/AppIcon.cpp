#include "builder/AppIcon.h"

#include "platform/WorkspaceIcon.h"

#include <map>

namespace ovl {
namespace {

// Lists show icons small; Retina-style double density needs no more than this.
constexpr int kListIconPixels = 256;

std::map<std::string, QImage>& cache()
{
    static std::map<std::string, QImage> icons;
    return icons;
}

} // namespace

QImage appIcon(const std::string& path)
{
    auto& icons = cache();
    if (const auto found = icons.find(path); found != icons.end())
        return found->second;
    QImage image = platform::workspaceIcon(path, kListIconPixels);
    icons.emplace(path, image);
    return image;
}

void forgetAppIcon(const std::string& path)
{
    cache().erase(path);
}

} // namespace ovl
