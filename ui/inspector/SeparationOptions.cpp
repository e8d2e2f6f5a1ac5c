/*
 * Lets the user choose how far a Space's copy is separated and which extra arguments it starts
 * with. The free functions decide which switches apply and how typed text becomes arguments; the
 * card turns both into widgets. Two sources feed the card: showSpace brings the stored options,
 * while the SpaceInspectorState brings the unsaved argument text and whether the group is open.
 * Edits to the field go to the inspector state at once, but reach the Space only through
 * saveArguments.
 */
#include "ui/inspector/SeparationOptions.h"

#include "state/AppState.h"
#include "state/SpaceCommands.h"
#include "ui/foundation/DisclosureGroup.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/KeyNames.h"
#include "ui/foundation/Palette.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/SettingSwitchRow.h"
#include "ui/inspector/TintedText.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace ovl {

namespace options = separation_options;

namespace {

// The member pointer in each row is also its identity: the card uses it to read the option, to
// write it and to match a row against visibleSwitches. Two rows must therefore not share a field.
const options::SwitchRow kCommandLine{
    &IsolationOptions::separateCommandLineTools, QStringLiteral("Separate command-line logins"),
    QStringLiteral("Claude Code, Codex and the GitHub CLI get their own config for this Space, in the app "
                   "and in the terminal.")};
const options::SwitchRow kKeychain{
    &IsolationOptions::separateKeychain, QStringLiteral("Separate keyring items"),
    QStringLiteral("Passwords and tokens the copy saves are its own, never the original\u2019s.")};
const options::SwitchRow kSkipKeychain{
    &IsolationOptions::skipKeychainPrompts, QStringLiteral("Keep logins out of the keyring"),
    QStringLiteral(
        "Saved logins are encrypted with a key in this Space\u2019s folder, so the copy never asks "
        "for keyring access.")};
const options::SwitchRow kPrivateHome{
    &IsolationOptions::privateHomeFolder, QStringLiteral("Private home folder (strict)"),
    QStringLiteral("For apps that keep logins in dotfiles. The copy sees its own home folder.")};
const options::SwitchRow kShareFolders{
    &IsolationOptions::shareUserFolders, QStringLiteral("Share your folders"),
    QStringLiteral("Desktop, Documents, Downloads and your shell settings stay the real ones.")};

} // namespace

// A native app gets command line, keyring and shared folders. Any other gets command line,
// keyring-free logins and private home, with shared folders as a fourth row only once private home
// is on.
std::vector<options::SwitchRow> options::visibleSwitches(AppEngine engine, const IsolationOptions& options)
{
    const bool native = engine == AppEngine::Native;
    std::vector<SwitchRow> rows{kCommandLine};
    if (native)
        rows.push_back(kKeychain);
    else {
        rows.push_back(kSkipKeychain);
        rows.push_back(kPrivateHome);
    }
    if (native || options.privateHomeFolder)
        rows.push_back(kShareFolders);
    return rows;
}

