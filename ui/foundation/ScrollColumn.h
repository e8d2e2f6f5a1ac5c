#pragma once

#include <QWidget>

class QVBoxLayout;

namespace ovl {

// The content of a scroll area that fills its width: a column as tall as what it
// holds is at that width, so the scroll range ends at its last row. A plain widget
// takes its layout's minimum as its own, which adds up each wrapped text at its
// narrowest and left a screen of empty column below the content.
class ScrollColumn : public QWidget {
public:
    explicit ScrollColumn(QWidget* parent = nullptr);

    // The column's layout, to fill.
    QVBoxLayout* rows() const { return m_rows; }
    QSize minimumSizeHint() const override;

private:
    QVBoxLayout* m_rows;
};

} // namespace ovl
