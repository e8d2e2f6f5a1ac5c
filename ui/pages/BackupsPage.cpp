/*
 * Shows a restore button, a row of data actions for each Space, and two notes. makeBody reads
 * Spaces, sort order and measured sizes from the state each time, so the page keeps no copy of
 * them between bodies. Showing the page asks for new measurements, and since it follows
 * storageChanged, it redraws when the state reports them. The work behind each button is done by
 * the action functions, which get the page's context.
 */
#include "ui/pages/BackupsPage.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/actions/DataActions.h"
#include "ui/foundation/Callout.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/NoSpacesRow.h"
#include "ui/foundation/PageParts.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/foundation/Symbol.h"
#include "ui/pages/DataPagesModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace ovl {

namespace page = backups_page;

BackupsPage::BackupsPage(ActionContext context, std::function<void()> newSpace, QWidget* parent)
    : RedrawnPage(parent), m_context(std::move(context)), m_newSpace(std::move(newSpace))
{
    // Taken from the member, because the parameter of the constructor has already been moved from.
    AppState& state = m_context.state;
    const auto changed = [this] { redraw(); };
    follow(this, changed)
        .on(state, &AppState::spacesChanged, &AppState::storageChanged)
        .on(state.prefs(), &Preferences::sortChanged);
    drawNow();
}

void BackupsPage::showEvent(QShowEvent* event)
{
    RedrawnPage::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when a minimized window
    // is restored. Skipping it limits measuring to the times the application itself shows the
    // page.
    if (!event->spontaneous())
        m_context.state.refreshAllStorage();
}

QWidget* BackupsPage::makeBody()
{
    AppState& state = m_context.state;
    // A Space not measured yet has no entry in the storage map; its row is still built and says
    // that its data is being counted.
    const page::Model model = page::makeModel(state.spaces(), state.prefs().sort(), state.storage());
    auto* body = new QWidget;
    QVBoxLayout* column = page_parts::bodyColumn(body);

    // 1. Restoring.
    auto* restoreRow = new QHBoxLayout;
    QPushButton* restore = page_parts::accentButton(page::kRestore, false);
    restore->setObjectName(QStringLiteral("restore"));
    restore->setIcon(symbolIcon("arrow.uturn.backward.circle", Palette::text()));
    connect(restore, &QPushButton::clicked, this, [this] { restoreBackupAction(m_context); });
    restoreRow->addWidget(restore);
    restoreRow->addStretch(1);
    column->addLayout(restoreRow);

    // 2. The Spaces.
    auto* spaces = new Card(0);
    // The model has either this flag or rows, never both, so the loop below adds nothing when the
    // placeholder is shown.
    if (model.showsNoSpaces)
        spaces->addContent(new NoSpacesRow(page::kNoSpaces, m_newSpace));
    for (std::size_t index = 0; index < model.rows.size(); ++index) {
        const page::Row& row = model.rows[index];
        // True for each row followed by another, false for the last.
        auto* cardRow = new CardRow(index + 1 < model.rows.size());
        cardRow->setObjectName(QStringLiteral("spaceRow"));
        // The object names are the same in all rows; this property tells which Space a row belongs
        // to.
        cardRow->setProperty("spaceID", QString::fromStdString(row.space.id.toString()));
        cardRow->addContent(new SpaceIcon(row.space, 30));
        // The stretch gives the texts the spare width, which keeps the buttons at the trailing
        // edge.
        cardRow->addContent(new RowText(row.title, row.detail), 1);
        QPushButton* duplicate = page_parts::plainButton(page::kDuplicate);
        duplicate->setObjectName(QStringLiteral("duplicate"));
        duplicate->setToolTip(page::kDuplicateHelp);
        // Each button holds its own copy of the Space: `row` refers to the local model, which is
        // gone when the click comes. The copy shows the Space as it was when the body was built,
        // so a changed Space reaches the buttons through a redraw.
        connect(duplicate, &QPushButton::clicked, this,
                [this, space = row.space] { duplicateAction(m_context, space); });
        cardRow->addContent(duplicate);
        QPushButton* copyData = page_parts::plainButton(page::kCopyData);
        copyData->setObjectName(QStringLiteral("copyData"));
        copyData->setToolTip(page::kCopyDataHelp);
        connect(copyData, &QPushButton::clicked, this,
                [this, space = row.space] { copyDataAction(m_context, space); });
        cardRow->addContent(copyData);
        QPushButton* backUp = page_parts::accentButton(page::kBackUp, true);
        backUp->setObjectName(QStringLiteral("backUp"));
        connect(backUp, &QPushButton::clicked, this,
                [this, space = row.space] { backUpAction(m_context, space); });
        cardRow->addContent(backUp);
        spaces->addContent(cardRow);
    }
    column->addWidget(spaces);

    // 3 and 4. The notes.
    const auto note = [](const QString& text) {
        return page_parts::plainText(text, 12, QFont::Normal, Palette::text(), true);
    };
    column->addWidget(
        new Callout(QStringLiteral("lock.shield.fill"), Callout::Tint::orange, note(page::kPrivacyNote)));
    column->addWidget(
        new Callout(QStringLiteral("arrow.uturn.backward"), Callout::Tint::blue, note(page::kRestoreNote)));
    return body;
}

} // namespace ovl
