#pragma once

#include "ui/foundation/SchemeAware.h"
#include "ui/sets/SetEditorModel.h"
#include "ui/sets/SetMenu.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ovl {

class Card;
class ColorSwatchPicker;
class RowText;
class EmojiGrid;
class SetMembersStrip;
class SetTile;
class ShortcutRecorder;

// The sheet in which a Set is made or changed. Every control edits the sheet's own
// copy; only "Make Set"/"Save" stores it, and "Delete Set…" closes the sheet before it
// asks. One sheet per request.
class SetEditorDialog : public SchemeColored<QDialog> {
    Q_OBJECT

public:
    SetEditorDialog(const SetActions& actions, SetEditRequest request, QWidget* parent = nullptr);

    SetEditorModel& model() { return m_model; }
    QLineEdit* nameField() const { return m_name; }
    QPushButton* primaryButton() const { return m_primary; }
    QPushButton* deleteButton() const { return m_delete; }
    ShortcutRecorder* shortcutRecorder() const { return m_recorder; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeFooter();
    QWidget* makeDetailsCard();
    QWidget* makeMembersSection();
    QWidget* makeOthersSection();
    QWidget* makeShortcutSection();
    void applyColors() override;
    // Shows the copy as it is now; the member rows are made anew.
    void refresh();
    void rebuildMembers();
    void makeMemberRows(const std::vector<Space>& spaces);
    void save();
    void requestDelete();

    SetActions m_actions;
    SetEditorModel m_model;

    SetTile* m_tile = nullptr;
    QLabel* m_title = nullptr;
    SetMembersStrip* m_strip = nullptr;
    QLineEdit* m_name = nullptr;
    QWidget* m_suggestionRow = nullptr;
    std::vector<QToolButton*> m_chips;
    EmojiGrid* m_emoji = nullptr;
    ColorSwatchPicker* m_colours = nullptr;
    QToolButton* m_addEvery = nullptr;
    Card* m_members = nullptr;
    // One row per listed Space: its box, its name and "Also in", its position.
    struct MemberRow {
        Uuid id;
        QCheckBox* tick;
        RowText* text;
        QLabel* badge;
    };
    std::vector<MemberRow> m_memberRows;
    std::vector<std::pair<Uuid, std::string>> m_listed;
    QButtonGroup* m_others = nullptr;
    QLabel* m_othersSentence = nullptr;
    ShortcutRecorder* m_recorder = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_primary = nullptr;
};

} // namespace ovl
