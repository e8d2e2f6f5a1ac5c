#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QWidget>

namespace ovl {

// A coloured rounded square with a white symbol, as sidebar rows, page headers and
// callouts show beside their text.
class IconTile : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    IconTile(const QString& symbol, const QString& colorHex, qreal size, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    void setColorHex(const QString& colorHex);
    void setSize(qreal size);
    QString symbol() const { return m_symbol; }
    QString colorHex() const { return m_colorHex; }
    qreal pointSize() const { return m_size; }

    static qreal cornerRadius(qreal size) { return 0.27 * size; }
    static qreal symbolPoints(qreal size) { return 0.5 * size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_colorHex;
    qreal m_size = 0;
};

} // namespace ovl
