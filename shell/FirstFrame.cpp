#include "shell/FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <utility>

namespace ovl {

namespace {

// Longest the work waits for an exposure that does not come.
constexpr std::chrono::seconds kLongestWait(2);

// Watches the window's exposure; runs the work once, after the exposure was handled
// (the widgets paint while it is), and then goes.
class FrameWatch final : public QObject {
public:
    FrameWatch(QWindow* window, std::function<void()> work) : QObject(window), m_work(std::move(work))
    {
        window->installEventFilter(this);
        QTimer::singleShot(kLongestWait, this, [this] { finish(); });
    }
    // A window that goes before its first frame still lets the work run.
    ~FrameWatch() override
    {
        if (m_work && QCoreApplication::instance())
            QTimer::singleShot(0, QCoreApplication::instance(), std::move(m_work));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            QMetaObject::invokeMethod(
                this, [this] { finish(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void finish()
    {
        if (!m_work)
            return;
        const auto work = std::exchange(m_work, nullptr);
        deleteLater();
        work();
    }

    std::function<void()> m_work;
};

} // namespace

void afterFirstFrame(QWidget* window, std::function<void()> work)
{
    QWindow* handle = window && window->isVisible() ? window->windowHandle() : nullptr;
    if (!handle || handle->isExposed()) {
        QTimer::singleShot(0, std::move(work));
        return;
    }
    new FrameWatch(handle, std::move(work));
}

} // namespace ovl
