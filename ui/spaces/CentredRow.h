#pragma once

#include <QHBoxLayout>
#include <QWidget>

namespace ovl {

// `widget` at most `maxWidth` wide, centred in a row. Stretches beside it rather than
// an alignment keep its height following its width, so wrapped texts show whole.
inline QHBoxLayout* centredRow(QWidget* widget, int maxWidth)
{
    widget->setMaximumWidth(maxWidth);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(widget, 100);
    row->addStretch(1);
    return row;
}

} // namespace ovl
