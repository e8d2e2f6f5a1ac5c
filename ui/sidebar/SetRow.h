#pragma once

#include "model/SpaceSet.h"
#include "ui/sidebar/SidebarRow.h"

#include <functional>

namespace ovl {

// A Set's row in the sidebar: it drags as "set:" and the Set's id, so that another
// Set row can take it, and it takes Sets and Spaces dropped on it. What a drop does
// is `drop`'s to decide; a drag that carries files is left to the window.
class SetRow : public SidebarRow {
    Q_OBJECT

public:
    using Drop = std::function<bool(const QStringList& texts)>;

    SetRow(const SpaceSet& set, Drop drop, QWidget* parent = nullptr);

    const SpaceSet& set() const { return m_set; }
    // Shows the Set as it is now: its name, emoji and colour.
    void setSet(const SpaceSet& set);
    // What the row is dragged as.
    QString dragText() const;
    // While a row's drag runs, its row must outlive it: the sidebar waits to rebuild.
    static bool isDragging() { return s_dragging; }

signals:
    void dragEnded();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    SpaceSet m_set;
    Drop m_drop;
    QPoint m_pressAt;
    QString m_draggedText;
    static inline bool s_dragging = false;
};

} // namespace ovl
