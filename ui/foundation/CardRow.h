#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QWidget>

class QHBoxLayout;

namespace ovl {

// One row of a card: its content side by side, centred vertically and 10 apart,
// padded 12 across and 9 up and down, with a divider below it when asked (indented
// 12 on the leading edge).
class CardRow : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    static constexpr int kInset = 12;

    explicit CardRow(bool showDivider = false, QWidget* parent = nullptr);

    void setShowDivider(bool show);
    bool showDivider() const { return m_showDivider; }

    void addContent(QWidget* view, int stretch = 0);
    // Pushes what follows to the trailing edge.
    void addStretch();
    QHBoxLayout* contentLayout() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showDivider;
    QHBoxLayout* m_content;
};

} // namespace ovl
