/*
 * Builds the lock page once as a fixed column, then keeps its summary and its list of Spaces in
 * step with the app's state. Changes to the Spaces, the running copies or the sort order ask a
 * scheduler for a refresh, which counts the locks, sets the summary and makes the rows again. The
 * buttons and switches post a message or call a lock action rather than changing the page, which
 * shows the outcome when a later refresh reads the state. The widgets of the current rows are
 * found by Space id in one map, filled anew on each rebuild.
 */
#include "ui/lock/LockPage.h"

#include "model/preferences/Preferences.h"
#include "services/LockMessage.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/LockCommands.h"
#include "state/SpaceOrdering.h"
#include "ui/actions/LockActions.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Callout.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/KeyNames.h"
#include "ui/foundation/MiniStep.h"
#include "ui/foundation/NoSpacesRow.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Pill.h"
#include "ui/foundation/RefreshScheduler.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/foundation/Switch.h"
#include "ui/foundation/Symbol.h"
#include "ui/lock/LockTexts.h"
#include "ui/lock/LockWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovl {

namespace {

constexpr const char* kLockColor = "4F5BD5";

// The summary's rounded panel.
class SummaryPanel : public SchemeAware<QWidget> {
public:
    using SchemeAware<QWidget>::SchemeAware;

protected:
    // The fill is drawn without a pen so that the border can be stroked over its edge with the
    // same radius of 14.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::cardBackground());
        painter.drawPath(Drawing::roundedRect(QRectF(rect()), 14));
        Drawing::strokeInside(painter, QRectF(rect()), 14, Palette::border(), 1);
    }
};

// A Space can carry a lock that is switched off, so having one is not enough: no lock and a
// disabled lock both count as off.
bool lockIsOn(const Space& space)
{
    return space.lock && space.lock->enabled;
}

} // namespace

// The summary's icon: a soft disc in the page's colour with the lock on it.
class LockSummaryIcon : public QWidget {
public:
    explicit LockSummaryIcon(QWidget* parent) : QWidget(parent) { setFixedSize(52, 52); }
    // Keeps the pointer and not a copy of the text, so the symbol's name must outlive the icon, as
    // a string literal does.
    void setSymbol(const char* symbol)
    {
        m_symbol = symbol;
        update();
    }
    const char* symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Drawing::withOpacity(colorFromHex(kLockColor), 0.14));
        painter.drawEllipse(QRectF(rect()));
        paintSymbol(painter, m_symbol, QRectF(rect()).center(), 22, colorFromHex(kLockColor),
                    devicePixelRatioF());
    }

private:
    const char* m_symbol = "lock.open.fill";
};

