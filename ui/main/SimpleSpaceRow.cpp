/*
 * Lays out one Space's icon, label, running dot and button, and fills them together in setSpace().
 * The click handler changes nothing here; it emits toggled(), and the row takes on a new look when
 * its owner calls setSpace() again.
 */
#include "ui/main/SimpleSpaceRow.h"

#include "ui/foundation/PlayStopButton.h"
#include "ui/foundation/RunningDot.h"
#include "ui/foundation/SpaceIcon.h"

#include <QHBoxLayout>
#include <QLabel>

namespace ovl {

SimpleSpaceRow::SimpleSpaceRow(QWidget* parent)
    : QWidget(parent), m_icon(new SpaceIcon(kIconSize, this)), m_label(new QLabel(this)),
      m_dot(new RunningDot(false, this)), m_button(new PlayStopButton(kButtonSize, this))
{
    // A name that looks like HTML is shown literally; QLabel's default would render it as rich
    // text.
    m_label->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 4, 20, 4); // in line with the heading above the list
    layout->setSpacing(10);
    layout->addWidget(m_icon);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_dot);
    layout->addWidget(m_button);
    // The id and the running flag are read at the click, not when connecting, because setSpace()
    // can give the row another Space.
    connect(m_button, &PlayStopButton::clicked, this,
            [this] { emit toggled(m_space.id, m_button->isRunning()); });
}

void SimpleSpaceRow::setSpace(const Space& space, bool running, bool busy)
{
    m_space = space;
    m_icon->setSpace(space);
    m_label->setText(QString::fromStdString(space.displayName()));
    m_dot->setRunning(running);
    m_button->setRunning(running);
    m_button->setBusy(busy);
    m_button->setColorHex(QString::fromStdString(space.colorHex));
}

QString SimpleSpaceRow::label() const
{
    return m_label->text();
}

} // namespace ovl
