#include "ui/foundation/ScrollColumn.h"

#include <QVBoxLayout>

namespace ovl {

ScrollColumn::ScrollColumn(QWidget* parent) : QWidget(parent), m_rows(new QVBoxLayout(this))
{
    // The scroll area asks the height for the width it gives (the texts wrap); a
    // minimum taken from the layout would win over that height.
    m_rows->setSizeConstraint(QLayout::SetNoConstraint);
}

QSize ScrollColumn::minimumSizeHint() const
{
    return {m_rows->minimumSize().width(), 0};
}

} // namespace ovl
