#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QTimer>
#include <QWidget>

namespace ovl {

// A small indeterminate progress indicator: spokes turning in the secondary text
// colour while the spinner is visible; it stands still (and costs nothing) hidden.
class ProgressSpinner : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    static constexpr int kSpokes = 8;
    static constexpr int kStepMilliseconds = 80;

    explicit ProgressSpinner(qreal diameter = 16, QWidget* parent = nullptr);

    qreal diameter() const { return m_diameter; }
    bool isSpinning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal m_diameter;
    QTimer m_timer;
    int m_step = 0;
};

} // namespace ovl
