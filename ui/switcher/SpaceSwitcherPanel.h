#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace ovl {

// The switcher's window: frameless, above other windows, without a taskbar entry,
// taking the keyboard while it is up. Its content is replaced at every showing;
// losing the keyboard is announced so the controller can decide what follows.
class SpaceSwitcherPanel : public QWidget {
    Q_OBJECT

public:
    explicit SpaceSwitcherPanel(QWidget* parent = nullptr);

    // Replaces the content (the previous one is deleted) and sizes the panel to the
    // new content's natural size, which it keeps until the next content.
    void setContentView(QWidget* content);
    QWidget* contentView() const { return m_content; }

    // Centres the panel on the visible area of the screen under the pointer and
    // raises it by 12 % of that area's height; the frame stays when there is no
    // screen.
    void place();
    // The frame for a panel of `size` on a screen whose visible area is `visible`.
    static QRect placement(const QRect& visible, const QSize& size);

    // Makes the panel the window that takes the keyboard.
    void makeKey();

signals:
    void resignedKey();

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QWidget> m_content;
};

} // namespace ovl
