/*
 * Draws the page for the ombrix command and passes its clicks on. What it shows comes from three
 * places: the application state, the OmbrixSetup object that holds the command's state and carries
 * out its actions, and m_terminals, a kept list of the terminals found. Signals from the first two
 * lead to redraw(), while the list is read in the constructor and again when the page is shown.
 * makeBody() builds a new tree from these, and its buttons do not alter the widgets themselves:
 * they call the setup object, the preferences or a Space action, and a change comes back as a
 * signal.
 */
#include "ui/pages/TerminalPage.h"

#include "data/CommandLineTool.h"
#include "model/preferences/Preferences.h"
#include "platform/TerminalLauncher.h"
#include "state/AppState.h"
#include "ui/actions/SpaceSetupActions.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/IconTile.h"
#include "ui/foundation/PageParts.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/foundation/Symbol.h"
#include "ui/pages/OmbrixSetup.h"
#include "ui/pages/TerminalPageModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace ovl {

namespace page = terminal_page;

namespace {

// The examples are set in a dark box whatever the appearance, as a terminal is.
QLabel* exampleText(const QString& text, const QColor& color)
{
    auto* label = new QLabel(text);
    // QLabel guesses by default whether its text is rich text; plain text makes sure a command
    // appears character for character.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Drawing::monospacedFont(12));
    QPalette colors = label->palette();
    // WindowText is the role a QLabel draws its text in.
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    return label;
}

QWidget* examplesBox()
{
    auto* box = new page_parts::RoundedBox([] { return QColor(0x1F, 0x1A, 0x1B); }, {}, 14, Qt::Vertical);
    box->setObjectName(QStringLiteral("examples"));
    box->contentLayout()->setSpacing(8);
    for (const page::Example& example : page::examples()) {
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        lines->addWidget(exampleText(QStringLiteral("# ") + example.description, QColor(0x8A, 0x7B, 0x7E)));
        auto* commandLine = new QHBoxLayout;
        commandLine->setSpacing(8);
        // The prompt is a label of its own and cannot be selected, so dragging over the command
        // picks up just what has to be typed.
        commandLine->addWidget(exampleText(QStringLiteral("$"), QColor(0x8F, 0xB8, 0xFF)));
        QLabel* command = exampleText(example.command, QColor(0xE9, 0xDF, 0xE1));
        command->setTextInteractionFlags(Qt::TextSelectableByMouse);
        commandLine->addWidget(command, 1);
        lines->addLayout(commandLine);
        box->contentLayout()->addLayout(lines);
    }
    return box;
}

} // namespace

// The setup object is a child of the page, which therefore deletes it; m_setup is a plain pointer.
// It is made in the initialiser list because makeBody() reads its state and needs it for the first
// drawing.
TerminalPage::TerminalPage(ActionContext context, QWidget* parent)
    : RedrawnPage(parent), m_context(std::move(context)), m_setup(new OmbrixSetup(this))
{
    AppState& state = m_context.state;
    const auto changed = [this] { redraw(); };
    connect(m_setup, &OmbrixSetup::changed, this, changed);
    follow(this, changed)
        .on(state, &AppState::spacesChanged)
        .on(state.prefs(), &Preferences::sortChanged, &Preferences::terminalAppChanged);
    // Has to come before drawNow(): the picker is filled from this list, and an empty one would
    // show as no terminal found.
    m_terminals = platform::installedTerminals();
    drawNow();
}

void TerminalPage::showEvent(QShowEvent* event)
{
    RedrawnPage::showEvent(event);
    // Restoring a minimised window also sends a show event, a spontaneous one. Stopping here
    // spares the PATH check and the slow search in that case.
    if (event->spontaneous())
        return;
    m_setup->checkPath();
    // Reading the desktop entries is slow: a terminal installed meanwhile shows when
    // the page is shown again.
    if (std::vector<platform::TerminalEmulator> found = platform::installedTerminals();
        found != m_terminals) {
        // Reached only when the list differs, so showing the page again with the same terminals
        // causes no redraw from here. The comparison also counts the order. Moving is fine, as
        // `found` is not used again.
        m_terminals = std::move(found);
        redraw();
    }
}

