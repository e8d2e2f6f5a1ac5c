#pragma once

#include "model/lock/LockAttempts.h"
#include "ui/foundation/SchemeAware.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace ovl {

// A square plate with nine dots through which the user drags a line. When the drag
// ends it reports the dots it visited as the pattern's text ("0-1-2-5"), formed by the
// same rules as the lock cover inside each copy, so a pattern drawn here opens the
// copy. Every drag starts a new pattern.
class PatternPad : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    PatternPad(const QColor& tint, qreal side = 216, QWidget* parent = nullptr);

    // The dots visited so far in this drag.
    const std::vector<int>& path() const { return m_path.dots(); }
    // Clears a pattern that is shown (after a wrong or thrown-away entry).
    void clear();
    // The centre of a dot, in the pad's coordinates.
    QPointF dotCenter(int dot) const;

signals:
    // A drag ended over at least one dot.
    void finished(const QString& pattern);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void track(QPointF point);

    QColor m_tint;
    qreal m_side;
    PatternPath m_path;
    std::optional<QPointF> m_finger;
};

} // namespace ovl
