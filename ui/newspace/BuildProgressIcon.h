#pragma once

#include "model/Space.h"
#include "ui/foundation/SchemeAware.h"

#include <QVariantAnimation>
#include <QWidget>

namespace ovl {

// The new Space's icon while its first build runs: a disc of its colour's tint with
// a ring that fills as the steps pass, and the Space's Dock icon on top, which grows
// a little once the Space is ready.
class BuildProgressIcon : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    static constexpr qreal kDisc = 150;
    static constexpr qreal kIcon = 104;
    static constexpr qreal kRingWidth = 4;
    static constexpr qreal kReadyScale = 1.06;

    explicit BuildProgressIcon(QWidget* parent = nullptr);

    void setSpace(const Space& space);
    // Changes of progress and of the ready state animate from what shows now.
    void setProgress(double progress, bool showsRing);
    void setReady(bool ready);

    double progress() const { return m_progressTarget; }
    bool showsRing() const { return m_showsRing; }
    bool isReady() const { return m_ready; }
    // What is drawn at this moment of the animations.
    double shownProgress() const;
    qreal shownScale() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Space m_space;
    double m_progressTarget = 0;
    bool m_showsRing = true;
    bool m_ready = false;
    QVariantAnimation m_progress;
    QVariantAnimation m_scale;
};

} // namespace ovl
