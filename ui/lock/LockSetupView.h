/*
 * Declares the setup sheet's widget, which holds its LockSetupModel by value and reports through
 * the callback given to its constructor. LockSheet::setUp builds the view, places it in a panel
 * and waits for the first call of that callback. Closing the panel from outside arrives here as a
 * call to cancel, so that path has to end in the same callback.
 */
#pragma once

#include "model/Space.h"
#include "ui/actions/LockSheets.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/lock/LockSetupModel.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ovl {

class PatternPad;
class PinEntry;
class SymbolDisc;

// The sheet in which the user decides how a Space unlocks and, for a method with a
// secret of its own, types it twice (LockSetupModel). Its only output is `finish`:
// the result, or none on Cancel.
class LockSetupView : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    static constexpr int kWidth = 440;

    // LockSheet::setUp evaluates canUseTouchID once, before building the sheet.
    LockSetupView(const Space& space, SpaceLock::Method initialMethod, bool fixedMethod, bool canUseTouchID,
                  std::function<void(std::optional<LockSetupResult>)> finish, QWidget* parent = nullptr);

    const LockSetupModel& model() const { return m_model; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* problemLabel() const { return m_problemText; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* defaultButton() const { return m_default; }
    QAbstractButton* methodCard(SpaceLock::Method method) const;
    // Null until an input is assigned, like the other input accessors below, so test the pointer
    // before use.
    PinEntry* pinEntry() const { return m_pin; }
    PatternPad* patternPad() const { return m_pattern; }
    QLineEdit* secretField() const { return m_secret; }
    QLineEdit* questionField() const { return m_questionField; }
    QCheckBox* touchIDCheckbox() const { return m_touchID; }

    void advance();
    void goBack();
    // Must reach the finish callback before returning: the panel closes straight afterwards, and
    // the waiting coroutine then reads the answer.
    void cancel();

private:
    void rebuildBody();
    QWidget* makeCards();
    QWidget* makeInput();
    void refresh();
    void applyColors() override;

    LockSetupModel m_model;
    QColor m_tint;
    // With LockSheet, calling this closes the panel; the panel's deletion is deferred, so the view
    // outlives the call.
    std::function<void(std::optional<LockSetupResult>)> m_finish;
    bool m_finished = false;

    SymbolDisc* m_disc;
    QLabel* m_title;
    QLabel* m_subtitle;
    QVBoxLayout* m_bodyHolder;
    QWidget* m_body = nullptr;
    std::map<SpaceLock::Method, QAbstractButton*> m_cards;
    PinEntry* m_pin = nullptr;
    PatternPad* m_pattern = nullptr;
    QLineEdit* m_secret = nullptr;
    QLineEdit* m_questionField = nullptr;
    QLabel* m_questionText = nullptr;
    QCheckBox* m_touchID = nullptr;
    QWidget* m_problem;
    QLabel* m_problemSymbol;
    QLabel* m_problemText;
    QPushButton* m_back;
    QPushButton* m_cancel;
    QPushButton* m_default;
};

} // namespace ovl
