#pragma once

#include <QLabel>

namespace ovl {

// A one-line text that gives up room when the row is short of it, cutting the text
// with an ellipsis at the end instead of widening the row.
class ElidingLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // The text as drawn at the label's width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ovl