// The parts are built first because the later steps work on them: applyColors walks the label
// lists that the make methods fill, and refresh writes to the title, icon, button and list without
// checking for null.
LockPage::LockPage(ActionContext context, std::function<void()> newSpace, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_context(std::move(context)), m_newSpace(std::move(newSpace)),
      m_scheduler(new RefreshScheduler([this] { refresh(); }, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(makeSummary());
    column->addWidget(new SectionLabel("Your Spaces", this));
    m_list = new Card(0, this);
    column->addWidget(m_list);
    m_hint =
        lockLabel("Change when each one locks again in its details: as soon as you switch away, after a few "
                  "minutes, or only when you lock it.",
                  11.5, QFont::Normal, true);
    m_hint->setContentsMargins(4, 0, 0, 0);
    m_secondaryLabels.push_back(m_hint);
    column->addWidget(m_hint);
    column->addWidget(new SectionLabel("How it works", this));
    column->addWidget(makeSteps());
    column->addWidget(makeCallouts());

    AppState& state = m_context.state;
    // All five signals end in the same request. A new source of data for the page needs its signal
    // added here, or the page goes stale when that data changes.
    follow(m_scheduler, &RefreshScheduler::request)
        .on(state, &AppState::spacesChanged, &AppState::lockedSpacesChanged, &AppState::copyProblemsChanged)
        .on(state.running(), &RunningMonitor::runningChanged)
        .on(state.prefs(), &Preferences::sortChanged);
    // Called by hand because a base class constructor cannot reach this override: while it runs,
    // the object is not yet a LockPage.
    applyColors();
    refresh();
}

QWidget* LockPage::makeSummary()
{
    auto* panel = new SummaryPanel(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    m_icon = new LockSummaryIcon(panel);
    row->addWidget(m_icon);
    // lockLabel is given no parent here. Adding this layout to the panel's row makes the panel the
    // parent of both labels.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = lockLabel({}, 15, QFont::Bold);
    m_subtitle = lockLabel({}, 12, QFont::Normal, true);
    m_textLabels.push_back(m_title);
    m_secondaryLabels.push_back(m_subtitle);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_lockAll = new QPushButton("Lock All Now", panel);
    m_lockAll->setIcon(symbolIcon("lock.fill", Qt::white));
    m_lockAll->setToolTip(keys::lockAllSpaces() +
                          " in Ombrivel, the lock button in the tray menu, or Lock Spaces on Ombrivel\u2019s "
                          "icon in the app menu");
    AccentButtonStyle::apply(m_lockAll, true, false);
    // Posts the word "all" where a row's button posts one Space's id. Nothing on the page changes
    // here; the rows follow once the state reports the copies as locked.
    connect(m_lockAll, &QPushButton::clicked, this, [] { postLockNow(QStringLiteral("all")); });
    row->addWidget(m_lockAll, 0, Qt::AlignVCenter);
    return panel;
}

// The three steps share the width through equal stretch factors: with 620 to fill and two gaps of
// 10, each gets 200, as long as its minimum width allows it.
QWidget* LockPage::makeSteps()
{
    auto* steps = new QWidget(this);
    auto* row = new QHBoxLayout(steps);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(
        new MiniStep(1, "It opens covered",
                     "However you open it (taskbar, app menu, a link), the copy shows a lock over every "
                     "window.",
                     steps),
        1, Qt::AlignTop);
    row->addWidget(
        new MiniStep(2, "Your way in",
                     "Your fingerprint or login password, or something only you know: a PIN, a pattern, "
                     "a password, a question, or your fingerprint alone.",
                     steps),
        1, Qt::AlignTop);
    row->addWidget(
        new MiniStep(3, "It locks again",
                     "After the time you choose away from it, when this computer sleeps, or when you "
                     "press " +
                         keys::lockAllSpaces() + ".",
                     steps),
        1, Qt::AlignTop);
    return steps;
}

// Every label made here must also go into one of the two label lists, since applyColors reaches
// labels only through them.
QWidget* LockPage::makeCallouts()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* privacy = new QWidget;
    auto* lines = new QVBoxLayout(privacy);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    auto* first =
        lockLabel("While a Space is locked, its windows are covered, typing and clicks don\u2019t reach it, "
                  "and its banners are held back (you can let them through). " +
                      keys::quit() + " still quits it.",
                  12, QFont::Normal, true);
    auto* second = lockLabel("Someone who knows your login password still can\u2019t open a Space with "
                             "a PIN, pattern, password, "
                             "question or fingerprint only: the login password never stands in for those. If "
                             "fingerprints are added to this "
                             "computer later, they stop opening it until you allow them with its secret. "
                             "Ombrivel asks the same way "
                             "before it backs up, duplicates, or shows the data of a Space that locks, or "
                             "changes its lock. Secrets are "
                             "kept only as salted hashes, and wrong guesses make you wait longer each time.",
                             12, QFont::Normal, true);
    m_textLabels.push_back(first);
    m_secondaryLabels.push_back(second);
    lines->addWidget(first);
    lines->addWidget(second);
    column->addWidget(new Callout(QStringLiteral("lock.shield.fill"), Callout::Tint::blue, privacy));

    auto* files =
        lockLabel("A lock is a privacy cover for the app, for when someone else is at this computer or "
                  "sees your screen. It doesn\u2019t encrypt the Space\u2019s files: anyone signed in to "
                  "your account on this computer could still read them. For that, use disk encryption "
                  "and your own login.",
                  12, QFont::Normal, true);
    m_textLabels.push_back(files);
    column->addWidget(new Callout(QStringLiteral("info.circle.fill"), Callout::Tint::orange, files));
    return box;
}

// Counts the locks and the locked copies, then rebuilds the rows. With five Spaces, three locks
// switched on, two of those reported locked and one of the two running, lockCount is 3 and
// lockedNow is 1.
void LockPage::refresh()
{
    AppState& state = m_context.state;
    const std::vector<Space> sorted = sortSpaces(state.spaces(), state.prefs().sort());
    int lockCount = 0;
    int lockedNow = 0;
    for (const Space& space : sorted) {
        if (!lockIsOn(space))
            continue;
        ++lockCount;
        // Being listed as locked counts only while the copy runs. rebuildRows applies the same
        // test to its mark, so the summary and the marks agree.
        if (state.lockCommands().lockedSpaces().count(space.id) && state.running().isRunning(space.id))
            ++lockedNow;
    }
    const LockPageSummary summary = lockPageSummary(lockCount, lockedNow);
    m_title->setText(summary.title);
    m_subtitle->setText(summary.subtitle);
    m_icon->setSymbol(summary.symbol);
    // Follows the list of lockable running Spaces and not the two counts above; the button is
    // disabled when that list is empty.
    m_lockAll->setEnabled(!state.lockCommands().lockableRunningSpaces().empty());
    rebuildRows();
}

// Throws every row away and makes new ones, so no row has to be updated in place. Widget pointers
// taken from the row accessors before this call must not be used after it.
void LockPage::rebuildRows()
{
    AppState& state = m_context.state;
    const std::vector<Space> sorted = sortSpaces(state.spaces(), state.prefs().sort());
    QLayoutItem* item;
    // takeAt hands over the layout item, which must be deleted here, but not its widget. The
    // widget keeps its parent and would stay visible, so it is hidden at once. Its deletion waits
    // for the event loop, because deleting it directly could destroy a control whose signal is
    // still being handled.
    while ((item = m_list->contentLayout()->takeAt(0))) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Must come before the early return, or the map would keep pointing at widgets about to be
    // deleted.
    m_rows.clear();
    if (sorted.empty()) {
        m_list->addContent(
            new NoSpacesRow("Your Spaces show up here once you make one.", m_newSpace, m_list));
        return;
    }
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const Space& space = sorted[i];
        // The flag is true for every row but the last: three Spaces give true, true, false.
        auto* row = new CardRow(i + 1 < sorted.size(), m_list);
        RowParts parts;
        parts.row = row;
        row->addContent(new SpaceIcon(space, 30, row));
        auto* text =
            new RowText(QString::fromStdString(space.displayName()), lockRowSubtitle(space.lock), row);
        row->addContent(text, 1);
        // A lock that is on in a running copy shows either the mark or the button, never both.
        // With the lock off or the copy not running, both pointers in parts stay null.
        if (lockIsOn(space) && state.running().isRunning(space.id)) {
            if (state.lockCommands().lockedSpaces().count(space.id)) {
                auto* mark =
                    new Pill("Locked", PillStyle::space(QString::fromStdString(space.colorHex)), row);
                mark->setSymbol(QStringLiteral("lock.fill"));
                parts.mark = mark;
                row->addContent(mark);
            } else {
                auto* lockNow = new QPushButton("Lock Now", row);
                lockNow->setFont(Drawing::systemFont(11, QFont::Normal));
                // Captured by value as text, because space refers into a vector that is gone by
                // the time the button is clicked.
                const QString object = QString::fromStdString(space.id.toString());
                connect(lockNow, &QPushButton::clicked, this, [object] { postLockNow(object); });
                parts.lockNow = lockNow;
                row->addContent(lockNow);
            }
        }
        auto* toggle = new Switch("Lock " + QString::fromStdString(space.displayName()), row);
        toggle->setChecked(lockIsOn(space));
        const Uuid id = space.id;
        connect(toggle, &Switch::clicked, this, [this, id](bool on) {
            // The Space is looked up again at click time, as it may have been edited or removed
            // since the row was made. If it is gone, no action runs and only the refresh is
            // requested.
            if (const auto current = m_context.state.spaceWithID(id))
                setLockEnabledAction(m_context, *current, on);
            // The switch shows the stored lock until an action stores another.
            m_scheduler->request();
        });
        parts.toggle = toggle;
        row->addContent(toggle);
        m_list->addContent(row);
        m_rows[space.id] = parts;
    }
}

const char* LockPage::iconSymbol() const
{
    return m_icon->symbol();
}

// Returns null for a Space without a row. The pointer is good only until the next refresh, which
// replaces all rows.
QWidget* LockPage::row(const Uuid& id) const
{
    const auto found = m_rows.find(id);
    return found == m_rows.end() ? nullptr : found->second.row;
}

Switch* LockPage::lockSwitch(const Uuid& id) const
{
    const auto found = m_rows.find(id);
    return found == m_rows.end() ? nullptr : found->second.toggle;
}

// Null both for a Space without a row and for a row without the button, so a null result does not
// tell the two apart.
QPushButton* LockPage::lockNowButton(const Uuid& id) const
{
    const auto found = m_rows.find(id);
    return found == m_rows.end() ? nullptr : found->second.lockNow;
}

QWidget* LockPage::lockedMark(const Uuid& id) const
{
    const auto found = m_rows.find(id);
    return found == m_rows.end() ? nullptr : found->second.mark;
}

void LockPage::applyColors()
{
    for (QLabel* label : m_textLabels)
        setLabelColor(label, Palette::text());
    for (QLabel* label : m_secondaryLabels)
        setLabelColor(label, Palette::secondaryText());
}

} // namespace ovl
