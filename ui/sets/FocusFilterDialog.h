#pragma once

#include "model/lock/Uuid.h"

#include <QDialog>

#include <optional>
#include <string_view>
#include <vector>

class QRadioButton;

namespace ovl {

class AppState;

// How the focus filter is offered, to the desktop and in Ombrivel's own window.
inline constexpr std::string_view kFocusFilterTitle = "Focus on a Space Set";
inline constexpr std::string_view kFocusFilterDescription =
    "While Do Not Disturb is on, Ombrivel opens the Set\u2019s Spaces and mutes or quits the others, as the "
    "Set "
    "says. When it ends, they can alert you again.";

// One choice of the focus filter: no Set, or one Set.
struct FocusFilterChoice {
    std::optional<Uuid> setID;
    QString title;
    QString subtitle;
};

// "No Space Set", then every Set in display order.
std::vector<FocusFilterChoice> focusFilterChoices(const AppState& state);

// Where the user picks the Set that the desktop's do-not-disturb focuses on. A choice
// counts at once; it acts the next time do-not-disturb turns on or off.
class FocusFilterDialog : public QDialog {
    Q_OBJECT

public:
    explicit FocusFilterDialog(AppState& state, QWidget* parent = nullptr);

    // The button of the choice for that Set (none: "No Space Set"); null when the Set
    // is not offered.
    QRadioButton* choiceButton(const std::optional<Uuid>& setID) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void fitHeight();

    AppState& m_state;
    QWidget* m_choices;
    std::vector<std::pair<std::optional<Uuid>, QRadioButton*>> m_buttons;
};

// Shows the dialog over `host`'s window, or brings the one already open forward.
void openFocusSettings(AppState& state, QWidget* host);

} // namespace ovl
