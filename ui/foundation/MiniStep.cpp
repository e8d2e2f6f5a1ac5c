/*
 * Builds a card with a numbered circle above a title and a text, stacked in a column. The labels
 * draw themselves as child widgets, while paintEvent draws only the card behind them. Colours come
 * by two routes: the card and the circle read the palette at each paint, but the labels hold
 * theirs until applyColors sets them again.
 */
#include "ui/foundation/MiniStep.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ovl {

namespace {

constexpr qreal kRadius = 12;

// Plain text: a step's words are shown as they stand.
QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// The number, white, in an accent circle 20 across.
class StepNumber : public SchemeAware<QWidget> {
public:
    StepNumber(int number, QWidget* parent) : SchemeAware<QWidget>(parent), m_number(number)
    {
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // With no pen the circle fills exactly its 20 by 20 square; an outline would spill over
        // the widget's edge and be clipped.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accent());
        painter.drawEllipse(QRectF(0, 0, 20, 20));
        painter.setPen(Qt::white);
        painter.setFont(Drawing::systemFont(11.5, QFont::Black));
        painter.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

} // namespace

MiniStep::MiniStep(int number, const QString& title, const QString& text, QWidget* parent)
    : SchemeColored<QWidget>(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(5);
    column->addWidget(new StepNumber(number, this), 0, Qt::AlignLeft);
    m_title = textLabel(title, Drawing::systemFont(12.5, QFont::Bold), this);
    m_text = textLabel(text, Drawing::systemFont(11.5, QFont::Normal), this);
    column->addWidget(m_title);
    column->addWidget(m_text);
    // Takes up spare height, so the contents stay at the top when the card is stretched taller
    // than it needs.
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Must come after both labels are made, since applyColors uses them without a null check.
    applyColors();
}

QString MiniStep::title() const
{
    return m_title->text();
}

QString MiniStep::text() const
{
    return m_text->text();
}

void MiniStep::applyColors()
{
    for (auto [label, color] :
         {std::pair{m_title, Palette::text()}, std::pair{m_text, Palette::secondaryText()}}) {
        // Starts from the label's own palette so that its other roles are kept; WindowText is the
        // role a QLabel draws its text with.
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, color);
        label->setPalette(colors);
    }
}

void MiniStep::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = rect();
    painter.fillPath(Drawing::roundedRect(card, kRadius), Palette::cardBackground());
    // Drawn after the fill, which would otherwise cover the border, as both lie within the same
    // rectangle.
    Drawing::strokeInside(painter, card, kRadius, Palette::border(), 1);
}

} // namespace ovl
