#pragma once

#include <QAction>
#include <QKeySequence>

#include <functional>

class QMenu;
class QWidget;

namespace ovl {

// A standard command (undo, copy, close, minimize…): it goes to whatever takes it
// now, the widget with the keyboard focus or the active window, and it is offered
// only while something can take it. Its menu checks that each time it opens.
class StandardMenuItem : public QAction {
    Q_OBJECT

public:
    using Check = std::function<bool()>;

    // `canPerform` none: the command has no counterpart here and stays disabled.
    StandardMenuItem(const QString& title, const QKeySequence& key, Check canPerform,
                     std::function<void()> perform, QObject* parent = nullptr);

    // Sends the slot (such as "copy()") to the focused widget, when it has one.
    static StandardMenuItem* focusCommand(const QString& title, const QKeySequence& key, const char* slot,
                                          QObject* parent);
    // Acts on the active window; `applies` narrows the windows it is offered for.
    static StandardMenuItem* windowCommand(const QString& title, const QKeySequence& key,
                                           std::function<void(QWidget&)> perform, QObject* parent,
                                           std::function<bool(const QWidget&)> applies = {});
    static StandardMenuItem* unavailable(const QString& title, const QKeySequence& key, QObject* parent);

    bool isAvailable() const { return static_cast<bool>(m_canPerform); }
    // Enables the item when something can take the command now.
    void validate();
    // Items are checked while their menu is open; closed, every available one takes
    // its key, and the command itself finds what takes it.
    static void validateWhileOpen(QMenu& menu);

private:
    Check m_canPerform;
    std::function<void()> m_perform;
};

} // namespace ovl
