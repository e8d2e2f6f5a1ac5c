/*
 * Draws an app's icon in the look of a Space, either at one size for lists or as an ICNS file of
 * several sizes. style() turns a Space into colour, ring and badge text, and render() paints the
 * source icon, the ring and then the badge in a square of 1024 units scaled to the wanted pixels.
 * For a file, prepareIcns() runs render() for each size and writeIcns() stores the result, through
 * iconutil when it is available and otherwise as a container put together here. Both steps need
 * the same answer about iconutil, since it decides which sizes are drawn. preview() keeps its
 * renderings in a cache, the one state here that outlives a call.
 */
#include "IconComposer.h"

#include "builder/AppIcon.h"
#include "model/Space.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/WorkspaceIcon.h"

#include <cmath>
#include <future>
#include <map>
#include <optional>
#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QUuid>
#include <unicode/uchar.h>
#include <unordered_map>
#include <vector>

namespace ovl {

// An absent badge text and an empty one are told apart, because has_value() is mixed in beside the
// text itself.
size_t qHash(const IconStyle& style, size_t seed)
{
    return ::qHashMulti(seed, style.colorHex, style.badgeText.has_value(),
                        style.badgeText.value_or(QString()), style.showsRing);
}

namespace IconComposer {

namespace fs = std::filesystem;

namespace {

// Side of the design square. Positions, pen widths, font sizes and blur radii in the drawing code
// are in these units, and render() scales the painter so that they fit the pixel size.
constexpr qreal kDesign = 1024.0;
constexpr QRgb kDefaultColor = 0xE5484D;

// The design square has its origin at the bottom left with y growing upwards;
// QPainter's grows downwards. Rectangles are given here in design terms and
// flipped once.
QRectF designRect(qreal x, qreal y, qreal width, qreal height)
{
    // For the badge disc, y 18 and height 400 give a top edge of 1024 - 18 - 400 = 606 in
    // QPainter's terms.
    return QRectF(x, kDesign - y - height, width, height);
}

// Blurs the alpha channel of a premultiplied image: three box passes in each
// direction come close to a Gaussian of the given radius.
void blurAlpha(QImage& image, int radius)
{
    // A radius that rounds to 0 at small pixel sizes leaves the shadow sharp instead of forcing
    // the smallest box on it.
    if (radius < 1)
        return;
    // The box reaches this many pixels to each side. Radius 26 gives lround(15.29) = 15, so each
    // pass averages 31 pixels.
    const int box = std::max(1, static_cast<int>(std::lround(radius / 1.7)));
    // Three passes of the box spread what is drawn by three boxes at most: only that
    // part of the layer is blurred, with the same result as the whole (its border stays
    // clear throughout, as the layer around it does).
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Nothing was drawn, so left and top still hold their starting values and would give no valid
    // area.
    if (right < 0)
        return;
    // Three passes carry alpha at most 3 * box pixels outwards. The extra pixel keeps the border
    // of the area clear, so that repeating the border value in the passes below adds nothing.
    // Where the area is cut off at the image's edge, the edge pixel is repeated instead.
    const int margin = 3 * box + 1;
    const QRect area =
        QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-margin, -margin, margin, margin) &
        image.rect();
    const int w = area.width(), h = area.height();
    std::vector<int> alpha(static_cast<size_t>(w) * h), scratch(alpha.size());
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(area.top() + y)) + area.left();
        for (int x = 0; x < w; ++x)
            alpha[static_cast<size_t>(y) * w + x] = qAlpha(line[x]);
    }
    // Averages along rows or columns with a running sum, so the cost per pixel does not grow with
    // the box. `from` and `to` must be different buffers: the sum still reads old values behind
    // the position being written.
    auto pass = [&](std::vector<int>& from, std::vector<int>& to, bool horizontal) {
        const int lines = horizontal ? h : w, length = horizontal ? w : h;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> int& {
                return horizontal ? from[static_cast<size_t>(l) * w + i]
                                  : from[static_cast<size_t>(i) * w + l];
            };
            int sum = 0;
            // Fills the window around pixel 0. Indexes outside the line are clamped, so the first
            // and last pixels stand in for what lies beyond them.
            for (int i = -box; i <= box; ++i)
                sum += at(std::clamp(i, 0, length - 1));
            for (int i = 0; i < length; ++i) {
                (horizontal ? to[static_cast<size_t>(l) * w + i] : to[static_cast<size_t>(i) * w + l]) =
                    sum / (2 * box + 1);
                // Moves the window one pixel on: the value entering on the right is added and the
                // one leaving on the left is taken off, with the same clamping as the first sum.
                sum += at(std::min(i + box + 1, length - 1)) - at(std::max(i - box, 0));
            }
        }
    };
    // Each round ends with the result back in `alpha`, which is what the loop after it reads.
    for (int round = 0; round < 3; ++round) {
        pass(alpha, scratch, true);
        pass(scratch, alpha, false);
    }
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(area.top() + y)) + area.left();
        for (int x = 0; x < w; ++x) {
            const int a = alpha[static_cast<size_t>(y) * w + x];
            const QRgb c = line[x];
            // Premultiplied: scale the colour with the new alpha.
            const int old = std::max(1, qAlpha(c));
            // A pixel that was clear has colour 0 and stays black here, whatever colour the shadow
            // has. That fits the callers, whose shadows are black with varying alpha.
            line[x] = qRgba(qRed(c) * a / old, qGreen(c) * a / old, qBlue(c) * a / old, a);
        }
    }
}

