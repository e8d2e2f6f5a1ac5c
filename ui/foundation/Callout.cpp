/*
 * Draws a rounded, tinted box and lays out an optional symbol beside a content widget. Both
 * drawing paths take their colours from colors(): applyColors() renders the symbol into a pixmap,
 * and paintEvent() looks up the fill and border again at each paint. A pixmap keeps the colour it
 * was made with, so applyColors() must run again before a new scheme shows in the symbol.
 */
#include "ui/foundation/Callout.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace ovl {

namespace {

constexpr qreal kSymbolPoints = 14;
constexpr qreal kSoftFillOpacity = 0.75;
constexpr qreal kBorderOpacity = 0.14;

} // namespace

Callout::Colors Callout::colors(Tint tint, ColorScheme scheme)
{
    switch (tint) {
    case Tint::blue:
        return {Palette::blue(scheme), Drawing::withOpacity(Palette::blueSoft(scheme), kSoftFillOpacity)};
    case Tint::orange:
        return {Palette::orange(scheme), Drawing::withOpacity(Palette::orangeSoft(scheme), kSoftFillOpacity)};
    case Tint::green:
        return {Palette::green(scheme), Drawing::withOpacity(Palette::greenSoft(scheme), kSoftFillOpacity)};
    case Tint::accent:
        // Accent leaves the switch for the return below, which also gives the function a result
        // for a value outside the enum. Its fill is used as the palette gives it, without
        // kSoftFillOpacity.
        break;
    }
    return {Palette::accentInk(scheme), Palette::accentSoft(scheme)};
}

Callout::Callout(std::optional<QString> symbol, Tint tint, QWidget* content, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_symbol(std::move(symbol)), m_tint(tint), m_content(content)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(10);
    if (m_symbol) {
        m_symbolLabel = new QLabel(this);
        m_symbolLabel->setFixedWidth(kSymbolColumn);
        m_symbolLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        layout->addWidget(m_symbolLabel, 0, Qt::AlignTop);
        // This must follow the creation of the label, because applyColors() does nothing while
        // m_symbolLabel is null.
        applyColors();
    }
    // The content takes the width left and keeps to its leading side within it, so
    // that a long note wraps instead of widening the box.
    m_content->setParent(this);
    layout->addWidget(m_content, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Callout::applyColors()
{
    // The label is made only when m_symbol holds a value, so this test also covers the dereference
    // of m_symbol.
    if (m_symbolLabel)
        m_symbolLabel->setPixmap(
            symbolPixmap(m_symbol->toStdString(), kSymbolPoints, colors(m_tint).symbol, devicePixelRatioF()));
}

void Callout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Colors tinted = colors(m_tint);
    const QRectF box(rect());
    painter.fillPath(Drawing::roundedRect(box, kCornerRadius), tinted.fill);
    Drawing::strokeInside(painter, box, kCornerRadius, Drawing::withOpacity(tinted.symbol, kBorderOpacity),
                          1);
}

} // namespace ovl
