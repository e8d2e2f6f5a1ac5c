#pragma once

#include "ui/foundation/SchemeAware.h"
#include "ui/newspace/NewSpaceState.h"

#include <QVariantAnimation>
#include <QWidget>

namespace ovl {

// Where the sheet is: three capsules, the current one long, those up to it in the
// accent colour. A change of step slides the long one along.
class StepDots : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    static constexpr qreal kHeight = 8;
    static constexpr qreal kShort = 8;
    static constexpr qreal kLong = 22;
    static constexpr qreal kSpacing = 6;

    explicit StepDots(QWidget* parent = nullptr);

    void setStep(NewSpaceStep step, bool animated);
    NewSpaceStep step() const { return m_step; }

    // The width of each dot when the long one stands at `position` (0 to 2, between
    // two steps while sliding).
    static std::array<qreal, 3> widths(qreal position);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NewSpaceStep m_step = NewSpaceStep::pick;
    QVariantAnimation m_position;
};

} // namespace ovl