// Draws what `draw` paints with a drop shadow under it: a copy offset in design
// units, filled with the shadow colour and blurred.
template <class Draw>
void drawWithShadow(QPainter& painter, QPointF offset, qreal blur, QColor shadow, Draw draw)
{
    // With a shadow, `draw` runs twice, first on the layer and then on the real painter, so it
    // must set its own pen, brush and font and must not change anything outside. A shadow colour
    // of alpha 0 skips the layer altogether.
    if (shadow.alpha() > 0) {
        const QTransform transform = painter.worldTransform();
        const QRect device =
            painter.device() ? QRect(0, 0, painter.device()->width(), painter.device()->height()) : QRect();
        QImage layer(device.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter lp(&layer);
            lp.setRenderHints(painter.renderHints());
            lp.setWorldTransform(transform);
            // Applied after the painter's transform, so the offset is in design units; a positive
            // y moves the shadow down.
            lp.translate(offset);
            draw(lp);
            // SourceIn keeps the alpha of what was drawn and replaces its colour with the
            // shadow's. The transform is reset so that the fill covers the layer in device pixels.
            lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            lp.resetTransform();
            lp.fillRect(layer.rect(), shadow);
        }
        // m11() is the horizontal scale, which turns the design radius into pixels: 26 at 256
        // pixels becomes 26 * 0.25 = 6.5, rounded to 7. This relies on a transform with equal
        // scales and no rotation.
        blurAlpha(layer, static_cast<int>(std::lround(blur * transform.m11())));
        painter.save();
        // The layer is already in device pixels; with the transform left in place it would be
        // scaled a second time.
        painter.resetTransform();
        painter.drawImage(0, 0, layer);
        painter.restore();
    }
    draw(painter);
}

QColor blendTowardsWhite(const QColor& color, qreal fraction)
{
    // Moves each channel the given part of its way to 1: 0.5 with a fraction of 0.18 becomes 0.59.
    // The result is opaque.
    return QColor::fromRgbF(color.redF() + (1 - color.redF()) * fraction,
                            color.greenF() + (1 - color.greenF()) * fraction,
                            color.blueF() + (1 - color.blueF()) * fraction, 1.0);
}

