#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QAbstractButton>

#include <optional>

namespace ovl {

// One entry of the main window's sidebar: an icon 22 points square, a title on one
// line and, at the right, an optional dot and an optional count. Selected, it is
// white on the warm gradient; under the pointer, faintly tinted. A click anywhere on
// it, empty parts included, runs its action.
class SidebarRow : public SchemeAware<QAbstractButton> {
    Q_OBJECT

public:
    static constexpr int kIconSize = 22;

    // Takes the icon over; it is drawn at the row's left and lets clicks through.
    SidebarRow(const QString& title, QWidget* icon, QWidget* parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString& title);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    std::optional<int> badge() const { return m_badge; }
    // Shown only when 1 or more.
    void setBadge(std::optional<int> badge);
    bool hasDot() const { return m_dot; }
    void setDot(bool dot);
    bool isHovering() const { return m_hovering; }
    QWidget* icon() const { return m_icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateAccessibility();
    QRectF badgeRect() const;

    QWidget* m_icon;
    bool m_selected = false;
    std::optional<int> m_badge;
    bool m_dot = false;
    bool m_hovering = false;
};

} // namespace ovl
