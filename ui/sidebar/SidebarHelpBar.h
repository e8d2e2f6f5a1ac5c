#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace ovl {

class AppState;

// One of the two small buttons at the sidebar's foot: a symbol, a title and, when
// something waits, a dot, on a bordered card that takes the clicks on all of it.
class HelpPill : public SchemeAware<QAbstractButton> {
    Q_OBJECT

public:
    HelpPill(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    bool hasDot() const { return m_dot; }
    void setDot(bool dot);
    void setTitle(const QString& title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    bool m_dot = false;
};

// The row at the foot of the sidebar: "Updates" leads to the Updates page and checks
// for a newer Ombrivel (with a dot while one is out or a Space waits for an update);
// "Report Bug" opens the support form. Follows the update check and the Spaces.
class SidebarHelpBar : public QWidget {
    Q_OBJECT

public:
    // `checkForUpdates` shows the Updates page and starts a check; `reportBug` opens
    // an empty problem report.
    SidebarHelpBar(AppState& state, std::function<void()> checkForUpdates, std::function<void()> reportBug,
                   QWidget* parent = nullptr);

    HelpPill* updatesButton() const { return m_updates; }
    HelpPill* reportButton() const { return m_report; }

private:
    void refresh();

    AppState& m_state;
    HelpPill* m_updates;
    HelpPill* m_report;
};

} // namespace ovl
