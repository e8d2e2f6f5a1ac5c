#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QStringList>
#include <QWidget>

namespace ovl {

// A key combination drawn as one key cap per text, in order (equal texts each get a
// cap). Read out as one element: the texts joined by single blanks.
class Keycaps : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    // The measures of one size of cap, in points.
    struct Metrics {
        qreal fontPoints;
        qreal spacing;
        qreal minWidth;
        qreal minHeight;
        qreal horizontalPadding;
        qreal cornerRadius;
        qreal shadowOpacity;
        qreal shadowOffset;
    };

    explicit Keycaps(const QStringList& keys = {}, bool large = false, QWidget* parent = nullptr);

    void setKeys(const QStringList& keys);
    void setLarge(bool large);
    QStringList keys() const { return m_keys; }
    bool isLarge() const { return m_large; }

    static Metrics metrics(bool large);
    static QFont capFont(bool large);
    static QString accessibilityText(const QStringList& keys) { return keys.join(u' '); }
    // Each cap's rectangle, left to right from the origin.
    static QList<QRectF> capRects(const QStringList& keys, bool large);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QStringList m_keys;
    bool m_large;
};

} // namespace ovl
