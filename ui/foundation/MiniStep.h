#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QWidget>

class QLabel;

namespace ovl {

// One numbered step of a how-to: the number in an accent circle, a title and a
// sentence or two that wraps, on a card. It takes the width it is given and grows
// downward, its content at the top.
class MiniStep : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    MiniStep(int number, const QString& title, const QString& text, QWidget* parent = nullptr);

    QString title() const;
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors() override;

    QLabel* m_title;
    QLabel* m_text;
};

} // namespace ovl
