#include "ui/switcher/SpaceSwitcherPanel.h"

#include "platform/LaunchActivation.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace ovl {

SpaceSwitcherPanel::SpaceSwitcherPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Space Switcher"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The content stays at the top when it becomes shorter than the panel.
    layout->setAlignment(Qt::AlignTop);
}

void SpaceSwitcherPanel::setContentView(QWidget* content)
{
    // The old content may be the one whose key or click led here: it goes once
    // the event is over.
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    content->setParent(this);
    layout()->addWidget(content);
    QSize size = content->sizeHint().expandedTo(content->minimumSize()).boundedTo(content->maximumSize());
    if (content->hasHeightForWidth())
        size.setHeight(content->heightForWidth(size.width()));
    setFixedSize(size);
    content->show();
}

QRect SpaceSwitcherPanel::placement(const QRect& visible, const QSize& size)
{
    const double centreX = visible.x() + visible.width() / 2.0;
    const double centreY = visible.y() + visible.height() / 2.0;
    // Screen coordinates grow downward here: raising the panel lowers its y.
    const double x = centreX - size.width() * 0.5;
    const double y = centreY - size.height() * 0.5 - 0.12 * visible.height();
    return QRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), size.width(),
                 size.height());
}

void SpaceSwitcherPanel::place()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    setGeometry(placement(screen->availableGeometry(), size()));
}

void SpaceSwitcherPanel::makeKey()
{
    // Asked of the window manager with the server's clock: the switcher comes up over
    // another app at the user's key, which a stale time would make a mere request for
    // attention.
    platform::bringWindowForward(windowHandle(), {});
}

bool SpaceSwitcherPanel::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate)
        emit resignedKey();
    return QWidget::event(event);
}

} // namespace ovl
