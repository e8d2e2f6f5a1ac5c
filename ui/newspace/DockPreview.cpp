/*
 * Draws a mock of how a copy will sit in the taskbar and how its alerts will read. setPreview
 * hands the app's name and path, the icon style and the typed name to the labels, the shelf and
 * the alert icon, keeps the colour in m_colorHex, and then has applyColors turn it into the ink of
 * the Space's name. DockShelf stores path and style and asks for both icons again in each paint,
 * while the scene and the alert card paint backgrounds behind ordinary child widgets.
 */
#include "ui/newspace/DockPreview.h"

#include "builder/AppIcon.h"
#include "builder/IconComposer.h"
#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/SpaceIconPreview.h"
#include "ui/foundation/TextLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ovl {

namespace {

// These measures feed both sizeHint and paintEvent of the shelf, so the two stay in agreement.
// kCopyRaise is not part of the height: the raised copy takes its 4 points from the top padding of
// 12, which leaves 8 above it.
constexpr qreal kOriginalPoints = 56;
constexpr qreal kCopyPoints = 64;
constexpr qreal kCopyRaise = 4;
constexpr qreal kDot = 4;
constexpr qreal kShelfSpacing = 14;
constexpr qreal kColumnSpacing = 4;
const QMarginsF kShelfPadding(18, 12, 18, 8);

// The warm scene the Dock sits in.
class DockScene : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF scene = QRectF(rect());
        QLinearGradient gradient(scene.topLeft(), scene.bottomRight());
        gradient.setColorAt(0, QColor(0xFF, 0xE2, 0xD6));
        gradient.setColorAt(1, QColor(0xF4, 0x87, 0x8F));
        painter.setOpacity(0.55);
        painter.fillPath(Drawing::roundedRect(scene, 14), gradient);
    }
};

// The alert's card: the card fill with a border and a faint shadow.
class AlertCard : public SchemeAware<QWidget> {
public:
    using SchemeAware<QWidget>::SchemeAware;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The card is drawn smaller than the widget, 3 points in at the sides, 1 at the top and 5
        // at the bottom, because a widget cannot paint outside its own rectangle and the shadow
        // falls 2 points downwards.
        const QRectF card = QRectF(rect()).adjusted(3, 1, -3, -5);
        Drawing::drawShadow(painter, card, 14, QColor::fromRgbF(0, 0, 0, 0.05f), 6, QPointF(0, 2));
        painter.fillPath(Drawing::roundedRect(card, 14), Palette::cardBackground());
        Drawing::strokeInside(painter, card, 14, Palette::border(), 1);
    }
};

} // namespace

DockShelf::DockShelf(QWidget* parent) : SchemeAware<QWidget>(parent)
{
    // Fixed in both directions makes a layout keep the shelf at sizeHint, which paintEvent relies
    // on: it places the columns from the left padding and the bottom edge and scales nothing to
    // the width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DockShelf::setIcons(const QString& appPath, const IconStyle& style)
{
    m_appPath = appPath;
    m_style = style;
    update();
}

QSize DockShelf::sizeHint() const
{
    // 18 + 56 + 14 + 64 + 18 = 170 wide and 12 + 64 + 4 + 4 + 8 = 92 high; the larger copy icon
    // sets the height.
    const qreal width =
        kShelfPadding.left() + kOriginalPoints + kShelfSpacing + kCopyPoints + kShelfPadding.right();
    const qreal height = kShelfPadding.top() + kCopyPoints + kColumnSpacing + kDot + kShelfPadding.bottom();
    return QSizeF(width, height).toSize();
}

void DockShelf::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF shelf = QRectF(rect());
    // No blur of what lies behind exists here: the thin material is a frosted fill.
    const QColor frost = currentColorScheme() == ColorScheme::Dark
                             ? QColor::fromRgbF(0.2f, 0.17f, 0.18f, 0.55f)
                             : QColor::fromRgbF(1, 1, 1, 0.45f);
    painter.fillPath(Drawing::roundedRect(shelf, 20), frost);
    Drawing::strokeInside(painter, shelf, 20, QColor::fromRgbF(1, 1, 1, 0.5f), 1);

    // Both columns stand on the shelf's bottom: icon, 4 points, dot.
    const qreal dotTop = shelf.bottom() - kShelfPadding.bottom() - kDot;
    // With a shelf 92 points high the dots start at 80 and the icons stand on 76: the original
    // spans 20 to 76, and the copy, raised by 4, spans 8 to 72.
    const qreal iconBottom = dotTop - kColumnSpacing;
    const QRectF original(kShelfPadding.left(), iconBottom - kOriginalPoints, kOriginalPoints,
                          kOriginalPoints);
    const QRectF copy(original.right() + kShelfSpacing, iconBottom - kCopyPoints - kCopyRaise, kCopyPoints,
                      kCopyPoints);
    const std::string path = m_appPath.toStdString();
    // A path that yields no icon leaves its place on the shelf empty; the dots below are drawn
    // either way.
    const QImage originalIcon = appIcon(path);
    if (!originalIcon.isNull())
        painter.drawImage(original, originalIcon);
    const QImage copyIcon = IconComposer::preview(path, m_style, kCopyPoints);
    if (!copyIcon.isNull())
        painter.drawImage(copy, copyIcon);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Drawing::withOpacity(Palette::text(), 0.5));
    // Each dot is centred under its icon: it starts at 46 - 2 = 44 for the original and at 120 - 2
    // = 118 for the copy.
    for (const QRectF& icon : {original, copy})
        painter.drawEllipse(QRectF(icon.center().x() - kDot / 2, dotTop, kDot, kDot));
}

