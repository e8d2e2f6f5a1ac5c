#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>

namespace ovl {

// Small pieces the lock sheets are drawn with.

// A plain-text label in the interface font.
QLabel* lockLabel(const QString& text, qreal points, QFont::Weight weight, bool wraps = false);
// The colour a label or field draws its text in.
void setLabelColor(QWidget* widget, const QColor& color);

// A disc in a Space's colour with a white symbol on it: the head of a lock sheet.
class SymbolDisc : public QWidget {
    Q_OBJECT

public:
    SymbolDisc(const QColor& color, const char* symbol, qreal diameter, qreal symbolSize,
               QWidget* parent = nullptr);
    void setSymbol(const char* symbol);
    const char* symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    const char* m_symbol;
    qreal m_symbolSize;
};

} // namespace ovl