QString firstCharacters(const QString& text, int count)
{
    // Counts graphemes, not UTF-16 units, so an emoji built from several code points is not cut in
    // the middle. Text with fewer than `count` of them comes back whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int end = 0;
    for (int i = 0; i < count; ++i) {
        const int next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

int characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString icnsType(int pixels)
{
    // 1024 is the size meant for the default; any other size not listed would get its type as
    // well.
    switch (pixels) {
    case 16:
        return QStringLiteral("icp4");
    case 32:
        return QStringLiteral("icp5");
    case 64:
        return QStringLiteral("icp6");
    case 128:
        return QStringLiteral("ic07");
    case 256:
        return QStringLiteral("ic08");
    case 512:
        return QStringLiteral("ic09");
    default:
        return QStringLiteral("ic10");
    }
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Light compression: the files stay a little larger, and the largest size no longer
    // takes most of a build of a small app to encode.
    constexpr int kQuickCompression = 80;
    // For PNG, Qt takes this number as less compression the higher it is; the pixels are kept
    // exactly either way. A failure gives empty bytes, which icnsContainer() turns into an
    // IconError.
    if (!image.save(&buffer, "PNG", kQuickCompression))
        return {};
    return bytes;
}

void appendBigEndian32(QByteArray& out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xff));
}

} // namespace

IconError::IconError(Kind kind)
    : std::runtime_error(kind == Kind::cannotDraw ? "Couldn\u2019t draw the taskbar icon."
                                                  : "Couldn\u2019t save the taskbar icon."),
      m_kind(kind)
{
}

std::optional<QImage> sourceIcon(const fs::path& appBundle, int pixelSize)
{
    QImage image = platform::workspaceIcon(appBundle, pixelSize);
    if (image.isNull())
        return std::nullopt;
    return image;
}

QColor spaceColor(const QString& colorHex)
{
    // Accepts hex digits with one optional leading plus. They are checked one by one because
    // toUInt() in base 16 would also take a 0x prefix. Empty text, any other character or a value
    // beyond 32 bits gives the default colour. Of eight digits the top two are dropped, so
    // 80FF0000 is plain red.
    QString digits = colorHex;
    if (digits.startsWith(u'+'))
        digits.remove(0, 1);
    bool ok = !digits.isEmpty();
    for (const QChar c : digits)
        ok = ok && ((c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f'));
    quint32 value = 0;
    if (ok)
        value = digits.toUInt(&ok, 16);
    return QColor::fromRgb(ok ? (value & 0xFFFFFF) : kDefaultColor);
}

bool isEmoji(const QString& text)
{
    // Works on whole code points, since most emoji take two UTF-16 units. Digits, # and * carry
    // the Emoji property too, and the lower limit keeps a badge such as "1" drawn as text. One
    // match makes the whole text count as emoji.
    for (const char32_t c : text.toUcs4()) {
        const auto cp = static_cast<UChar32>(c);
        if (u_hasBinaryProperty(cp, UCHAR_EMOJI_PRESENTATION) ||
            (u_hasBinaryProperty(cp, UCHAR_EMOJI) && cp > 0x238C))
            return true;
    }
    return false;
}

bool hasTransparentMargins(const QImage& image)
{
    // Shrinks the icon to 64 by 64 and samples the centre and one point near the middle of each
    // edge. An opaque centre with faint edges means there is room for a ring; artwork that fills
    // its square fails at the edges, and render() then leaves the ring out.
    QImage probe(64, 64, QImage::Format_RGBA8888_Premultiplied);
    if (probe.isNull())
        return true;
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, 64, 64), image);
    }
    auto alphaAt = [&](int x, int y) { return qAlpha(probe.pixel(x, y)); };
    return alphaAt(32, 32) > 200 && alphaAt(32, 2) < 120 && alphaAt(61, 32) < 120 && alphaAt(32, 61) < 120 &&
           alphaAt(2, 32) < 120;
}

