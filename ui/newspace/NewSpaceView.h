#pragma once

#include "ui/foundation/RefreshScheduler.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/navigation/MainUIState.h"
#include "ui/newspace/AppBundlePanel.h"
#include "ui/newspace/NewSpaceSheetRules.h"
#include "ui/newspace/NewSpaceState.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace ovl {

class AppPicker;
class AppState;
class BuildPages;
class CustomizePage;
class StepDots;

// What the sheet works with beyond the application state: how the main window shows
// a Space, and the panel behind "Choose Another App…".
struct NewSpaceContext {
    AppState& state;
    // Selects the Space in the main window. Outlives the sheet: the tasks the sheet
    // starts call it after it has closed.
    std::function<void(const Uuid&)> revealSpace;
    AppBundlePanel chooseAppBundle = AppBundlePanels::run;
};

// The sheet in which the user makes a new Space: pick the app, make it yours, follow
// the first build. One per request, with every field at its start value. The build
// belongs to the application state; closing the sheet stops nothing.
class NewSpaceView : public SchemeColored<QDialog> {
    Q_OBJECT

public:
    using Step = NewSpaceStep;
    static constexpr QSize kSize{800, 640};

    NewSpaceView(NewSpaceContext context, NewSpaceRequest request, QWidget* parent = nullptr);
    ~NewSpaceView() override;

    NewSpaceState& sheet() { return m_sheet; }
    AppPicker* picker() const { return m_picker; }
    // The customize page while an app is chosen.
    CustomizePage* customizePage() const;
    BuildPages* buildPages() const { return m_build; }
    StepDots* stepDots() const { return m_dots; }
    QString title() const;
    QString subtitle() const;
    NewSpaceSheetRules::Footer footer() const { return m_footer; }
    // The footer's buttons shown now, left to right.
    QList<QPushButton*> footerButtons() const;
    QPushButton* footerButton(const QString& text) const;

    // The actions of the sheet, as its controls run them.
    void chooseApp(const AppInfo& app);
    void chooseAnotherApp();
    void create();
    void startBuild(const Uuid& id);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeFooter();
    QPushButton* footerButtonNamed(const char* name, const QString& text, bool prominent = false);
    void showStep(bool animated);
    void showApp();
    void refreshFooter();
    void focusFirstControl();
    void reveal(const Uuid& id);
    void refreshHeader();
    void applyColors() override;
    NewSpaceState::Suggest suggester() const;

    NewSpaceContext m_context;
    NewSpaceState m_sheet;
    bool m_hasShown = false;
    bool m_focusedOnce = false;
    StepDots* m_dots = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QStackedWidget* m_steps = nullptr;
    AppPicker* m_picker = nullptr;
    QScrollArea* m_customize = nullptr;
    BuildPages* m_build = nullptr;
    QHBoxLayout* m_footerRow = nullptr;
    QLabel* m_footerHint = nullptr;
    std::vector<QWidget*> m_footerShown; // as laid out now; none stands for the space
    NewSpaceSheetRules::Footer m_footer = NewSpaceSheetRules::Footer::pick;
    QPushButton* m_chooseAnother = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_tryAgain = nullptr;
    QPushButton* m_showInOmbrivel = nullptr;
    QPushButton* m_done = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_hide = nullptr;
    RefreshScheduler m_refresh;
};

} // namespace ovl
