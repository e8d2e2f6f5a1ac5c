/*
 * Shows the first build of the Space that the sheet has created. Signals from the application
 * state, the running monitor, the preferences and the sheet ask the scheduler for a refresh(),
 * which reads everything again, picks a page through BuildProgressRules and fills that page's
 * widgets. The widgets are built once in the constructor and updated in place afterwards.
 * StepRowView draws one line of the step list and skips rows that have not changed.
 */
#include "ui/newspace/BuildPages.h"

#include "model/preferences/Preferences.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/HotKeyReach.h"
#include "ui/foundation/Keycaps.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ProgressSpinner.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"
#include "ui/newspace/BuildProgressIcon.h"
#include "ui/newspace/NewSpaceSheetRules.h"
#include "ui/newspace/NewSpaceState.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ovl {

namespace {

constexpr int kStepListWidth = 330;
// Shared by the mark and the spinner, which take each other's place in a row.
constexpr qreal kMarkPoints = 16;

// Centred text that wraps at `maxWidth`.
QLabel* wrappedLabel(qreal points, int maxWidth)
{
    auto* label = new WrappedLabel(maxWidth);
    label->setFont(Drawing::systemFont(points, QFont::Normal));
    return label;
}

} // namespace

StepRowView::StepRowView(QWidget* parent)
    : QWidget(parent), m_mark(new QLabel), m_spinner(new ProgressSpinner(kMarkPoints)),
      m_text(textLabel({}, 13, QFont::Normal))
{
    m_mark->setFixedSize(static_cast<int>(kMarkPoints), static_cast<int>(kMarkPoints));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_mark);
    row->addWidget(m_spinner);
    row->addWidget(m_text, 1);
    // Shows the default row at once, so that the mark and the spinner are not both visible before
    // the first setRow().
    applyLook();
}

bool StepRowView::showsSpinner() const
{
    // isHidden() looks at the spinner's own flag; isVisible() would also be false while the page
    // around it is hidden.
    return !m_spinner->isHidden();
}

void StepRowView::setRow(const BuildProgressRules::StepRow& row)
{
    // refresh() passes in the rows each time, so an equal one is dropped. The empty-text test
    // still lets a first row through when it equals the default one.
    if (row == m_row && !m_text->text().isEmpty())
        return;
    m_row = row;
    applyLook();
}

void StepRowView::changeEvent(QEvent* event)
{
    if (isColorSchemeChange(*event))
        applyLook();
    QWidget::changeEvent(event);
}

void StepRowView::applyLook()
{
    using Mark = BuildProgressRules::StepRow::Mark;
    m_text->setText(m_row.text);
    m_text->setFont(Drawing::systemFont(13, m_row.semibold ? QFont::DemiBold : QFont::Normal));
    setTextColor(m_text, m_row.secondary ? Palette::secondaryText() : Palette::text());
    const bool running = m_row.mark == Mark::running;
    // Exactly one of the two is visible, so the text keeps its place beside it.
    m_spinner->setVisible(running);
    m_mark->setVisible(!running);
    // The mark is hidden while running, so its old pixmap can stay; it is drawn again when the
    // step leaves that state.
    if (!running) {
        const bool done = m_row.mark == Mark::done;
        m_mark->setPixmap(symbolPixmap(done ? "checkmark.circle.fill" : "circle", kMarkPoints,
                                       done ? Palette::running() : Palette::border(), devicePixelRatioF()));
    }
}

BuildPages::BuildPages(AppState& state, const NewSpaceState& sheet, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_state(state), m_sheet(sheet), m_icon(new BuildProgressIcon),
      m_pages(new QStackedWidget), m_refresh([this] { refresh(); })
{
    // The order of these four pages must match the numbering of BuildProgressRules::Page, since
    // refresh() uses the value as the index.
    m_pages->addWidget(new QWidget); // nothing, while the Space is gone
    m_pages->addWidget(makeStepList());
    m_pages->addWidget(makeFailurePage());
    m_pages->addWidget(makeReadyPage());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(22);
    // Equal stretches above and below keep the icon and the page in the middle of the sheet.
    column->addStretch(1);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_pages, 0, Qt::AlignHCenter);
    column->addStretch(1);

    const auto request = [this] { m_refresh.request(); };
    // Only the Space being made is shown.
    connect(&state, &AppState::spaceChanged, this, [this, request](const Uuid& id) {
        // With no Space created yet the optional is empty and equals no id, so the signal is
        // ignored.
        if (m_sheet.createdID() == id)
            request();
    });
    follow(this, request)
        .on(state, &AppState::buildStatesChanged, &AppState::hotKeyReachChanged)
        .on(state.running(), &RunningMonitor::runningChanged)
        .on(state.prefs(), &Preferences::spaceShortcutsEnabledChanged)
        .on(sheet, &NewSpaceState::createdIDChanged);
    // Both calls use the labels and rows made above, so they must come after the pages are built.
    // refresh() runs directly here to show the current state without waiting for a signal.
    applyColors();
    refresh();
}

QWidget* BuildPages::makeStepList()
{
    auto* list = new QWidget;
    list->setFixedWidth(kStepListWidth);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    // The loop takes each pointer by reference, so the new rows are stored in `m_rows`; refresh()
    // uses those entries without a null check.
    for (StepRowView*& row : m_rows) {
        row = new StepRowView;
        column->addWidget(row);
    }
    return list;
}