// For example, --name "My App" becomes three arguments: --name, "My and App", with the quote marks
// kept. Empty text, or spaces alone, gives an empty list.
std::vector<std::string> options::launchArguments(const QString& text)
{
    std::vector<std::string> arguments;
    for (const QString& argument : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        arguments.push_back(argument.toStdString());
    return arguments;
}

QString options::argumentsCaption(const Space& space)
{
    // Both values go in with one arg call, so an app name that itself contains %2 is left as it
    // is; chained calls would replace it with the key text.
    return QStringLiteral("Passed to %1 every time it opens. Press %2 to save.")
        .arg(QString::fromStdString(space.source.name), keys::text(0, "\u21A9"));
}

namespace {

// The switches and the extra arguments of one Space. Each switch and each Return in
// the arguments field saves at once and schedules the rebuild the change needs.
class SeparationOptionsCard : public InspectorCard {
public:
    explicit SeparationOptionsCard(const InspectorContext& context);

    void showSpace(const Space& space) override;

private:
    // Ties a switch description to the widget that shows it. The widget belongs to the card
    // through its layout, so this pointer does not own it.
    struct ShownSwitch {
        options::SwitchRow row;
        SettingSwitchRow* view;
    };

    void setOption(bool IsolationOptions::*field, bool on);
    void saveArguments();
    // The field and the disclosure as the inspector remembers them.
    void followInspector();

    InspectorContext m_context;
    std::vector<ShownSwitch> m_switches;
    DisclosureGroup* m_arguments = nullptr;
    QLineEdit* m_field = nullptr;
    TintedText* m_caption = nullptr;
};

SeparationOptionsCard::SeparationOptionsCard(const InspectorContext& context) : m_context(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // All five switches are built once, in the order visibleSwitches uses, and showSpace only
    // shows or hides them. Turning on the private home can thus reveal the shared folders row
    // without replacing the switch that is being clicked.
    for (const options::SwitchRow& row :
         {kCommandLine, kKeychain, kSkipKeychain, kPrivateHome, kShareFolders}) {
        auto* view = new SettingSwitchRow(row.title, row.detail);
        view->setObjectName(QStringLiteral("switchRow"));
        // The field is copied into the lambda, because `row` refers to an element of a temporary
        // list that ends with the loop.
        connect(view, &SettingSwitchRow::clicked, this,
                [this, field = row.field](bool on) { setOption(field, on); });
        m_switches.push_back({row, view});
        column->addWidget(view);
    }

    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(6);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("arguments"));
    m_field->setPlaceholderText(options::kArgumentsPlaceholder);
    m_field->setAccessibleName(options::kArgumentsLabel);
    m_field->setFont(Drawing::monospacedFont(11.5));
    contentColumn->addWidget(m_field);
    m_caption = new TintedText({}, 10.5, [] { return Palette::secondaryText(); });
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setWordWrap(true);
    contentColumn->addWidget(m_caption);

    m_arguments = new DisclosureGroup(options::kArgumentsLabel, content);
    m_arguments->setObjectName(QStringLiteral("advanced"));
    column->addWidget(m_arguments);

    SpaceInspectorState& inspector = m_context.inspector;
    connect(m_arguments, &DisclosureGroup::expandedChanged, this,
            [&inspector](bool expanded) { inspector.setShowsAdvanced(expanded); });
    // textEdited fires for the user's typing but not for setText, so text put in by
    // followInspector is not sent back to the inspector state.
    connect(m_field, &QLineEdit::textEdited, this,
            [&inspector](const QString& text) { inspector.setArgumentsText(text); });
    // Return alone saves: leaving the field or closing the group keeps the text unsaved.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { saveArguments(); });
    connect(&inspector, &SpaceInspectorState::changed, this, [this] { followInspector(); });
    // The signal only reports later changes, so what the inspector already remembers is fetched
    // once by hand.
    followInspector();
}

void SeparationOptionsCard::followInspector()
{
    const SpaceInspectorState& inspector = m_context.inspector;
    // Set only when it differs, so typing keeps the cursor where it is.
    if (m_field->text() != inspector.argumentsText())
        m_field->setText(inspector.argumentsText());
    if (m_arguments->isExpanded() != inspector.showsAdvanced())
        m_arguments->setExpanded(inspector.showsAdvanced());
}

// Hidden switches get their stored value too, so one that appears later is already right. The
// argument field is left alone: its text may be unsaved and comes from followInspector.
void SeparationOptionsCard::showSpace(const Space& space)
{
    const std::vector<options::SwitchRow> visible = options::visibleSwitches(space.engine, space.options);
    for (const ShownSwitch& shown : m_switches) {
        const bool shows = std::any_of(visible.begin(), visible.end(), [&](const options::SwitchRow& row) {
            return row.field == shown.row.field;
        });
        shown.view->setVisible(shows);
        shown.view->setOn(space.options.*shown.row.field);
    }
    m_caption->setText(options::argumentsCaption(space));
}

// Reads the Space afresh and changes one option in that copy, so the other settings go back as
// they are stored now. If the Space no longer exists, nothing is saved.
void SeparationOptionsCard::setOption(bool IsolationOptions::*field, bool on)
{
    AppState& state = m_context.state();
    auto space = state.spaceWithID(m_context.inspector.spaceID());
    if (!space)
        return;
    // The arrow binds tighter than the member pointer operator, so this sets the chosen field of
    // space->options.
    space->options.*field = on;
    state.spaceCommands().updateSpace(*space, true);
    // The stored value, whatever the frame redraws next.
    if (const auto stored = state.spaceWithID(space->id))
        showSpace(*stored);
}

// The text goes to the inspector state before the Space is looked up, so it is remembered even
// when the Space is gone and nothing can be saved. An empty field saves an empty list, which
// removes the earlier arguments.
void SeparationOptionsCard::saveArguments()
{
    SpaceInspectorState& inspector = m_context.inspector;
    inspector.setArgumentsText(m_field->text());
    AppState& state = m_context.state();
    auto space = state.spaceWithID(inspector.spaceID());
    if (!space)
        return;
    // Saved on every Return, the same list or not: the user asked for a rebuild.
    space->options.extraArguments = options::launchArguments(inspector.argumentsText());
    state.spaceCommands().updateSpace(*space, true);
}

} // namespace

InspectorCard* makeSeparationOptions(const InspectorContext& context)
{
    return new SeparationOptionsCard(context);
}

} // namespace ovl
