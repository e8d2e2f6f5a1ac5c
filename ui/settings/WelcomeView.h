#pragma once

#include "ui/foundation/SchemeAware.h"
#include "ui/foundation/SettingsRows.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <string_view>

class QPushButton;

namespace ovl {

class AppState;

// The sheet a first start greets the user with: what Ombrivel does in three steps,
// what it promises, and the way to the first Space. It only closes; the main window
// notes that it was seen.
class WelcomeView : public SchemeColored<QDialog> {
    Q_OBJECT

public:
    static constexpr int kWidth = 600;

    struct Step {
        std::string_view symbol;
        QString title;
        QString text;
    };
    static const std::array<Step, 3>& steps();

    struct Promise {
        std::string_view symbol;
        QString text;
    };
    static const std::array<Promise, 4>& promises();

    // The primary button's title: the first Space, or one more.
    static QString primaryTitle(bool hasSpaces);

    // `newSpace` opens the New Space sheet with nothing chosen; the sheet asks for it a
    // moment after closing, when its own closing is done.
    WelcomeView(AppState& state, std::function<void()> newSpace, QWidget* parent = nullptr);

    QPushButton* primaryButton() const { return m_primary; }

    // Closes the sheet.
    void lookAroundFirst();
    // Closes the sheet, then asks for the New Space sheet.
    void makeFirstSpace();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeBody();
    QWidget* makeButtons();
    void applyColors() override;

    AppState& m_state;
    std::function<void()> m_newSpace;
    TintedLabels m_labels;
    QPushButton* m_primary = nullptr;
};

} // namespace ovl
