/*
 * Lays out a text beside a switch and passes the switch's clicks on, while values set by code stay
 * silent.
 */
#include "ui/inspector/SettingSwitchRow.h"

#include "ui/foundation/RowText.h"
#include "ui/foundation/Switch.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

namespace ovl {

SettingSwitchRow::SettingSwitchRow(const QString& title, std::optional<QString> detail, QWidget* parent)
    : QWidget(parent), m_text(new RowText(title, std::move(detail), this)), m_switch(new Switch(title, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_text, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &QAbstractButton::clicked, this, &SettingSwitchRow::clicked);
}

void SettingSwitchRow::setOn(bool on)
{
    // setChecked emits toggled on a change; blocking it keeps a listener on toggle() from taking a
    // shown value for the user's.
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(on);
}

bool SettingSwitchRow::isOn() const
{
    return m_switch->isChecked();
}

} // namespace ovl
