/*
 * Draws the storage page from the application state and starts the actions behind its buttons. The
 * constructor ties changes of the Spaces, their storage figures and the sort order to redraw(),
 * and makeBody() then works out a fresh model and returns a new widget tree instead of patching
 * the old one. Measuring is kept apart from drawing: showing the page or pressing the refresh
 * button asks the state to measure, and storageChanged is what brings the page up to date. The
 * buttons reach the state through m_context, and the ones in a row carry their own copy of the
 * Space.
 */
#include "ui/pages/StoragePage.h"

#include "model/preferences/Preferences.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "ui/actions/DataActions.h"
#include "ui/actions/DeleteActions.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/IconTile.h"
#include "ui/foundation/NoSpacesRow.h"
#include "ui/foundation/PageParts.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/foundation/Symbol.h"
#include "ui/pages/DataPagesModel.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovl {

namespace page = storage_page;

// Takes both parameters by value because the coroutine can wait at the question long after the
// button that started it is gone; references would dangle when it resumes.
QCoro::Task<> storage_page::clearCacheAction(ActionContext context, Space space)
{
    // A Space that is not running skips the question and goes straight to clearing. For a running
    // one, any answer but the first choice ends the coroutine before the cache is touched.
    if (context.state.running().isRunning(space.id)) {
        const AlertAnswer answer = co_await context.dialogs.ask(clearCacheConfirmation(space));
        if (!answer.choseFirst())
            co_return;
    }
    co_await context.state.clearCache(space.id);
}

StoragePage::StoragePage(ActionContext context, std::function<void()> newSpace, QWidget* parent)
    : RedrawnPage(parent), m_context(std::move(context)), m_newSpace(std::move(newSpace))
{
    // Read through the member, as the parameter `context` has already been moved from.
    AppState& state = m_context.state;
    const auto changed = [this] { redraw(); };
    follow(this, changed)
        .on(state, &AppState::spacesChanged, &AppState::storageChanged)
        .on(state.prefs(), &Preferences::sortChanged);
    // Drawn here and not in the base constructor: while that one runs, a virtual call would not
    // reach this class's makeBody(), and m_context would not exist yet.
    drawNow();
}

void StoragePage::showEvent(QShowEvent* event)
{
    RedrawnPage::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Leaving them out means Spaces are measured when the application itself shows the
    // page.
    if (!event->spontaneous())
        m_context.state.refreshAllStorage();
}

QWidget* StoragePage::makeBody()
{
    AppState& state = m_context.state;
    const page::Model model =
        page::makeModel(state.spaces(), state.prefs().sort(), state.storage(), state.totalStorage());
    auto* body = new QWidget;
    QVBoxLayout* column = page_parts::bodyColumn(body);

    // 1. The summary.
    auto* summary = new page_parts::RoundedBox([] { return Palette::cardBackground(); },
                                               [] { return Palette::border(); }, 14, Qt::Horizontal);
    summary->setObjectName(QStringLiteral("summary"));
    summary->contentLayout()->setSpacing(14);
    summary->contentLayout()->addWidget(
        new IconTile(QStringLiteral("internaldrive.fill"), QStringLiteral("6C7CF0"), 36), 0,
        Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* total = page_parts::plainText(model.total, 20, QFont::Bold, Palette::text());
    total->setObjectName(QStringLiteral("total"));
    texts->addWidget(total);
    QLabel* usedBy = page_parts::plainText(model.usedBy, 12, QFont::Normal, Palette::secondaryText(), true);
    usedBy->setObjectName(QStringLiteral("usedBy"));
    texts->addWidget(usedBy);
    summary->contentLayout()->addLayout(texts, 1);
    QPushButton* refresh = page_parts::plainButton(page::kRefresh);
    refresh->setObjectName(QStringLiteral("refresh"));
    // `state` is itself a reference, so this capture refers to the AppState and not to the local
    // name, and stays valid after makeBody() returns.
    connect(refresh, &QPushButton::clicked, this, [&state] { state.refreshAllStorage(); });
    summary->contentLayout()->addWidget(refresh, 0, Qt::AlignVCenter);
    column->addWidget(summary);

    // 2 and 3. Each Space.
    column->addWidget(new SectionLabel(page::kBySpace));
    auto* spaces = new Card(0);
    if (model.showsNoSpaces)
        spaces->addContent(new NoSpacesRow(page::kNoSpaces, m_newSpace));
    for (std::size_t index = 0; index < model.rows.size(); ++index) {
        const page::Row& row = model.rows[index];
        // True for each row but the last: with three rows, indexes 0 and 1 give true and 2 gives
        // false.
        auto* cardRow = new CardRow(index + 1 < model.rows.size());
        cardRow->setObjectName(QStringLiteral("spaceRow"));
        // All rows share one object name, so the id is what tells them apart when looked up from
        // outside.
        cardRow->setProperty("spaceID", QString::fromStdString(row.space.id.toString()));
        cardRow->addContent(new SpaceIcon(row.space, 26));
        cardRow->addContent(new RowText(row.title, row.detail), 1);
        QLabel* size = page_parts::plainText(row.total, 12, QFont::Medium, Palette::secondaryText());
        size->setObjectName(QStringLiteral("size"));
        cardRow->addContent(size);
        QPushButton* clear = page_parts::smallButton(page::kClearCache);
        clear->setObjectName(QStringLiteral("clearCache"));
        clear->setEnabled(row.canClearCache);
        // `row` points into `model`, which ends with makeBody(), hence the copy of the Space. The
        // returned task is dropped on purpose-free grounds: a QCoro task starts at once and runs
        // on without its handle.
        connect(clear, &QPushButton::clicked, this,
                [this, space = row.space] { page::clearCacheAction(m_context, space); });
        cardRow->addContent(clear);
        auto* folder = new QToolButton;
        folder->setObjectName(QStringLiteral("showFolder"));
        folder->setAutoRaise(true);
        folder->setIcon(symbolIcon("folder", Palette::secondaryText()));
        folder->setToolTip(page::kShowFolderHelp);
        // The button shows an icon and no text, so a screen reader depends on this name.
        folder->setAccessibleName(row.folderLabel);
        connect(folder, &QToolButton::clicked, this,
                [this, space = row.space] { showDataFolderAction(m_context, space); });
        cardRow->addContent(folder);
        spaces->addContent(cardRow);
    }
    column->addWidget(spaces);

    // 4 and 5. Removing everything.
    column->addWidget(new SectionLabel(page::kCleanUninstall));
    auto* removal = new Card(0);
    auto* removalRow = new CardRow(false);
    removalRow->addContent(new IconTile(QStringLiteral("trash.fill"), QStringLiteral("E5484D"), 30));
    removalRow->addContent(new RowText(page::kRemoveTitle, page::kRemoveDetail), 1);
    QPushButton* removeEverything = page_parts::plainButton(page::kRemoveEverything);
    removeEverything->setObjectName(QStringLiteral("removeEverything"));
    // Works on a copy of the button's palette, so the other colour roles stay as they were.
    QPalette colors = removeEverything->palette();
    colors.setColor(QPalette::ButtonText, Palette::red());
    removeEverything->setPalette(colors);
    connect(removeEverything, &QPushButton::clicked, this, [this] { removeEverythingAction(m_context); });
    removalRow->addContent(removeEverything);
    removal->addContent(removalRow);
    column->addWidget(removal);
    return body;
}

} // namespace ovl