void drawBadge(QPainter& painter, const QString& text, const QColor& color)
{
    // Expects the painter to be scaled to the design square already. The disc sits at the lower
    // right with its centre at (804, 218) in design terms, which is y 806 for QPainter. The
    // caller's pen, brush and font are restored at the end.
    painter.save();
    const QRectF disc = designRect(604, 18, 400, 400);
    drawWithShadow(painter, QPointF(0, 10), 26, QColor(0, 0, 0, qRound(0.32 * 255)), [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(disc);
    });

    // Leaves a white rim of 26 units around a coloured disc 348 units across.
    const QRectF inner = disc.adjusted(26, 26, -26, -26);
    QLinearGradient gradient(inner.center().x(), inner.top(), inner.center().x(), inner.bottom());
    gradient.setColorAt(0, blendTowardsWhite(color, 0.18));
    gradient.setColorAt(1, color);
    QPainterPath innerCircle;
    innerCircle.addEllipse(inner);
    painter.fillPath(innerCircle, gradient);

    const bool emoji = isEmoji(text);
    const QString shown = firstCharacters(text, 2);
    QFont font;
    // The size depends on the whole text, though at most two characters are shown. The font is
    // sized in design units and shrinks with the painter's scale.
    font.setPixelSize(emoji ? 184 : (characterCount(text) == 1 ? 200 : 152));
    font.setWeight(QFont::Black);
    if (emoji)
        font.setFamilies({QStringLiteral("Noto Color Emoji"), font.family()});

    // Bounds in design terms: x grows right, y grows up from the baseline.
    qreal minX = 0, minY = 0, width = 0, height = 0;
    QPainterPath outline;
    // Emoji are measured by font metrics and drawn as text, because an outline path would lose
    // their colours. Other text is measured by its real outline, which centres the visible shape
    // instead of the line box.
    if (emoji) {
        const QFontMetricsF metrics(font);
        width = metrics.horizontalAdvance(shown);
        height = metrics.ascent() + metrics.descent();
        minY = -metrics.descent();
    } else {
        outline.addText(0, 0, font, shown);
        const QRectF bounds = outline.boundingRect();
        minX = bounds.left();
        width = bounds.width();
        height = bounds.height();
        minY = -bounds.bottom();
    }
    // Subtracting minX makes up for the gap before the first glyph: with a left bound of 10 and a
    // width of 120 the baseline starts at 734, and the shape spans 744 to 864 around 804.
    const qreal baselineX = 804 - width / 2 - minX;
    // Works the baseline out upwards from the bottom and flips it once. A shape 140 high that
    // stands on the baseline gets 1024 - (218 - 70) = 876 and spans 736 to 876, centred on 806.
    const qreal baselineY = kDesign - (218 - height / 2 - minY);
    const QColor shadow(0, 0, 0, emoji ? 0 : qRound(0.18 * 255));
    drawWithShadow(painter, QPointF(0, 4), 8, shadow, [&](QPainter& p) {
        if (emoji) {
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QPointF(baselineX, baselineY), shown);
        } else {
            p.fillPath(outline.translated(baselineX, baselineY), Qt::white);
        }
    });
    painter.restore();
}

std::optional<QImage> render(const QImage& source, const IconStyle& style, int pixelSize)
{
    if (pixelSize <= 0)
        return std::nullopt;
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    painter.scale(pixelSize / kDesign, pixelSize / kDesign);

    const QColor color = spaceColor(style.colorHex);
    const bool ring = style.showsRing && hasTransparentMargins(source);
    // With a ring the icon shrinks to 88 percent and is centred, which leaves 61.44 units free on
    // each side for the ring to grow into.
    const qreal s = ring ? 0.88 : 1.0;
    const qreal origin = (kDesign - kDesign * s) / 2;
    painter.drawImage(QRectF(origin, origin, kDesign * s, kDesign * s), source);

    if (ring) {
        // The ring follows a rounded shape inset by 100 units with corners of 185, both scaled
        // with the icon.
        const QRectF r(origin + 100 * s, origin + 100 * s, 824 * s, 824 * s);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 16));
        // The white line covers 1 to 17 units outside the shape and the coloured one 16 to 44, so
        // they overlap by a unit and no gap shows. The corner radii grow by the same amounts to
        // keep the curves parallel.
        painter.drawRoundedRect(r.adjusted(-9, -9, 9, 9), 185 * s + 9, 185 * s + 9);
        painter.setPen(QPen(color, 28));
        painter.drawRoundedRect(r.adjusted(-30, -30, 30, 30), 185 * s + 30, 185 * s + 30);
    }
    if (style.badgeText && !style.badgeText->isEmpty())
        drawBadge(painter, *style.badgeText, color);
    painter.end();
    return image;
}

