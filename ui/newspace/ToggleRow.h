#pragma once

#include "ui/foundation/SchemeAware.h"
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;

namespace ovl {

// One row of a switch card: the title, an optional detail on the same line, and a
// small switch at the trailing edge. A locked row shows a lock and a switch that
// cannot be changed. The caller owns the value: it sets it, and a click reports the
// new one through toggled.
class ToggleRow : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    ToggleRow(const QString& title, std::optional<QString> detail, bool locked, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setOn(bool on);
    bool isOn() const;
    bool isLocked() const { return m_locked; }
    QString title() const;
    std::optional<QString> detail() const { return m_detail; }
    QAbstractButton* toggle() const { return m_switch; }
    QLabel* lockMark() const { return m_lock; }

signals:
    void toggled(bool on);

private:
    void applyColors() override;

    std::optional<QString> m_detail;
    bool m_locked;
    QLabel* m_title;
    QLabel* m_detailLabel = nullptr;
    QLabel* m_lock = nullptr;
    QAbstractButton* m_switch;
};

} // namespace ovl
