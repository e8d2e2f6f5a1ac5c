/*
 * Builds the inspector's Terminal card and the words and commands it offers. The constructor lays
 * out empty labels and buttons, and showSpace() fills them from texts() for the Space given. The
 * card keeps only the Space's ID, so a click on a terminal or set-up item looks the Space up in
 * the state before handing it to the shared action. The menu comes from the list in runItems(),
 * where an entry without a command stands for copying the set-up line.
 */
#include "ui/inspector/TerminalSection.h"

#include "builder/SpaceBuilder.h"
#include "state/AppState.h"
#include "ui/actions/SpaceSetupActions.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/PageParts.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"
#include "ui/inspector/InspectorSections.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ovl {

namespace section = terminal_section;

namespace {

// The slug as a shell reads it when the user pastes the command: as it stands when it
// is one plain word, which every slug Ombrivel makes is; quoted when a registry
// edited by hand gave it anything a shell would act on.
std::string shellWord(const std::string& slug)
{
    // An empty slug does not count as plain, since unquoted it would vanish from the command and
    // shift the next word into its place. "work-2" passes as it is; "my work" has a space and goes
    // to shellQuoted().
    const bool plain = !slug.empty() && std::all_of(slug.begin(), slug.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.';
    });
    return plain ? slug : SpaceBuilder::shellQuoted(slug);
}

} // namespace

section::Texts section::texts(const Space& space)
{
    const QString name = QString::fromStdString(space.name);
    const QString slug = QString::fromStdString(space.cliSlug);
    Texts texts;
    // This option decides the title and detail only. The command and the button title are filled
    // in either way.
    if (space.options.separateCommandLineTools) {
        texts.title = QStringLiteral("Claude Code, Codex and gh sign in as ") + name;
        texts.detail = QStringLiteral("Their config lives in ~/.ombrix/") + slug + QStringLiteral(".");
    } else {
        texts.title = QStringLiteral("Command-line tools share your usual logins");
        texts.detail =
            QStringLiteral("Turn on \u201CSeparate command-line logins\u201D below to change that.");
    }
    // Only this text is meant for a shell, so only here does the slug go through shellWord(); the
    // path above shows it raw. The slug "work" gives "ombrix work claude".
    texts.command = QStringLiteral("ombrix ") + QString::fromStdString(shellWord(space.cliSlug)) +
                    QStringLiteral(" claude");
    texts.openTitle = QStringLiteral("Open Terminal as ") + name;
    return texts;
}

const std::vector<section::RunItem>& section::runItems()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The card adds a divider before an entry without a command, so its position here
    // decides where the divider falls.
    static const std::vector<RunItem> items = {
        {QStringLiteral("Claude Code"), "claude"},
        {QStringLiteral("Codex"), "codex"},
        {QStringLiteral("GitHub CLI login"), "gh auth login"},
        {QStringLiteral("Copy Setup Command for Any Terminal"), std::nullopt},
    };
    return items;
}

namespace {

// Whether command-line tools sign in as this Space, the command that runs Claude Code
// as it anywhere, and the user's terminal opened as it.
class TerminalCard final : public SchemeColored<InspectorCard> {
public:
    explicit TerminalCard(const InspectorContext& context)
        : m_actions(context.actions), m_spaceID(context.inspector.spaceID())
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);

        m_logins = new RowText;
        m_logins->setObjectName(QStringLiteral("logins"));
        column->addWidget(m_logins);

        auto* commandRow = new QHBoxLayout;
        commandRow->setSpacing(6);
        auto* box = new page_parts::RoundedBox([] { return Palette::subtleFill(); },
                                               [] { return Palette::border(); }, 0, Qt::Horizontal);
        box->setRadius(6);
        box->contentLayout()->setContentsMargins(8, 5, 8, 5);
        // Left empty, like the logins row and the open button, until showSpace() supplies the
        // texts.
        m_command = textLabel({}, 11.5, QFont::Normal);
        m_command->setObjectName(QStringLiteral("command"));
        m_command->setFont(Drawing::monospacedFont(11.5));
        m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->contentLayout()->addWidget(m_command, 1);
        commandRow->addWidget(box, 1, Qt::AlignVCenter);
        auto* copy = new QToolButton;
        // Must be set before applyColors() below, which writes the icon through m_copy.
        m_copy = copy;
        copy->setObjectName(QStringLiteral("copyCommand"));
        copy->setAutoRaise(true);
        applyColors();
        copy->setToolTip(section::kCopy);
        copy->setAccessibleName(section::kCopy);
        connect(copy, &QToolButton::clicked, this, [this] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            // Taken from the label rather than built again, so the clipboard gets exactly the
            // command on show.
            clipboard->setText(m_command->text());
        });
        commandRow->addWidget(copy, 0, Qt::AlignVCenter);
        column->addLayout(commandRow);

        auto* buttons = new QHBoxLayout;
        m_open = page_parts::smallButton({});
        m_open->setObjectName(QStringLiteral("openTerminal"));
        // No command here: the terminal is opened as the Space without one of the menu's commands.
        connect(m_open, &QPushButton::clicked, this, [this] { run(std::nullopt); });
        buttons->addWidget(m_open);
        QPushButton* runMenu = page_parts::smallButton(section::kRun);
        runMenu->setObjectName(QStringLiteral("runMenu"));
        auto* menu = new QMenu(runMenu);
        for (const section::RunItem& item : section::runItems()) {
            if (!item.command) {
                menu->addSeparator();
                menu->addAction(item.title, this, [this] { copySetUpLine(); });
                continue;
            }
            // The command string is captured by value, so the action does not depend on the loop's
            // item.
            menu->addAction(item.title, this, [this, command = *item.command] { run(command); });
        }
        runMenu->setMenu(menu);
        buttons->addWidget(runMenu);
        buttons->addStretch(1);
        column->addLayout(buttons);
    }

    // Can be called repeatedly: it replaces texts only and leaves the widgets and their
    // connections as they are.
    void showSpace(const Space& space) override
    {
        const section::Texts texts = section::texts(space);
        m_logins->setTitle(texts.title);
        m_logins->setDetail(texts.detail);
        m_command->setText(texts.command);
        m_open->setText(texts.openTitle);
    }

private:
    // The colour is drawn into the icon, so a change of scheme needs a new icon, not just a
    // repaint.
    void applyColors() override { m_copy->setIcon(symbolIcon("doc.on.doc", Palette::secondaryText())); }

    // The Space as stored when the user acts, since a rename or a new slug may have
    // come after the last draw.
    void run(const std::optional<std::string>& command)
    {
        // If the Space is no longer in the state, the click does nothing.
        if (const std::optional<Space> space = m_actions.state.spaceWithID(m_spaceID))
            openTerminalAction(m_actions, *space, command);
    }

    void copySetUpLine()
    {
        if (const std::optional<Space> space = m_actions.state.spaceWithID(m_spaceID))
            setUpTerminalAction(m_actions, *space);
    }

    ActionContext m_actions;
    // The key for looking up the Space at each click; no copy of the Space is kept that could go
    // stale.
    Uuid m_spaceID;
    RowText* m_logins;
    QLabel* m_command;
    QToolButton* m_copy;
    QPushButton* m_open;
};

} // namespace

// The card is created without a parent, so the caller has to put it into a widget tree or delete
// it.
InspectorCard* makeTerminalSection(const InspectorContext& context)
{
    return new TerminalCard(context);
}

} // namespace ovl
