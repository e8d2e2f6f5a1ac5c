/*
 * Draws the picture of one app turning into several coloured copies, and redraws it when the app
 * or the colours change. The centre is rebuild(): it clears the row, takes the source app from the
 * catalogue into m_app, and then fills the columns from left to right, sized by geometry(). The
 * columns read m_app, so it has to be set before they are made. With no app, Ombrivel's logo and
 * badged variants of it take the places of the app's icons. An accessibility factory, installed
 * with the first picture, presents the widget as one childless graphic.
 */
#include "ui/settings/MultiCloneIllustration.h"

#include "builder/AppCatalog.h"
#include "builder/IconComposer.h"
#include "state/NameSuggestions.h"
#include "ui/foundation/AppIconView.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Logo.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/SettingsRows.h"
#include "ui/foundation/SpaceIconPreview.h"
#include "ui/foundation/Symbol.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ovl {

using settings_rows::plainLabel;

namespace {

// A copy's icon when no app is there to copy: Ombrivel's own, badged like a copy.
class OwnIconCopy : public SquareImageView {
public:
    OwnIconCopy(const IconStyle& style, qreal size) : SquareImageView(size), m_style(style) {}

    // Rounds up, so a fractional pixel ratio does not give too few pixels: 60 points at 1.25 make
    // 75, and 61 make 77 from 76.25. When the composer gives no image, the result is a null
    // QImage.
    QImage image(qreal devicePixelRatio) const override
    {
        const int pixels = static_cast<int>(std::ceil(pointSize() * devicePixelRatio));
        return IconComposer::render(Logo::render(pixels), m_style, pixels).value_or(QImage());
    }

private:
    IconStyle m_style;
};

// The arrow from the app to its copies, on a small round plate.
class ArrowPlate : public QWidget {
public:
    static constexpr qreal kSide = 26;

    ArrowPlate() { setFixedSize(static_cast<int>(kSide), static_cast<int>(kSide)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::border(), 1));
        painter.setBrush(Palette::cardBackground());
        // Half a point in from the edge, so the outline, 1 wide and centred on this path, stays
        // inside the 26-point widget: it covers 0 to 1 on the left and 25 to 26 on the right.
        painter.drawEllipse(QRectF(0.5, 0.5, kSide - 1, kSide - 1));
        paintSymbol(painter, "arrow.right", QPointF(kSide / 2, kSide / 2), 13, Palette::accent(),
                    devicePixelRatioF());
    }
};

// A dashed square with a plus: room for more copies.
class MoreSquare : public QWidget {
public:
    explicit MoreSquare(const MultiCloneIllustration::Geometry& sizes) : m_sizes(sizes)
    {
        // The widget is as large as an app icon although the square is smaller, which keeps the
        // text below it at the height used in the other columns.
        const int outer = static_cast<int>(std::ceil(sizes.icon));
        setFixedSize(outer, outer);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor line = Palette::accent();
        line.setAlphaF(0.45);
        QPen pen(line, 1.5);
        // Dash lengths count in pen widths.
        pen.setDashPattern({5 / 1.5, 4 / 1.5});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Centres the square in the widget: with a 60-point icon and a 54-point side the margin is
        // 3. Taking half the 1.5 pen off each edge then leaves a path 52.5 wide.
        const qreal inset = (m_sizes.icon - m_sizes.moreSide) / 2;
        // The line lies inside the square's edge.
        const QRectF square =
            QRectF(inset, inset, m_sizes.moreSide, m_sizes.moreSide).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.drawRoundedRect(square, m_sizes.moreCornerRadius, m_sizes.moreCornerRadius);
        QColor plus = Palette::accent();
        plus.setAlphaF(0.8);
        paintSymbol(painter, "plus", square.center(), 18, plus, devicePixelRatioF());
    }

private:
    // A copy of its own, as the Geometry in rebuild() is gone by the time this paints.
    MultiCloneIllustration::Geometry m_sizes;
};

QGraphicsDropShadowEffect* shadow(QColor color, qreal opacity, qreal radius)
{
    auto* effect = new QGraphicsDropShadowEffect;
    color.setAlphaF(opacity);
    effect->setColor(color);
    effect->setBlurRadius(radius * 2);
    effect->setOffset(0, 3);
    return effect;
}

