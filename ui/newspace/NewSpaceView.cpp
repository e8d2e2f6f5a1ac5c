/*
 * Frames the three steps of making a Space with a header, a stack of pages and a footer of
 * buttons, driven by NewSpaceState. Its signals lead to showApp and showStep, which replace the
 * customize page and switch the stack; changes of Spaces, builds and running copies ask only for a
 * new header and footer. create turns the form into one Space, stores its id in the state and
 * starts the build, and from then on what is shown follows from that id. Coroutines started from
 * the footer hold no pointer to the sheet, since it may close before they end.
 */
#include "ui/newspace/NewSpaceView.h"

#include "builder/AppCatalog.h"
#include "builder/AppInspector.h"
#include "model/preferences/Preferences.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Divider.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/Logo.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"
#include "ui/newspace/AppPicker.h"
#include "ui/newspace/BuildPages.h"
#include "ui/newspace/BuildProgressRules.h"
#include "ui/newspace/CustomizePage.h"
#include "ui/newspace/NewSpaceCreation.h"
#include "ui/newspace/StepDots.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ovl {

namespace {

using Footer = NewSpaceSheetRules::Footer;

} // namespace

NewSpaceView::NewSpaceView(NewSpaceContext context, NewSpaceRequest request, QWidget* parent)
    : SchemeColored<QDialog>(parent), m_context(std::move(context)), m_sheet(std::move(request)),
      m_refresh([this] {
          refreshHeader();
          refreshFooter();
      })
{
    setObjectName(QStringLiteral("newSpaceSheet"));
    setWindowTitle(QStringLiteral("New Space"));
    setFixedSize(kSize);
    setAutoFillBackground(true);

    m_picker =
        new AppPicker(m_context.state.catalog(), m_sheet, [this](const AppInfo& app) { chooseApp(app); });
    m_customize = new QScrollArea;
    m_customize->setWidgetResizable(true);
    m_customize->setFrameShape(QFrame::NoFrame);
    m_customize->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_customize->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_build = new BuildPages(m_context.state, m_sheet);
    // Pages go in by the order of NewSpaceStep, because showStep uses the step's value as the
    // index: pick is 0, customize 1, building 2.
    m_steps = new QStackedWidget;
    m_steps->addWidget(m_picker);
    m_steps->addWidget(m_customize);
    m_steps->addWidget(m_build);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(new Divider);
    column->addWidget(m_steps, 1);
    column->addWidget(new Divider);
    column->addWidget(makeFooter());

    connect(&m_sheet, &NewSpaceState::stepChanged, this, [this] { showStep(true); });
    connect(&m_sheet, &NewSpaceState::appChanged, this, [this] { showApp(); });
    const auto refresh = [this] { m_refresh.request(); };
    // The name decides at once whether Return creates the Space.
    connect(&m_sheet, &NewSpaceState::formChanged, this,
            [this] { m_create->setEnabled(m_sheet.canCreate()); });
    connect(&m_sheet, &NewSpaceState::createdIDChanged, this, refresh);
    AppState& state = m_context.state;
    // Running copies matter as well: the ready footer offers Open only while the Space does not
    // run.
    follow(this, refresh)
        .on(state, &AppState::spacesChanged, &AppState::buildStatesChanged)
        .on(state.running(), &RunningMonitor::runningChanged);
    applyColors();
    showStep(false);
}

NewSpaceView::~NewSpaceView() = default;

