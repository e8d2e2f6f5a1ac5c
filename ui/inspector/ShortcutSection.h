#pragma once

#include "model/KeyCombo.h"
#include "ui/inspector/InspectorCard.h"

#include <optional>

class QBoxLayout;

namespace ovl {

class RowText;
class SettingSwitchRow;
class ShortcutRecorder;

// The Space's global shortcut and whether it opens at login. Both live in Ombrivel,
// not in the copy, so neither is stored with a rebuild.
class ShortcutSection : public InspectorCard {
    Q_OBJECT

public:
    explicit ShortcutSection(const InspectorContext& context, QWidget* parent = nullptr);

    void showSpace(const Space& space) override;

    // Why the recorder may not take `combo` for this Space: the switcher's shortcut, or
    // the first other Space in stored order holding it. None when it is free.
    std::optional<QString> validateShortcut(const KeyCombo& combo) const;

    RowText* shortcutText() const { return m_shortcutText; }
    ShortcutRecorder* recorder() const { return m_recorder; }
    SettingSwitchRow* loginRow() const { return m_login; }

protected:
    bool event(QEvent* event) override;

private:
    void refresh();
    // Side by side when the recorder, with its complaint, leaves the title room;
    // else the recorder goes below the title.
    void arrangeShortcutRow();

    InspectorContext m_context;
    Uuid m_spaceID;
    QBoxLayout* m_shortcutRow;
    RowText* m_shortcutText;
    ShortcutRecorder* m_recorder;
    SettingSwitchRow* m_login;
};

} // namespace ovl
