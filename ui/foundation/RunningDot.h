#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QVariantAnimation>
#include <QWidget>

namespace ovl {

// Whether a Space runs: a small dot in the running colour with a halo that keeps
// growing and fading from it, or a faint grey dot when it does not run.
class RunningDot : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    static constexpr qreal kSide = 12;
    static constexpr qreal kDot = 7;
    static constexpr int kPulseMilliseconds = 1600;

    // The halo at a point of its pulse (0: just reset, 1: fully grown).
    struct Halo {
        qreal scale;
        qreal opacity;
    };

    explicit RunningDot(bool running = false, QWidget* parent = nullptr);

    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    // Whether the halo is pulsing now.
    bool isPulsing() const;

    static Halo halo(qreal progress);
    static QColor dotColor(bool running);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updatePulse();

    bool m_running;
    QVariantAnimation m_pulse;
};

} // namespace ovl
