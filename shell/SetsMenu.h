#pragma once

#include "model/SpaceSet.h"

#include <QObject>
#include <QString>

#include <optional>

class QMenu;

namespace ovl {

class MenuActions;

// Keeps the Space Sets submenu in step with the Sets: it is rebuilt each time it is
// about to open, so its check mark and tool tips show the state of that moment.
class SetsMenu : public QObject {
    Q_OBJECT

public:
    explicit SetsMenu(MenuActions& actions, QObject* parent = nullptr);
    // The one instance over the shared menu actions, created on first use.
    static SetsMenu& shared();

    // Rebuilds `menu` whenever it is about to open.
    void attach(QMenu& menu);
    // Each Set in Set order (the focused one checked), "Stop Focusing" while a focus
    // is on, then "New Set…" and "Manage Sets…".
    void rebuild(QMenu& menu);

    // "<emoji> <name>".
    static QString itemTitle(const SpaceSet& set);
    // "Focus on <name> (<modifier signs><key>)"; none without a shortcut.
    static std::optional<QString> toolTip(const SpaceSet& set);

private:
    MenuActions& m_actions;
};

} // namespace ovl