QWidget* NewSpaceView::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(22, 16, 22, 16);
    row->setSpacing(14);
    row->addWidget(new Logo(34), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = textLabel({}, 17, QFont::Bold);
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    m_subtitle = textLabel({}, 12, QFont::Normal);
    m_subtitle->setObjectName(QStringLiteral("sheetSubtitle"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_dots = new StepDots;
    row->addWidget(m_dots, 0, Qt::AlignVCenter);
    return header;
}

// A button comes without a parent and hidden; refreshFooter puts the ones it needs into the row
// and shows them. Auto-default is off because a QDialog would otherwise let the focused button
// answer Return, while here refreshFooter alone names the default.
QPushButton* NewSpaceView::footerButtonNamed(const char* name, const QString& text, bool prominent)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    AccentButtonStyle::apply(button, prominent, true);
    button->hide();
    return button;
}

// Makes and wires the buttons for all footers once; the row itself stays empty until refreshFooter
// fills it.
QWidget* NewSpaceView::makeFooter()
{
    auto* footer = new QWidget;
    m_footerRow = new QHBoxLayout(footer);
    m_footerRow->setContentsMargins(22, 14, 22, 14);
    m_footerRow->setSpacing(10);

    m_chooseAnother = footerButtonNamed("chooseAnotherApp", QStringLiteral("Choose Another App\u2026"));
    m_cancel = footerButtonNamed("cancel", QStringLiteral("Cancel"));
    m_back = footerButtonNamed("back", QStringLiteral("Back"));
    m_create = footerButtonNamed("createSpace", QStringLiteral("Create Space"), true);
    m_delete = footerButtonNamed("deleteSpace", QStringLiteral("Delete This Space"));
    m_close = footerButtonNamed("close", QStringLiteral("Close"));
    m_tryAgain = footerButtonNamed("tryAgain", QStringLiteral("Try Again"), true);
    m_showInOmbrivel = footerButtonNamed("showInOmbrivel", QStringLiteral("Show in Ombrivel"));
    m_done = footerButtonNamed("done", QStringLiteral("Done"));
    m_open = footerButtonNamed("openSpace", {}, true);
    m_hide = footerButtonNamed("hide", QStringLiteral("Hide"));
    m_footerHint = textLabel({}, 11.5, QFont::Normal);
    m_footerHint->setText(QStringLiteral("You can close this; building carries on."));
    m_footerHint->hide();

    connect(m_chooseAnother, &QPushButton::clicked, this, [this] { chooseAnotherApp(); });
    for (QPushButton* closing : {m_cancel, m_close, m_hide})
        connect(closing, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_back, &QPushButton::clicked, this, [this] { m_sheet.setStep(Step::pick); });
    connect(m_create, &QPushButton::clicked, this, [this] { create(); });
    connect(m_tryAgain, &QPushButton::clicked, this, [this] {
        if (const auto id = m_sheet.createdID()) {
            // The old failure is removed before the new attempt, which reuses the Space already
            // made instead of creating a second one.
            m_context.state.buildCommands().clearFailedBuild(*id);
            startBuild(*id);
        }
    });
    // The coroutine gets a pointer to the state and its own copy of the id, so the deletion
    // carries on after reject has closed the sheet.
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (const auto created = m_sheet.createdID())
            [](AppState* state, Uuid id) -> QCoro::Task<> {
                co_await state->deleteSpace(id);
            }(&m_context.state, *created);
        reject();
    });
    for (QPushButton* revealing : {m_showInOmbrivel, m_done}) {
        connect(revealing, &QPushButton::clicked, this, [this] {
            if (const auto id = m_sheet.createdID())
                reveal(*id);
            reject();
        });
    }
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (const auto created = m_sheet.createdID()) {
            // Goes on after the sheet has closed: it holds the state and the window
            // manager's reveal, never the sheet.
            [](AppState* state, std::function<void(const Uuid&)> reveal, Uuid id) -> QCoro::Task<> {
                co_await state->openSpace(id);
                if (reveal)
                    reveal(id);
            }(&m_context.state, m_context.revealSpace, *created);
        }
        reject();
    });
    return footer;
}

CustomizePage* NewSpaceView::customizePage() const
{
    // The scroll area holds the wrapper with the margins, so the page is searched for below it.
    // The result is null until an app has been chosen.
    return m_customize->widget() ? m_customize->widget()->findChild<CustomizePage*>() : nullptr;
}

QString NewSpaceView::title() const
{
    return m_title->text();
}

QString NewSpaceView::subtitle() const
{
    return m_subtitle->text();
}

QList<QPushButton*> NewSpaceView::footerButtons() const
{
    // Reads the row itself, so the order is left to right; the stretch has no widget and the hint
    // is no button, and the cast drops both.
    QList<QPushButton*> shown;
    for (int i = 0; i < m_footerRow->count(); ++i)
        if (auto* button = qobject_cast<QPushButton*>(m_footerRow->itemAt(i)->widget()))
            shown << button;
    return shown;
}

QPushButton* NewSpaceView::footerButton(const QString& text) const
{
    for (QPushButton* button : footerButtons())
        if (button->text() == text)
            return button;
    return nullptr;
}

NewSpaceState::Suggest NewSpaceView::suggester() const
{
    // Captures the state, not the sheet, and reads the Spaces when called, so a suggestion takes
    // account of Spaces added since.
    AppState* state = &m_context.state;
    return [state](const AppInfo& app) { return suggestNameAndColor(app.bundleID, state->spaces()); };
}

void NewSpaceView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window gets show events again, for example after being minimised; applying the defaults
    // then would overwrite options the user has changed.
    if (m_hasShown)
        return;
    m_hasShown = true;
    // The options start as the user's defaults, the app list is rescanned when old,
    // then the request's app (if any) is taken as if picked.
    m_sheet.applyOnShow(m_context.state.prefs().defaultOptions(), suggester());
    m_context.state.catalog().refreshIfStale();
    // applyOnShow may have moved the step through stepChanged, which animates; this call sets the
    // dots again without animation.
    showStep(false);
}

