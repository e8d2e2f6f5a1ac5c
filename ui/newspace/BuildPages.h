#pragma once

#include "ui/foundation/RefreshScheduler.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/newspace/BuildProgressRules.h"

#include <QWidget>

#include <array>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace ovl {

class AppState;
class BuildProgressIcon;
class Keycaps;
class NewSpaceState;
class StepRowView;

// The building step of the New Space sheet: the new Space's icon with its progress
// ring, and under it the steps of the build, the failure page or the ready page, as
// the application state records the Space's first build. Keeps nothing of its own;
// its buttons are in the sheet's footer, but for the one that copies the log.
class BuildPages : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    BuildPages(AppState& state, const NewSpaceState& sheet, QWidget* parent = nullptr);

    BuildProgressRules::Page page() const { return m_page; }
    BuildProgressIcon* icon() const { return m_icon; }
    const std::array<StepRowView*, 6>& stepRows() const { return m_rows; }
    QLabel* failureMessage() const { return m_failureMessage; }
    QPushButton* copyDetailsButton() const { return m_copyDetails; }
    QLabel* readyTitle() const { return m_readyTitle; }
    QLabel* readyText() const { return m_readyText; }
    // The "Jump to it any time with" row, shown only with a working hot key.
    QWidget* hotKeyRow() const { return m_hotKeyRow; }
    Keycaps* keycaps() const { return m_keycaps; }

private:
    void refresh();
    void applyColors() override;
    QWidget* makeStepList();
    QWidget* makeFailurePage();
    QWidget* makeReadyPage();

    AppState& m_state;
    const NewSpaceState& m_sheet;
    BuildProgressRules::Page m_page = BuildProgressRules::Page::none;
    std::string m_log;
    BuildProgressIcon* m_icon;
    QStackedWidget* m_pages;
    std::array<StepRowView*, 6> m_rows{};
    QLabel* m_failureTitle = nullptr;
    QLabel* m_failureMessage = nullptr;
    QPushButton* m_copyDetails = nullptr;
    QLabel* m_readyTitle = nullptr;
    QLabel* m_readyText = nullptr;
    QWidget* m_hotKeyRow = nullptr;
    QLabel* m_hotKeyText = nullptr;
    Keycaps* m_keycaps = nullptr;
    RefreshScheduler m_refresh;
};

// One step of the build: a tick, a spinner or an empty circle, and the step's text.
class StepRowView : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    explicit StepRowView(QWidget* parent = nullptr);

    void setRow(const BuildProgressRules::StepRow& row);
    const BuildProgressRules::StepRow& row() const { return m_row; }
    bool showsSpinner() const;

private:
    void applyColors() override { applyLook(); }
    void applyLook();

    BuildProgressRules::StepRow m_row;
    QLabel* m_mark;
    QWidget* m_spinner;
    QLabel* m_text;
};

} // namespace ovl