// The labels, the shelf and the alert icon are made without a parent; the layouts below adopt
// them, so a new one must be added to a layout to be shown and freed with the preview.
DockPreview::DockPreview(QWidget* parent)
    : SchemeColored<QWidget>(parent), m_nameTag(textLabel({}, 11, QFont::DemiBold)), m_shelf(new DockShelf),
      m_caption(textLabel({}, 10.5, QFont::Normal)), m_alertIcon(new SpaceIconPreview(32)),
      m_alertApp(new ElidedLabel(Qt::ElideRight)), m_alertSpace(textLabel({}, 11.5, QFont::Bold)),
      m_alertTime(textLabel({}, 10, QFont::Normal)), m_alertText(textLabel({}, 11, QFont::Normal))
{
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_nameTag->setObjectName(QStringLiteral("dockNameTag"));
    m_nameTag->setAlignment(Qt::AlignCenter);
    // These colours are fixed in the style sheet, which is why applyColors leaves this label out.
    m_nameTag->setStyleSheet(QStringLiteral(
        "QLabel { color: white; background: #33272A; border-radius: 6px; padding: 4px 9px; }"));
    m_caption->setText(QStringLiteral("Taskbar preview"));

    auto* scene = new DockScene;
    auto* sceneColumn = new QVBoxLayout(scene);
    sceneColumn->setContentsMargins(0, 14, 0, 14);
    sceneColumn->setSpacing(8);
    sceneColumn->addWidget(m_nameTag, 0, Qt::AlignHCenter);
    sceneColumn->addWidget(m_shelf, 0, Qt::AlignHCenter);
    sceneColumn->addWidget(m_caption, 0, Qt::AlignHCenter);

    m_alertTime->setText(QStringLiteral("now"));
    m_alertText->setText(QStringLiteral("Alerts from this copy say which Space they\u2019re for."));
    m_alertText->setWordWrap(true);
    m_alertApp->setObjectName(QStringLiteral("alertApp"));
    m_alertApp->setFont(Drawing::systemFont(11.5, QFont::Bold));
    m_alertSpace->setObjectName(QStringLiteral("alertSpace"));

    auto* alert = new AlertCard;
    // The margins are AlertCard's insets plus 10 points of inner padding, 3 + 10, 1 + 10 and 5 +
    // 10, so they have to change together with those insets.
    auto* alertRow = new QHBoxLayout(alert);
    // The card's own margins leave room for its shadow.
    alertRow->setContentsMargins(13, 11, 13, 15);
    alertRow->setSpacing(10);
    alertRow->addWidget(m_alertIcon, 0, Qt::AlignTop);
    auto* alertColumn = new QVBoxLayout;
    alertColumn->setSpacing(2);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(3);
    heading->addWidget(m_alertApp, 1);
    heading->addWidget(m_alertSpace);
    heading->addWidget(m_alertTime);
    alertColumn->addLayout(heading);
    alertColumn->addWidget(m_alertText);
    alertRow->addLayout(alertColumn, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(scene);
    column->addWidget(alert);
    // A base class constructor cannot reach this override, so the first colours are set here, once
    // the labels exist.
    applyColors();
}

// An app named App and the name Work give "App · Work" on the tag and "· Work" in the alert.
// m_colorHex has to be set before applyColors runs, since that is where it is read.
void DockPreview::setPreview(const AppInfo& app, const IconStyle& style, const QString& name,
                             const QString& colorHex)
{
    const QString appName = QString::fromStdString(app.name);
    const QString path = QString::fromStdString(app.url.string());
    m_colorHex = colorHex;
    m_nameTag->setText(appName + QStringLiteral(" \u00B7 ") + name);
    m_shelf->setIcons(path, style);
    m_alertIcon->setSourcePath(path);
    m_alertIcon->setIconStyle(style);
    m_alertApp->setText(appName);
    m_alertSpace->setText(QStringLiteral("\u00B7 ") + name);
    applyColors();
}

QString DockPreview::nameLabelText() const
{
    return m_nameTag->text();
}

QString DockPreview::alertSpaceText() const
{
    return m_alertSpace->text();
}

QColor DockPreview::alertSpaceColor() const
{
    return m_alertSpace->palette().color(QPalette::WindowText);
}

void DockPreview::applyColors()
{
    setTextColor(m_caption, Palette::secondaryText());
    setTextColor(m_alertApp, Palette::text());
    setTextColor(m_alertSpace, inkColorFromHex(m_colorHex));
    setTextColor(m_alertTime, Palette::secondaryText());
    setTextColor(m_alertText, Palette::secondaryText());
}

} // namespace ovl
