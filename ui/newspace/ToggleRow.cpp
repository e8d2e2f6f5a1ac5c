/*
 * Builds the row and keeps two directions of change apart. A change of the switch by the user is
 * passed on as toggled, while setOn changes it silently, so an owner that writes its value does
 * not hear it back. Locking is decided once, in the constructor.
 */
#include "ui/newspace/ToggleRow.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Switch.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace ovl {

ToggleRow::ToggleRow(const QString& title, std::optional<QString> detail, bool locked, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_detail(std::move(detail)), m_locked(locked),
      m_title(new QLabel(title)), m_switch(new Switch(title))
{
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Drawing::systemFont(12.5, QFont::Normal));
    // The layout is installed on the row, so labels and switch created without a parent become its
    // children when added.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 9, 14, 9);
    row->setSpacing(8);
    row->addWidget(m_title);
    if (m_detail) {
        m_detailLabel = new QLabel(*m_detail);
        m_detailLabel->setTextFormat(Qt::PlainText);
        m_detailLabel->setFont(Drawing::systemFont(11, QFont::Normal));
        m_detailLabel->setMinimumWidth(0);
        // The text's own width is ignored, so a long detail gets only the space left over and
        // cannot widen the row.
        m_detailLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(m_detailLabel, 1);
    } else {
        row->addStretch(1);
    }
    if (m_locked) {
        m_lock = new QLabel;
        m_lock->setFixedSize(10, 10);
        row->addWidget(m_lock);
        // Done before toggled is connected below, so locking a row on reports nothing. setOn
        // returns early for a locked row, so it stays on.
        m_switch->setChecked(true);
        m_switch->setEnabled(false);
    }
    row->addWidget(m_switch);
    connect(m_switch, &QAbstractButton::toggled, this, &ToggleRow::toggled);
    applyColors();
}

void ToggleRow::setTitle(const QString& title)
{
    m_title->setText(title);
    m_switch->setAccessibleName(title);
}

QString ToggleRow::title() const
{
    return m_title->text();
}

void ToggleRow::setOn(bool on)
{
    if (m_locked)
        return;
    // Blocks the switch's signals until the end of the function; without it, toggled would fire
    // for the owner's own change.
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(on);
}

bool ToggleRow::isOn() const
{
    return m_switch->isChecked();
}

void ToggleRow::applyColors()
{
    setTextColor(m_title, Palette::text());
    if (m_detailLabel)
        setTextColor(m_detailLabel, Palette::secondaryText());
    // The colour is part of the pixmap, so the lock has to be drawn anew for a new palette.
    if (m_lock)
        m_lock->setPixmap(symbolPixmap("lock.fill", 10, Palette::secondaryText(), devicePixelRatioF()));
}

} // namespace ovl
