#pragma once

#include "builder/AppInfo.h"
#include "ui/foundation/SchemeAware.h"

#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ovl {

class BadgePicker;
class ChipButton;
class ColorSwatchPicker;
class DisclosureGroup;
class DockPreview;
class NewSpaceState;
class SeparationSummary;
class ToggleRow;

// "Make it yours": the chosen app, the Space's name (typed or from a chip), colour,
// badge and switches, a live Dock preview, and what the Space keeps separate. Every
// control writes the sheet's form at once and redraws from it; the page keeps
// nothing and stores nothing.
class CustomizePage : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    CustomizePage(NewSpaceState& sheet, const AppInfo& app, QWidget* parent = nullptr);

    QPushButton* changeButton() const { return m_change; }
    QWidget* supportNote() const { return m_note; }
    QLineEdit* nameField() const { return m_name; }
    const std::vector<ChipButton*>& chips() const { return m_chips; }
    QLabel* nameCaption() const { return m_caption; }
    ColorSwatchPicker* colorPicker() const { return m_colors; }
    BadgePicker* badgePicker() const { return m_badge; }
    DockPreview* preview() const { return m_preview; }
    // The switch card's rows shown, top to bottom.
    QList<ToggleRow*> shownToggleRows() const;
    ToggleRow* bringOverRow() const { return m_bringOver; }
    DisclosureGroup* details() const { return m_details; }
    SeparationSummary* summary() const { return m_summary; }

private:
    QWidget* makeHeader();
    QWidget* makeSupportNote();
    QWidget* makeNameBlock();
    QWidget* makeSwitchCard();
    void sync();
    void applyColors() override;
    void orderTabs();

    NewSpaceState& m_sheet;
    AppInfo m_app;
    QPushButton* m_change = nullptr;
    QWidget* m_note = nullptr;
    QLabel* m_noteText = nullptr;
    QWidget* m_nameBox = nullptr;
    QLineEdit* m_name = nullptr;
    std::vector<ChipButton*> m_chips;
    QLabel* m_caption = nullptr;
    std::vector<QLabel*> m_blockLabels;
    ColorSwatchPicker* m_colors = nullptr;
    BadgePicker* m_badge = nullptr;
    DockPreview* m_preview = nullptr;
    std::vector<ToggleRow*> m_rows;
    std::vector<QWidget*> m_rowDividers; // the divider above each row but the first
    ToggleRow* m_bringOver = nullptr;
    ToggleRow* m_titleBar = nullptr;
    ToggleRow* m_ring = nullptr;
    ToggleRow* m_login = nullptr;
    ToggleRow* m_lock = nullptr;
    ToggleRow* m_openWhenReady = nullptr;
    DisclosureGroup* m_details = nullptr;
    SeparationSummary* m_summary = nullptr;
};

} // namespace ovl