QWidget* BuildPages::makeFailurePage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The title is set once; refresh() fills in the message and the log.
    m_failureTitle = textLabel(BuildProgressRules::failureTitle(), 18, QFont::Bold);
    m_failureMessage = wrappedLabel(12.5, 480);
    m_failureMessage->setObjectName(QStringLiteral("failureMessage"));
    m_failureMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_copyDetails = new QPushButton(QStringLiteral("Copy Details for Support"));
    m_copyDetails->setObjectName(QStringLiteral("copyDetails"));
    m_copyDetails->setFlat(true);
    m_copyDetails->setCursor(Qt::PointingHandCursor);
    // Keeps the Enter key in a dialog from pressing this button as the default one.
    m_copyDetails->setAutoDefault(false);
    // Reads `m_log` at the time of the click, so it copies the log of the failure last shown.
    connect(m_copyDetails, &QPushButton::clicked, this, [this] {
        // The log alone: the message is on screen already.
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setText(QString::fromStdString(m_log));
    });
    column->addWidget(m_failureTitle, 0, Qt::AlignHCenter);
    column->addWidget(m_failureMessage, 0, Qt::AlignHCenter);
    column->addWidget(m_copyDetails, 0, Qt::AlignHCenter);
    return page;
}

QWidget* BuildPages::makeReadyPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_readyTitle = textLabel({}, 22, QFont::Black);
    m_readyTitle->setObjectName(QStringLiteral("readyTitle"));
    m_readyText = wrappedLabel(13, 460);
    m_readyText->setObjectName(QStringLiteral("readyText"));
    // A widget of its own, so that the text and the keycaps are shown or hidden together.
    m_hotKeyRow = new QWidget;
    auto* hotKey = new QHBoxLayout(m_hotKeyRow);
    hotKey->setContentsMargins(0, 4, 0, 0);
    hotKey->setSpacing(6);
    m_hotKeyText = textLabel({}, 12, QFont::Normal);
    // refresh() replaces this text with the lead for the session before it shows the row.
    m_hotKeyText->setText(QStringLiteral("Jump to it any time with"));
    m_keycaps = new Keycaps({}, false);
    hotKey->addWidget(m_hotKeyText, 0, Qt::AlignVCenter);
    hotKey->addWidget(m_keycaps, 0, Qt::AlignVCenter);
    column->addWidget(m_readyTitle, 0, Qt::AlignHCenter);
    column->addWidget(m_readyText, 0, Qt::AlignHCenter);
    column->addWidget(m_hotKeyRow, 0, Qt::AlignHCenter);
    return page;
}

void BuildPages::refresh()
{
    using namespace BuildProgressRules;
    const std::optional<Uuid>& id = m_sheet.createdID();
    // Empty both before a Space is created and when the created one no longer exists; the icon is
    // hidden in either case.
    const std::optional<Space> space = id ? m_state.spaceWithID(*id) : std::nullopt;
    const std::optional<BuildState> buildState = NewSpaceSheetRules::buildStateOf(id, m_state);
    const bool ready = NewSpaceSheetRules::isReady(id, m_state);

    // The blocks below dereference `buildState` on the failure page and `space` on the ready page
    // without a test, so page() must return those values only when the matching one is present.
    m_page = BuildProgressRules::page(space.has_value(), buildState, ready);
    m_icon->setVisible(space.has_value());
    if (space) {
        m_icon->setSpace(*space);
        // Progress and ring are worked out from the same build state as the page, so the icon and
        // the steps below it agree.
        m_icon->setProgress(progress(buildState, ready), showsRing(buildState, ready));
        m_icon->setReady(ready);
    }
    // The rows are updated whichever page is showing. There must be no more of them than the six
    // entries of `m_rows`.
    const auto rows = BuildProgressRules::stepRows(buildState);
    for (std::size_t i = 0; i < rows.size(); ++i)
        m_rows[i]->setRow(rows[i]);
    if (m_page == Page::failure) {
        m_failureMessage->setText(QString::fromStdString(buildState->message));
        // Kept as a member because the copy button needs it after this call has returned.
        m_log = buildState->log;
        m_copyDetails->setVisible(offersDetails(*buildState));
    }
    if (m_page == Page::ready) {
        m_readyTitle->setText(BuildProgressRules::readyTitle(*space));
        m_readyText->setText(BuildProgressRules::readyText(m_state.running().isRunning(space->id)));
        const std::optional<KeyCombo> hotKey = m_state.effectiveHotKey(*space);
        // Only what is true in this session: where the keys cannot reach, no promise.
        const QString lead = hot_key_reach::readyLead(hot_key_reach::effectiveReach());
        // Needs both a hot key and a lead text. With a key but an empty lead, the keycaps are
        // still set below while the row stays hidden.
        m_hotKeyRow->setVisible(hotKey.has_value() && !lead.isEmpty());
        if (hotKey) {
            m_hotKeyText->setText(lead);
            QStringList keys;
            for (const std::string& key : hotKey->keycaps())
                keys << QString::fromStdString(key);
            m_keycaps->setKeys(keys);
        }
    }
    m_pages->setCurrentIndex(static_cast<int>(m_page));
    // A stacked widget takes the size of its largest page, so even the blank page would occupy
    // room; hiding the stack gives it back.
    m_pages->setVisible(m_page != Page::none);
}

void BuildPages::applyColors()
{
    // Covers the labels of the failure and ready pages; the step rows set their colours in
    // applyLook().
    setTextColor(m_failureTitle, Palette::text());
    setTextColor(m_failureMessage, Palette::secondaryText());
    setTextColor(m_readyTitle, Palette::text());
    setTextColor(m_readyText, Palette::secondaryText());
    setTextColor(m_hotKeyText, Palette::secondaryText());
    // name() yields the colour as #rrggbb, the form the style sheet takes for %1.
    m_copyDetails->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: 2px; }")
            .arg(Palette::accent().name()));
}

} // namespace ovl
