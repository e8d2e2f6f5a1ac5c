/*
 * Menu commands that find their target at the moment they run: the focused widget or the active
 * window. The constructor stores a check and an action; focusCommand() and windowCommand() build
 * both from one lookup, so what is offered and what is acted on agree. validateWhileOpen()
 * switches a menu's items between the live result of the check and mere availability.
 */
#include "shell/StandardMenuItem.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace ovl {

namespace {

// The focused widget when it answers `slot`.
QWidget* focusTaking(const char* slot)
{
    QWidget* widget = QApplication::focusWidget();
    if (!widget || !widget->isEnabled())
        return nullptr;
    // The meta-object knows slots by their normalized signature, so "copy( )" is looked up as
    // "copy()". Inherited slots are found too.
    const QByteArray signature = QMetaObject::normalizedSignature(slot);
    return widget->metaObject()->indexOfSlot(signature.constData()) >= 0 ? widget : nullptr;
}

} // namespace

StandardMenuItem::StandardMenuItem(const QString& title, const QKeySequence& key, Check canPerform,
                                   std::function<void()> perform, QObject* parent)
    : QAction(title, parent), m_canPerform(std::move(canPerform)), m_perform(std::move(perform))
{
    setShortcut(key);
    // Enabled by having a check, not by its result: a disabled action's shortcut does not fire,
    // and no menu may have opened yet to validate the item.
    setEnabled(isAvailable());
    connect(this, &QAction::triggered, this, [this] {
        // Asked again here, since a key can trigger the item while its menu is closed and nothing
        // takes the command.
        if (m_canPerform && m_canPerform() && m_perform)
            m_perform();
    });
}

StandardMenuItem* StandardMenuItem::focusCommand(const QString& title, const QKeySequence& key,
                                                 const char* slot, QObject* parent)
{
    // invokeMethod wants the bare name: "copy()" becomes "copy". The lambdas keep the `slot`
    // pointer itself, so its text must outlive the item, as a literal does.
    const QByteArray name = QByteArray(slot).left(QByteArray(slot).indexOf('('));
    return new StandardMenuItem(
        title, key, [slot] { return focusTaking(slot) != nullptr; },
        [slot, name] {
            if (QWidget* widget = focusTaking(slot))
                QMetaObject::invokeMethod(widget, name.constData());
        },
        parent);
}

StandardMenuItem* StandardMenuItem::windowCommand(const QString& title, const QKeySequence& key,
                                                  std::function<void(QWidget&)> perform, QObject* parent,
                                                  std::function<bool(const QWidget&)> applies)
{
    const auto target = [applies]() -> QWidget* {
        QWidget* window = QApplication::activeWindow();
        return window && (!applies || applies(*window)) ? window : nullptr;
    };
    return new StandardMenuItem(
        title, key, [target] { return target() != nullptr; },
        [target, perform] {
            if (QWidget* window = target())
                perform(*window);
        },
        parent);
}

StandardMenuItem* StandardMenuItem::unavailable(const QString& title, const QKeySequence& key,
                                                QObject* parent)
{
    return new StandardMenuItem(title, key, {}, {}, parent);
}

void StandardMenuItem::validate()
{
    setEnabled(m_canPerform && m_canPerform());
}

void StandardMenuItem::validateWhileOpen(QMenu& menu)
{
    // Listed anew at each signal, so items added after this call are covered.
    const auto items = [&menu] {
        QList<StandardMenuItem*> found;
        for (QAction* action : menu.actions())
            if (auto* item = qobject_cast<StandardMenuItem*>(action))
                found << item;
        return found;
    };
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [items] {
        for (StandardMenuItem* item : items())
            item->validate();
    });
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [items] {
        for (StandardMenuItem* item : items())
            item->setEnabled(item->isAvailable());
    });
}

} // namespace ovl
