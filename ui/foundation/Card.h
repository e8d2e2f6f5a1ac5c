#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QWidget>

class QVBoxLayout;

namespace ovl {

// A rounded panel: its content stacked top to bottom, padded on every edge, on the
// card fill with a thin border.
class Card : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 12;

    explicit Card(int padding = 14, QWidget* parent = nullptr);

    void setPadding(int padding);
    int padding() const { return m_padding; }

    // Views added here are stacked without spacing.
    void addContent(QWidget* view);
    QVBoxLayout* contentLayout() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_padding;
    QVBoxLayout* m_content;
};

} // namespace ovl
