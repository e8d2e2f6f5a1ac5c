#pragma once

#include <QColor>
#include <QObject>

class QWidget;

namespace ovl {

// The hover background of a menu-bar row: attached to a widget, it follows the
// pointer entering and leaving it and, while the pointer is over it, paints a
// rounded wash of the text colour behind the widget's own content.
class HoverHighlight : public QObject {
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 8;

    // Starts unhovered; lives as long as `target`.
    explicit HoverHighlight(QWidget* target);

    bool isHovered() const { return m_hovered; }

    static QColor fill(bool hovered, const QColor& primary);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHovered(bool hovered);
    void paintBackground();

    QWidget* m_target;
    bool m_hovered = false;
};

} // namespace ovl