QWidget* TerminalPage::makeBody()
{
    AppState& state = m_context.state;
    const page::Model model =
        page::makeModel(state.spaces(), state.prefs().sort(), m_setup->state(), m_setup->profileShown());
    auto* body = new QWidget;
    QVBoxLayout* column = page_parts::bodyColumn(body);

    // 1. The command, the PATH and the terminal app.
    auto* tool = new Card(0);
    auto* commandRow = new CardRow(true);
    commandRow->addContent(new IconTile(QStringLiteral("terminal.fill"), QStringLiteral("4A3F42"), 30));
    commandRow->addContent(new RowText(page::kToolTitle, model.toolDetail), 1);
    QPushButton* installOrRemove = model.installed ? page_parts::plainButton(page::kRemove)
                                                   : page_parts::accentButton(page::kInstall, true);
    installOrRemove->setObjectName(model.installed ? QStringLiteral("remove") : QStringLiteral("install"));
    // Captures what the button said when it was drawn, so a click does what its label promises
    // even if the setup's state has changed and the redraw has not happened yet.
    connect(installOrRemove, &QPushButton::clicked, this, [this, installed = model.installed] {
        if (installed)
            m_setup->remove();
        else
            m_setup->install(m_context.state.spaces());
    });
    commandRow->addContent(installOrRemove);
    tool->addContent(commandRow);
    if (model.showsPathWarning) {
        auto* warningRow = new CardRow(true);
        warningRow->setObjectName(QStringLiteral("pathWarning"));
        auto* symbol = new QLabel;
        // The pixmap is made for the pixel ratio the page has at this moment, which keeps the
        // symbol sharp on a scaled screen.
        symbol->setPixmap(
            symbolPixmap("exclamationmark.triangle.fill", 16, Palette::orange(), devicePixelRatioF()));
        warningRow->addContent(symbol);
        warningRow->addContent(new RowText(page::kPathWarningTitle, model.pathWarningDetail), 1);
        QPushButton* addToPath = page_parts::plainButton(page::kAddToPath);
        addToPath->setObjectName(QStringLiteral("addToPath"));
        // Off while a check that followed an earlier press is under way, so the action cannot be
        // started again from here before that check is done.
        addToPath->setEnabled(model.addToPathEnabled);
        connect(addToPath, &QPushButton::clicked, m_setup, &OmbrixSetup::addToPath);
        warningRow->addContent(addToPath);
        tool->addContent(warningRow);
    }
    // This row closes the card whether or not the warning row is there, so it is the one given
    // false.
    auto* terminalRow = new CardRow(false);
    terminalRow->addContent(new RowText(page::kTerminalTitle, page::kTerminalDetail), 1);
    auto* terminal = new QComboBox;
    terminal->setObjectName(QStringLiteral("terminalApp"));
    terminal->setAccessibleName(page::kTerminalTitle);
    terminal->setMinimumWidth(130);
    terminal->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each entry shows the name and carries the id as its data. The id is what the preference
    // stores and what the lookup below searches for, so two terminals with the same name stay
    // distinct.
    for (const platform::TerminalEmulator& installed : m_terminals)
        terminal->addItem(QString::fromStdString(installed.name), QString::fromStdString(installed.id));
    // The placeholder carries no id. Disabling the box keeps a user from picking it, which would
    // store an empty id as the preference. In the remaining case, where terminalFor() gives
    // nothing, the box stays on its first entry.
    if (terminal->count() == 0) {
        terminal->addItem(page::kNoTerminal);
        terminal->setEnabled(false);
    } else if (const auto opened = CommandLineTool::terminalFor(state.prefs().terminalApp(), m_terminals)) {
        // The one that opens: an uninstalled choice shows what stands in for it.
        terminal->setCurrentIndex(terminal->findData(QString::fromStdString(opened->id)));
    }
    connect(terminal, &QComboBox::activated, this, [&state, terminal](int index) {
        state.prefs().setTerminalApp(TerminalApp{terminal->itemData(index).toString().toStdString()});
    });
    terminalRow->addContent(terminal);
    tool->addContent(terminalRow);
    column->addWidget(tool);

    // 2. What the last action came to; a failure in the error colour.
    if (model.message) {
        QLabel* message =
            page_parts::plainText(model.message->text, 11.5, QFont::Normal,
                                  model.message->isError ? Palette::red() : Palette::green(), true);
        message->setObjectName(QStringLiteral("message"));
        column->addWidget(message);
    }

    // 3 and 4. The examples.
    column->addWidget(new SectionLabel(page::kHowToUse));
    column->addWidget(examplesBox());

    // 5. A terminal for each Space.
    if (!model.rows.empty()) {
        column->addWidget(new SectionLabel(page::kOpenAs));
        auto* spaces = new Card(0);
        for (std::size_t index = 0; index < model.rows.size(); ++index) {
            const page::Row& row = model.rows[index];
            auto* cardRow = new CardRow(index + 1 < model.rows.size());
            cardRow->setObjectName(QStringLiteral("spaceRow"));
            cardRow->setProperty("spaceID", QString::fromStdString(row.space.id.toString()));
            cardRow->addContent(new SpaceIcon(row.space, 26));
            cardRow->addContent(new RowText(row.title, row.detail), 1);
            QPushButton* copy = page_parts::smallButton(page::kCopyCommand);
            copy->setObjectName(QStringLiteral("copyCommand"));
            // Both handlers of the row copy the Space, since `row` refers into `model`, which is
            // gone by the time of a click.
            connect(copy, &QPushButton::clicked, this,
                    [this, space = row.space] { setUpTerminalAction(m_context, space); });
            cardRow->addContent(copy);
            QPushButton* open = page_parts::smallButton(page::kOpenTerminal);
            open->setObjectName(QStringLiteral("openTerminal"));
            connect(open, &QPushButton::clicked, this,
                    [this, space = row.space] { openTerminalAction(m_context, space); });
            cardRow->addContent(open);
            spaces->addContent(cardRow);
        }
        column->addWidget(spaces);
    }

    // 6. The footnote.
    column->addWidget(page_parts::footnote(page::kFootnote));
    return body;
}

} // namespace ovl