namespace {

// The ICNS container itself: "icns", its length, then one typed PNG per size.
QByteArray icnsContainer(const std::map<int, QByteArray>& pngs)
{
    QByteArray body;
    for (const auto& [pixels, png] : pngs) {
        if (png.isEmpty())
            throw IconError(IconError::Kind::cannotWrite);
        body += icnsType(pixels).toLatin1();
        // The length counts the four type bytes and the four length bytes as well: a PNG of 500
        // bytes is entered as 508. The container's own length below follows the same rule.
        appendBigEndian32(body, static_cast<quint32>(png.size() + 8));
        body += png;
    }
    QByteArray out("icns");
    appendBigEndian32(out, static_cast<quint32>(body.size() + 8));
    return out + body;
}

class TemporaryIconset {
public:
    TemporaryIconset()
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
        m_path = fs::temp_directory_path() / ("ovl-" + id.toStdString() + ".iconset");
        std::error_code error;
        fs::create_directories(m_path, error);
        if (error)
            throw platform::FileError(error.value(), "Couldn\u2019t create", m_path);
    }
    ~TemporaryIconset()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    TemporaryIconset(const TemporaryIconset&) = delete;
    TemporaryIconset& operator=(const TemporaryIconset&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

} // namespace

IconStyle style(const Space& space)
{
    IconStyle result;
    result.colorHex = QString::fromStdString(space.colorHex);
    result.showsRing = space.showsRing;
    switch (space.badge.kind) {
    case SpaceBadge::Kind::Letter: {
        // Blanks and tabs are trimmed from both ends; line breaks are not.
        const QString name = QString::fromStdString(space.name);
        auto trimmable = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
        qsizetype begin = 0;
        qsizetype end = name.size();
        while (begin < end && trimmable(name[begin]))
            ++begin;
        while (end > begin && trimmable(name[end - 1]))
            --end;
        const QString trimmed = name.mid(begin, end - begin);
        // A name made only of blanks still gets a badge, with a question mark.
        if (trimmed.isEmpty()) {
            result.badgeText = QStringLiteral("?");
            break;
        }
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
        const qsizetype next = graphemes.toNextBoundary();
        // Upper-casing comes after the cut and can lengthen the text: "ß" becomes "SS", which
        // drawBadge() then sets in its smaller size for two characters.
        result.badgeText = trimmed.left(next > 0 ? next : 1).toUpper();
        break;
    }
    case SpaceBadge::Kind::Emoji:
        // Taken over as it is. If it is empty, render() draws no badge.
        result.badgeText = QString::fromStdString(space.badge.emojiText);
        break;
    case SpaceBadge::Kind::None:
        break;
    }
    return result;
}

PreparedIcns prepareIcns(const QImage& source, const IconStyle& style, const SystemTools& tools)
{
    // The icon tool takes ten PNG files of seven sizes; the container holds six sizes.
    const bool forIconTool = tools.isAvailable(SystemTool::iconutil);
    struct Drawn {
        std::optional<QImage> image;
        QByteArray png;
    };
    // Each size is drawn and encoded on a thread of its own: the large ones take most
    // of a small app's build, and none waits for another. Where no thread can be had,
    // a size is drawn when it is asked for, as before.
    std::map<int, std::future<Drawn>> drawing;
    for (int pixels : forIconTool ? std::vector<int>{16, 32, 64, 128, 256, 512, 1024}
                                  : std::vector<int>{16, 32, 128, 256, 512, 1024}) {
        // The tasks hold `source` and `style` by reference and only read them. Both outlive the
        // tasks, since `drawing` is local and the futures of started threads wait for them when it
        // is destroyed, also when an exception leaves this function.
        drawing.emplace(pixels, std::async(std::launch::async | std::launch::deferred,
                                           [&source, &style, pixels, forIconTool] {
                                               Drawn drawn{render(source, style, pixels), {}};
                                               // PNG bytes are needed here only for the container;
                                               // for iconutil, writeIcns() saves the images to
                                               // files itself.
                                               if (drawn.image && !forIconTool)
                                                   drawn.png = pngBytes(*drawn.image);
                                               return drawn;
                                           }));
    }
    PreparedIcns icon;
    std::map<int, QByteArray> pngs;
    for (auto& [pixels, future] : drawing) {
        Drawn drawn = future.get();
        if (!drawn.image)
            throw IconError(IconError::Kind::cannotDraw);
        icon.images.emplace(pixels, std::move(*drawn.image));
        pngs.emplace(pixels, std::move(drawn.png));
    }
    if (!forIconTool)
        icon.container = icnsContainer(pngs);
    return icon;
}

void writeIcns(const PreparedIcns& icon, const fs::path& destination, const SystemTools& tools)
{
    std::error_code ignored;
    if (tools.isAvailable(SystemTool::iconutil)) {
        TemporaryIconset iconset;
        for (int base : {16, 32, 128, 256, 512}) {
            for (int factor : {1, 2}) {
                const auto image = icon.images.find(base * factor);
                if (image == icon.images.end())
                    throw IconError(IconError::Kind::cannotDraw);
                const std::string name = "icon_" + std::to_string(base) + "x" + std::to_string(base) +
                                         (factor == 2 ? "@2x" : "") + ".png";
                if (!image->second.save(QString::fromStdString((iconset.path() / name).string()), "PNG"))
                    throw IconError(IconError::Kind::cannotWrite);
            }
        }
        // Removed beforehand so that the check for the file after the run cannot be met by an
        // older icon.
        fs::remove_all(destination, ignored);
        // A failing iconutil is no error: the container is written directly.
        const Shell::Result converted = tools.runSynchronously(
            SystemTool::iconutil, {"-c", "icns", iconset.path().string(), "-o", destination.string()});
        if (converted.status == 0 && fs::exists(destination, ignored))
            return;
    }
    // Clears away whatever a failed conversion may have left behind.
    fs::remove_all(destination, ignored);
    QByteArray container = icon.container;
    // Empty when the icon was prepared for iconutil, so after a failed conversion the PNGs are
    // encoded only now. The 64 pixel image is left out, as in a container made by prepareIcns().
    if (container.isEmpty()) {
        std::map<int, QByteArray> pngs;
        for (int pixels : {16, 32, 128, 256, 512, 1024})
            if (const auto image = icon.images.find(pixels); image != icon.images.end())
                pngs.emplace(pixels, pngBytes(image->second));
        container = icnsContainer(pngs);
    }
    try {
        // The size is passed along because the container holds zero bytes, which would end a plain
        // C string early.
        platform::writeFileAtomically(
            destination, std::string_view(container.constData(), static_cast<size_t>(container.size())),
            0644);
    } catch (const platform::FileError&) {
        throw IconError(IconError::Kind::cannotWrite);
    }
}

void writeIcns(const QImage& source, const IconStyle& style, const fs::path& destination,
               const SystemTools& tools)
{
    writeIcns(prepareIcns(source, style, tools), destination, tools);
}

int previewPixels(double points)
{
    // Two pixels per point, rounded up to a fixed size so that nearby sizes share one cached
    // image: 20 points need 40 pixels and get 64, 100 need 200 and get 256, 300 need 600 and get
    // 1024.
    const double wanted = std::ceil(std::clamp(2 * points, 32.0, 1024.0));
    for (const int bucket : {64, 128, 256, 512})
        if (bucket >= wanted)
            return bucket;
    return 1024;
}

QImage preview(const fs::path& appBundle, const IconStyle& style, double points)
{
    // Lists redraw their icons often; each rendering is kept for the whole run.
    static std::unordered_map<QString, QImage> cache;
    const int pixels = previewPixels(points);
    const QString path = QString::fromStdString(appBundle.string());
    // A missing badge text and an empty one share a key, which is right here because render()
    // draws no badge for either.
    const QString key = QStringList{path, style.colorHex, style.badgeText.value_or(QString()),
                                    style.showsRing ? QStringLiteral("true") : QStringLiteral("false"),
                                    QString::number(pixels)}
                            .join(u'|');
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;
    // Drawn at the size shown: a vector icon drawn at full size first took a tenth
    // of a second on the interface's thread.
    const std::optional<QImage> source = sourceIcon(appBundle, pixels);
    std::optional<QImage> image = source ? render(*source, style, pixels) : std::nullopt;
    if (!image)
        return appIcon(appBundle.string());
    // Matches the two pixels per point of previewPixels(): a 64 pixel image is laid out as 32
    // points.
    image->setDevicePixelRatio(2.0);
    cache.emplace(key, *image);
    return *image;
}

} // namespace IconComposer
} // namespace ovl