QVBoxLayout* centredStack(QWidget* holder, int spacing)
{
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    stack->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return stack;
}

// The whole picture is one element to assistive technology: its description, no children.
class IllustrationAccessible : public QAccessibleWidget {
public:
    explicit IllustrationAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

    // The three overrides must agree: a count of 0 goes with no child and no index, though the
    // widget does have child widgets.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// Qt asks installed factories about objects of other classes too, and a null answer passes those
// on. The class name is compared as text, so it must follow a rename of the class or its
// namespace.
QAccessibleInterface* illustrationInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("ovl::MultiCloneIllustration") && object && object->isWidgetType())
        return new IllustrationAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

NameChip::NameChip(const QString& name, const QString& colorHex, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_name(name), m_colorHex(colorHex)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(name);
}

QFont NameChip::chipFont()
{
    return Drawing::systemFont(10.5, QFont::DemiBold);
}

QSize NameChip::sizeHint() const
{
    const QFontMetricsF metrics(chipFont());
    // Left margin 7, dot 6, gap 4, text, right margin 7: a name 30 wide gives 54. The same numbers
    // stand in paintEvent(), with 17 as the start of the text, so change both together.
    const qreal width = 7 + 6 + 4 + metrics.horizontalAdvance(m_name) + 7;
    const qreal height = 2 + metrics.height() + 2;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void NameChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(tintColorFromHex(m_colorHex));
    painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.setBrush(colorFromHex(m_colorHex));
    painter.drawEllipse(QRectF(7, bounds.center().y() - 3, 6, 6));
    painter.setFont(chipFont());
    painter.setPen(inkColorFromHex(m_colorHex));
    painter.drawText(QRectF(7 + 6 + 4, 0, bounds.width() - 17, bounds.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_name);
}

std::vector<MultiCloneIllustration::Copy> MultiCloneIllustration::copies()
{
    std::vector<Copy> copies;
    for (const NameSuggestion& suggestion : nameSuggestions()) {
        // Checked before adding, so the list ends at three; a shorter list of suggestions gives
        // fewer copies.
        if (copies.size() == 3)
            break;
        copies.push_back(
            {QString::fromStdString(suggestion.name), QString::fromStdString(suggestion.colorHex)});
    }
    return copies;
}

// The default size of 54 gives icon 60, column 78, drop 17, square 54 and corner radius 13.8. The
// 13 is half of ArrowPlate::kSide: 17 + 13 = 30 puts the arrow's centre at half the icon's height,
// so it must follow a change of the plate.
MultiCloneIllustration::Geometry MultiCloneIllustration::geometry(qreal iconSize)
{
    const qreal icon = iconSize + 6;
    return {icon, iconSize + 24, icon / 2 - 13, iconSize, 0.23 * icon};
}

std::optional<AppInfo> MultiCloneIllustration::sourceApp(const AppCatalog& catalog)
{
    const std::vector<AppInfo> popular = catalog.popular();
    if (popular.empty())
        return std::nullopt;
    return popular.front();
}

QString MultiCloneIllustration::sourceName(const std::optional<AppInfo>& app)
{
    return app ? QString::fromStdString(app->name) : QStringLiteral("Any app");
}

// The three names are written out, not taken from copies(), so a change of the suggestions has to
// be made here too.
QString MultiCloneIllustration::description(const std::optional<AppInfo>& app)
{
    return QStringLiteral("One app, many copies: ") +
           (app ? QString::fromStdString(app->name) : QStringLiteral("an app")) +
           QStringLiteral(" as Work, Personal, Client and more, each with its own colour and badge.");
}

MultiCloneIllustration::MultiCloneIllustration(AppCatalog& catalog, qreal iconSize, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_catalog(catalog), m_iconSize(iconSize), m_row(new QHBoxLayout(this))
{
    static const bool installed = [] {
        QAccessible::installFactory(illustrationInterface);
        return true;
    }();
    (void)installed;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(14);
    m_row->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A change in the catalogue may leave its first popular app as it was; comparing with m_app
    // spares a rebuild then. With this widget as context, the connection ends when it is
    // destroyed.
    connect(&catalog, &AppCatalog::appsChanged, this, [this] {
        if (sourceApp(m_catalog) != m_app)
            rebuild();
    });
    rebuild();
}

// The rebuild runs from the event loop, once the current call has returned, and is dropped if the
// widget is destroyed first.
void MultiCloneIllustration::applyColors()
{
    // The texts take their colours when made.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void MultiCloneIllustration::rebuild()
{
    while (QLayoutItem* item = m_row->takeAt(0)) {
        // Later, not now: a change event may still be on its way through them.
        if (QWidget* widget = item->widget()) {
            // Taking an item out of the layout leaves its widget a child of this one. Hiding it at
            // once keeps the old columns from showing beside the new ones until the deferred
            // deletion runs.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_app = sourceApp(m_catalog);
    setAccessibleName(description(m_app));
    const Geometry sizes = geometry(m_iconSize);
    m_row->addWidget(sourceColumn(sizes), 0, Qt::AlignTop);
    // The plate sits in a holder whose top margin is the drop, since the row aligns its columns at
    // the top.
    auto* arrow = new QWidget;
    auto* arrowStack = new QVBoxLayout(arrow);
    arrowStack->setContentsMargins(0, static_cast<int>(std::lround(sizes.arrowDrop)), 0, 0);
    arrowStack->addWidget(new ArrowPlate);
    m_row->addWidget(arrow, 0, Qt::AlignTop);
    for (const Copy& copy : copies())
        m_row->addWidget(copyColumn(copy, sizes), 0, Qt::AlignTop);
    m_row->addWidget(moreColumn(sizes), 0, Qt::AlignTop);
}

QWidget* MultiCloneIllustration::sourceColumn(const Geometry& sizes)
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("sourceColumn"));
    // Set before the name is shortened below, which reads column->width(): 78 with the default
    // icon size.
    column->setFixedWidth(static_cast<int>(std::ceil(sizes.sourceColumnWidth)));
    QVBoxLayout* stack = centredStack(column, 6);
    QWidget* icon =
        m_app
            ? static_cast<QWidget*>(new AppIconView(QString::fromStdString(m_app->url.string()), sizes.icon))
            : static_cast<QWidget*>(new Logo(sizes.icon));
    icon->setGraphicsEffect(shadow(Qt::black, 0.12, 6));
    stack->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* name = plainLabel(sourceName(m_app), 11, QFont::DemiBold, Palette::secondaryText());
    name->setObjectName(QStringLiteral("sourceName"));
    name->setAlignment(Qt::AlignHCenter);
    // One line: a long name is cut short at the column's edge.
    name->setText(name->fontMetrics().elidedText(name->text(), Qt::ElideRight, column->width()));
    stack->addWidget(name);
    return column;
}

QWidget* MultiCloneIllustration::copyColumn(const Copy& copy, const Geometry& sizes)
{
    auto* column = new QWidget;
    QVBoxLayout* stack = centredStack(column, 6);
    // Passes on the first character of the name: W for Work.
    const IconStyle style{copy.colorHex, copy.name.left(1), true};
    QWidget* icon = nullptr;
    if (m_app) {
        auto* preview = new SpaceIconPreview(sizes.icon);
        preview->setSourcePath(QString::fromStdString(m_app->url.string()));
        preview->setIconStyle(style);
        icon = preview;
    } else {
        icon = new OwnIconCopy(style, sizes.icon);
    }
    icon->setGraphicsEffect(shadow(colorFromHex(copy.colorHex), 0.28, 7));
    stack->addWidget(icon, 0, Qt::AlignHCenter);
    stack->addWidget(new NameChip(copy.name, copy.colorHex), 0, Qt::AlignHCenter);
    return column;
}

QWidget* MultiCloneIllustration::moreColumn(const Geometry& sizes)
{
    auto* column = new QWidget;
    QVBoxLayout* stack = centredStack(column, 6);
    stack->addWidget(new MoreSquare(sizes), 0, Qt::AlignHCenter);
    QLabel* more = plainLabel(QStringLiteral("and more"), 10.5, QFont::DemiBold, Palette::secondaryText());
    more->setAlignment(Qt::AlignHCenter);
    stack->addWidget(more);
    return column;
}

} // namespace ovl
