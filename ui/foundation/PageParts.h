#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ovl::page_parts {

// Text that is shown as it stands, never read as markup: names of apps, Spaces,
// schemes and tools come from outside.
QLabel* plainText(const QString& text, qreal pointSize, QFont::Weight weight, const QColor& color,
                  bool wraps = false, QWidget* parent = nullptr);
// A page's closing note: small secondary text that wraps.
QLabel* footnote(const QString& text);

// The column a page's body is stacked in: 14 apart, no margins.
QVBoxLayout* bodyColumn(QWidget* body);

// A push button of the system's look at its natural width.
QPushButton* plainButton(const QString& title);
// The same at the small control size.
QPushButton* smallButton(const QString& title);
// A button in the app's own style.
QPushButton* accentButton(const QString& title, bool prominent);

// A rounded rectangle (radius 12 unless told) of one fill, optionally outlined inside its edge,
// holding its content with `padding` on every side. Colours are asked for at every
// paint, so the box follows light and dark.
class RoundedBox : public SchemeAware<QWidget> {
public:
    using Color = std::function<QColor()>;

    RoundedBox(Color fill, Color border, int padding, Qt::Orientation orientation, QWidget* parent = nullptr);

    QBoxLayout* contentLayout() const { return m_layout; }
    void setRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color m_fill;
    Color m_border; // none: no outline
    qreal m_radius = 12;
    QBoxLayout* m_layout;
};

} // namespace ovl::page_parts