// Runs on appChanged, which the state emits before stepChanged, so the name field exists by the
// time the customize footer wants to focus it. takeWidget hands the old page to the caller, hence
// the delete; on the first choice it returns null, which delete accepts.
void NewSpaceView::showApp()
{
    if (!m_sheet.app())
        return;
    // The page belongs to one app; a new choice gets a new page.
    delete m_customize->takeWidget();
    auto* page = new CustomizePage(m_sheet, *m_sheet.app());
    auto* margins = new QWidget;
    // The page is as tall as its texts wrapped at the page's width: the wrapped
    // texts' minimum heights (at their narrowest) would leave a gap under the page.
    margins->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* padded = new QVBoxLayout(margins);
    padded->setContentsMargins(22, 22, 22, 22);
    padded->addWidget(page);
    padded->addStretch(1);
    m_customize->setWidget(margins);
}

void NewSpaceView::showStep(bool animated)
{
    const Step step = m_sheet.step();
    m_steps->setCurrentIndex(static_cast<int>(step));
    m_dots->setStep(step, animated);
    refreshHeader();
    refreshFooter();
}

void NewSpaceView::refreshHeader()
{
    // Failure is looked for on the building step only, and it comes before headerTexts, which has
    // no case for it.
    const bool failed =
        m_sheet.step() == Step::building &&
        BuildProgressRules::page(true, NewSpaceSheetRules::buildStateOf(m_sheet.createdID(), m_context.state),
                                 false) == BuildProgressRules::Page::failure;
    const auto texts =
        failed ? NewSpaceSheetRules::failedBuildHeaderTexts()
               : NewSpaceSheetRules::headerTexts(
                     m_sheet.step(), NewSpaceSheetRules::isReady(m_sheet.createdID(), m_context.state));
    m_title->setText(texts.title);
    m_subtitle->setText(texts.subtitle);
    // The sheet is a window of its own here: its title says where it is, in the
    // window list too, a failed build included.
    setWindowTitle(failed ? BuildProgressRules::failureTitle() : texts.title);
}

void NewSpaceView::refreshFooter()
{
    const AppState& state = m_context.state;
    const std::optional<Uuid>& id = m_sheet.createdID();
    // Empty before creation and also once the Space has been deleted, and footer then cannot
    // answer ready.
    const std::optional<Space> space = id ? state.spaceWithID(*id) : std::nullopt;
    const Footer before = m_footer;
    m_footer = NewSpaceSheetRules::footer(m_sheet.step(), NewSpaceSheetRules::buildStateOf(id, state),
                                          NewSpaceSheetRules::isReady(id, state), space);
    m_create->setEnabled(m_sheet.canCreate());

    std::vector<QWidget*> leading;
    std::vector<QWidget*> trailing;
    // Stays null for pick, failed and inProgress, and for ready while the copy runs; the loop
    // further down then leaves the sheet without a default button.
    QPushButton* byDefault = nullptr;
    switch (m_footer) {
    case Footer::pick:
        leading = {m_chooseAnother};
        trailing = {m_cancel};
        break;
    case Footer::customize:
        leading = {m_back};
        trailing = {m_cancel, m_create};
        byDefault = m_create;
        break;
    case Footer::failed:
        leading = {m_delete};
        trailing = {m_close, m_tryAgain};
        break;
    case Footer::ready:
        leading = {m_showInOmbrivel};
        trailing = {m_done};
        // The Space can be read here without a check, because footer answers ready only when it
        // holds a value.
        if (!state.running().isRunning(space->id)) {
            m_open->setText(NewSpaceSheetRules::openButtonTitle(*space));
            trailing.push_back(m_open);
            byDefault = m_open;
        }
        break;
    case Footer::inProgress:
        trailing = {m_footerHint, m_hide};
        break;
    }

    // The row is laid out again only when its buttons change: hiding a button that
    // has the focus would move the focus on.
    std::vector<QWidget*> shown = leading;
    shown.push_back(nullptr); // the space between the two groups
    shown.insert(shown.end(), trailing.begin(), trailing.end());
    if (shown != m_footerShown) {
        m_footerShown = shown;
        // takeAt gives up ownership of the item, so it is deleted here; the widget does not belong
        // to the item and is kept, hidden, for later.
        while (QLayoutItem* item = m_footerRow->takeAt(0)) {
            if (QWidget* widget = item->widget())
                widget->hide();
            delete item;
        }
        for (QWidget* widget : shown) {
            if (widget) {
                m_footerRow->addWidget(widget, 0, Qt::AlignVCenter);
                widget->show();
            } else {
                m_footerRow->addStretch(1);
            }
        }
    }
    // The search covers buttons inside the pages too, so none of them can stay the default beside
    // the footer's.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setDefault(button == byDefault);
    // Refreshes also come with changes of Spaces and builds, so the focus moves only when the
    // footer becomes a different one, and typing is not interrupted. m_focusedOnce covers the
    // first run, where the footer may equal the starting value of m_footer.
    if (m_footer != before || !m_focusedOnce)
        focusFirstControl();
}

