#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace ovl {

// Opens a section of the sidebar: its title in small capitals and, when the section
// can make something new, a "+" at the right.
class SidebarHeader : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    SidebarHeader(const QString& title, std::function<void()> add = {}, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    // None without an add action.
    QToolButton* addButton() const { return m_add; }

private:
    void applyColors() override;

    QString m_title;
    QLabel* m_label;
    QToolButton* m_add = nullptr;
};

} // namespace ovl
