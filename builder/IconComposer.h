#pragma once

#include "builder/SystemTools.h"
#include "IconStyle.h"

#include <filesystem>
#include <map>
#include <optional>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <stdexcept>

class QPainter;

namespace ovl {

struct Space;

// Paints the Dock icon of a Space: the original app's icon, shrunk inside a
// two-colour ring when asked, with a badge in the Space colour showing a letter or
// an emoji. Drawing happens on a 1024-unit design square, scaled to the pixel size.
namespace IconComposer {

class IconError : public std::runtime_error {
public:
    enum class Kind { cannotDraw, cannotWrite };
    explicit IconError(Kind kind);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The original app's icon at `pixelSize` pixels square; nothing when it cannot be made.
std::optional<QImage> sourceIcon(const std::filesystem::path& appBundle, int pixelSize = 1024);

// The Space colour of a style: its hexadecimal digits, else the default red.
QColor spaceColor(const QString& colorHex);

// The icon at `pixelSize` pixels square; nothing when no image can be made.
std::optional<QImage> render(const QImage& source, const IconStyle& style, int pixelSize);

// The style of a Space's icon: its colour, ring, and badge (the first character of
// its name in upper case, "?" for a blank name, its emoji, or none).
IconStyle style(const Space& space);
// A Dock icon file drawn ahead of its writing (a build draws it while the app is
// being copied): each size rendered once, and, where no icon tool will be asked,
// the container's bytes already put together from them.
struct PreparedIcns {
    std::map<int, QImage> images; // by pixel size
    QByteArray container;
};
// Throws IconError: cannotDraw when a size cannot be rendered, cannotWrite when an
// image cannot be encoded.
PreparedIcns prepareIcns(const QImage& source, const IconStyle& style,
                         const SystemTools& tools = SystemTools::standard());
// Writes OmbrivelIcon.icns-style files holding every size from 16 to 1024 pixels:
// through iconutil when the system has it (from PNG files in a temporary folder),
// else straight from the prepared images, with no temporary files.
// Throws IconError, or platform::FileError when the temporary folder cannot be made.
void writeIcns(const PreparedIcns& icon, const std::filesystem::path& destination,
               const SystemTools& tools = SystemTools::standard());
void writeIcns(const QImage& source, const IconStyle& style, const std::filesystem::path& destination,
               const SystemTools& tools = SystemTools::standard());

// The pixel size a preview of `points` is rendered at: one of five sizes from 64 to 1024.
int previewPixels(double points);
// A cached rendering for the views (main thread only) at twice the points asked for,
// rounded up to one of five sizes; falls back to the plain icon of appIcon.
QImage preview(const std::filesystem::path& appBundle, const IconStyle& style, double points);

bool isEmoji(const QString& text);
bool hasTransparentMargins(const QImage& image);
// Draws the badge on a painter already set up for the design square (y down).
void drawBadge(QPainter& painter, const QString& text, const QColor& color);

} // namespace IconComposer
} // namespace ovl