void NewSpaceView::focusFirstControl()
{
    // Each page starts at its main control, so the keyboard always knows where it is.
    m_focusedOnce = true;
    QWidget* first = nullptr;
    switch (m_footer) {
    case Footer::pick:
        first = m_picker->searchField();
        break;
    case Footer::customize:
        if (CustomizePage* page = customizePage())
            first = page->nameField();
        break;
    case Footer::failed:
        first = m_tryAgain;
        break;
    case Footer::ready:
        // isHidden tells whether refreshFooter left the button out, while isVisible would also be
        // false as long as the sheet itself is not shown.
        first = m_open->isHidden() ? m_done : m_open;
        break;
    case Footer::inProgress:
        first = m_hide;
        break;
    }
    if (first)
        first->setFocus();
}

// Shared by the picker's callback and chooseAnotherApp; the page and the step change through the
// state's signals, not here.
void NewSpaceView::chooseApp(const AppInfo& app)
{
    m_sheet.chooseApp(app, suggester());
}

void NewSpaceView::chooseAnotherApp()
{
    const std::optional<std::filesystem::path> bundle = m_context.chooseAppBundle(this);
    if (!bundle)
        return;
    AppInfo app;
    try {
        app = AppInspector::inspect(*bundle);
    } catch (const std::exception& error) {
        m_context.state.showAlert("That isn\u2019t an app", error.what());
        return;
    }
    // The state would refuse such an app silently; testing for it here first lets the alert give
    // the reason.
    if (app.support.kind() == SupportLevel::Kind::unsupported) {
        m_context.state.showAlert(app.name + " can\u2019t be cloned", app.support.reason());
        return;
    }
    chooseApp(app);
}

void NewSpaceView::create()
{
    // One Space per sheet, however often the button is pressed.
    if (!m_sheet.app() || m_sheet.createdID())
        return;
    // The id is stored before the step changes, because showStep looks up the Space and its build
    // by that id. The build starts last, when the sheet has already turned to the building page.
    const Uuid id = NewSpaceCreation::create(m_context.state, m_sheet.form(), *m_sheet.app());
    m_sheet.setCreatedID(id);
    reveal(id);
    m_sheet.setStep(Step::building);
    startBuild(id);
}

void NewSpaceView::reveal(const Uuid& id)
{
    if (m_context.revealSpace)
        m_context.revealSpace(id);
}

// Reads openWhenReady at the time of the call, so a retry goes by the form's present value.
void NewSpaceView::startBuild(const Uuid& id)
{
    NewSpaceCreation::startBuild(m_context.state, id, m_sheet.form().openWhenReady);
}

// QDialog turns Escape into reject. The test goes by m_footer, so the key is swallowed under the
// failed and ready footers as well as under inProgress.
void NewSpaceView::keyPressEvent(QKeyEvent* event)
{
    // Escape is the Cancel of the first two steps; while building, only the footer's
    // buttons close the sheet.
    if (event->key() == Qt::Key_Escape && m_footer != Footer::pick && m_footer != Footer::customize) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void NewSpaceView::applyColors()
{
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Palette::windowBackground());
    colors.setColor(QPalette::WindowText, Palette::text());
    colors.setColor(QPalette::Base, Palette::cardBackground());
    colors.setColor(QPalette::Text, Palette::text());
    colors.setColor(QPalette::PlaceholderText, Palette::secondaryText());
    colors.setColor(QPalette::Button, Palette::cardBackground());
    colors.setColor(QPalette::ButtonText, Palette::text());
    colors.setColor(QPalette::Highlight, Palette::accent());
    colors.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(colors);
    setTextColor(m_subtitle, Palette::secondaryText());
    setTextColor(m_footerHint, Palette::secondaryText());
    // The icon is made with the text colour of the moment, so it has to be made anew whenever the
    // colours are applied.
    m_back->setIcon(symbolIcon("chevron.left", Palette::text()));
    m_back->setIconSize(QSize(11, 11));
}

} // namespace ovl
