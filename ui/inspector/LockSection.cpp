/*
 * Shows a Space's lock settings and passes the user's changes on, without being the place where
 * they are stored. The constructor builds the widgets once; draw turns the stored lock, the
 * inspector's fingerprint findings and the running and locked states into one LockSectionLook,
 * m_look, and sets the widgets from it. When the lock differs from the last one checked, showSpace
 * also starts a fingerprint check in the background; its answer goes to the inspector, whose
 * changed signal is connected to redraw. Clicks go through act or changeSetting, which call the
 * action and then redraw from AppState, while Lock Now only posts a message.
 */
#include "ui/inspector/LockSection.h"

#include "services/LockMessage.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/Background.h"
#include "state/LockCommands.h"
#include "ui/actions/LockActions.h"
#include "ui/actions/LockSheets.h"
#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/PageParts.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Pill.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SettingsRows.h"
#include "ui/foundation/Switch.h"
#include "ui/foundation/Symbol.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/lock/LockWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovl {

namespace {

// Handlers of these boxes listen to clicked, not toggled: draw calls setChecked, which emits
// toggled but not clicked, so a redraw does not write a setting back.
QCheckBox* checkbox(const QString& title)
{
    auto* box = new QCheckBox(title);
    box->setFont(Drawing::systemFont(12, QFont::Normal));
    return box;
}

// The colour is painted into the pixmap, so a symbol has to be made again when its colour or the
// colour scheme changes. Passing the label's pixel ratio lets the pixmap match a dense screen.
void showSymbol(QLabel* label, const char* symbol, qreal points, const QColor& color)
{
    label->setPixmap(symbolPixmap(symbol, points, color, label->devicePixelRatioF()));
}

} // namespace

LockSection::LockSection(const InspectorContext& context, QWidget* parent)
    : SchemeColored<InspectorCard>(parent), m_context(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(makeHeader());

    // Everything that has a meaning only with a lock in place sits in this one widget, so draw
    // hides it in one call; the header and the footnote stay outside it and remain visible.
    m_onPart = new QWidget(this);
    auto* on = new QVBoxLayout(m_onPart);
    on->setContentsMargins(0, 0, 0, 0);
    on->setSpacing(10);
    on->addWidget(makeMethodBox());
    on->addWidget(makeSecretControls());
    on->addWidget(makeTiming());
    m_onSleep = checkbox("Lock when this computer sleeps or locks");
    connect(m_onSleep, &QCheckBox::clicked, this,
            [this](bool checked) { changeSetting(LockSettingChange::lockOnSleep(checked)); });
    on->addWidget(m_onSleep);
    m_hideAlerts = checkbox("Hide its alerts while locked");
    connect(m_hideAlerts, &QCheckBox::clicked, this,
            [this](bool checked) { changeSetting(LockSettingChange::hideAlerts(checked)); });
    on->addWidget(m_hideAlerts);
    on->addWidget(makeLockNowRow());
    column->addWidget(m_onPart);

    m_footnote = lockLabel({}, 11, QFont::Normal, true);
    column->addWidget(m_footnote);

    // The frame hands the card the Space again when the locks change; what the lock card
    // found out about the fingerprints is the inspector's.
    connect(&m_context.inspector, &SpaceInspectorState::changed, this, &LockSection::redraw);
}

QWidget* LockSection::makeHeader()
{
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_headerSymbol = new QLabel(header);
    m_headerSymbol->setFixedWidth(22);
    m_headerSymbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_headerSymbol, 0, Qt::AlignVCenter);
    m_headerText = new RowText("Lock this Space", QString(), header);
    layout->addWidget(m_headerText, 1, Qt::AlignVCenter);
    m_switch = new Switch("Lock this Space", header);
    connect(m_switch, &Switch::clicked, this, [this](bool on) {
        act([on](ActionContext context, Space space) {
            return setLockEnabledAction(std::move(context), std::move(space), on);
        });
    });
    layout->addWidget(m_switch, 0, Qt::AlignVCenter);
    return header;
}

QWidget* LockSection::makeMethodBox()
{
    // The fill is passed as a function, not as a colour, so the palette can be asked again after a
    // scheme change.
    auto* box = new page_parts::RoundedBox([] { return Palette::subtleFill(); }, {}, 8, Qt::Horizontal, this);
    box->setRadius(8);
    m_methodBox = box;
    QBoxLayout* layout = box->contentLayout();
    layout->setSpacing(8);
    m_methodSymbol = new QLabel(m_methodBox);
    m_methodSymbol->setFixedWidth(18);
    m_methodSymbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_methodSymbol, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_unlocksWith = lockLabel("Unlocks with", 10.5, QFont::Normal);
    m_summary = lockLabel({}, 12, QFont::DemiBold);
    texts->addWidget(m_unlocksWith);
    texts->addWidget(m_summary);
    layout->addLayout(texts, 1);
    m_changeMethod = page_parts::smallButton(QString::fromUtf8("Change\u2026"));
    m_changeMethod->setToolTip(
        "Fingerprint or login password, fingerprint only, a PIN, a password, a pattern or a security "
        "question");
    connect(m_changeMethod, &QPushButton::clicked, this, [this] {
        act([](ActionContext context, Space space) {
            return changeUnlockMethodAction(std::move(context), std::move(space));
        });
    });
    layout->addWidget(m_changeMethod, 0, Qt::AlignVCenter);
    return m_methodBox;
}

QWidget* LockSection::makeSecretControls()
{
    // Holds what applies only to a lock with a secret of its own. A hidden parent hides its
    // children, so the checkbox, the warning and the note inside can show only while draw shows
    // m_secretPart, whatever their own visibility is set to.
    m_secretPart = new QWidget(this);
    auto* column = new QVBoxLayout(m_secretPart);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_touchID = checkbox("Fingerprint works too");
    connect(m_touchID, &QCheckBox::clicked, this, [this](bool allowed) {
        act([allowed](ActionContext context, Space space) {
            return setTouchIDAllowedAction(std::move(context), std::move(space), allowed);
        });
    });
    column->addWidget(m_touchID);

    // Groups symbol, text and button, so the warning and the button that answers it appear and go
    // together.
    m_warning = new QWidget(m_secretPart);
    auto* warning = new QVBoxLayout(m_warning);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    m_warningSymbol = new QLabel(m_warning);
    m_warningText = lockLabel(fingerprintWarningText(), 11, QFont::Normal, true);
    line->addWidget(m_warningSymbol, 0, Qt::AlignTop);
    line->addWidget(m_warningText, 1);
    warning->addLayout(line);
    m_allowFingerprints = page_parts::smallButton(QString::fromUtf8("Allow Current Fingerprints\u2026"));
    connect(m_allowFingerprints, &QPushButton::clicked, this, [this] {
        act([](ActionContext context, Space space) {
            return trustCurrentFingerprintsAction(std::move(context), std::move(space));
        });
    });
    warning->addWidget(m_allowFingerprints, 0, Qt::AlignLeft);
    column->addWidget(m_warning);

    auto* buttons = new QWidget(m_secretPart);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(10);
    m_changeSecret = page_parts::smallButton({});
    connect(m_changeSecret, &QPushButton::clicked, this, [this] {
        act([](ActionContext context, Space space) {
            return changeSecretAction(std::move(context), std::move(space));
        });
    });
    buttonRow->addWidget(m_changeSecret, 0, Qt::AlignVCenter);
    m_forgot = settings_rows::linkButton("Forgot it?", 11.5);
    connect(m_forgot, &QPushButton::clicked, this, [this] {
        act([](ActionContext context, Space space) {
            return resetSecretAction(std::move(context), std::move(space));
        });
    });
    buttonRow->addWidget(m_forgot, 0, Qt::AlignVCenter);
    buttonRow->addStretch(1);
    column->addWidget(buttons);

    m_noTouchID = lockLabel({}, 10.5, QFont::Normal, true);
    column->addWidget(m_noTouchID);
    return m_secretPart;
}

QWidget* LockSection::makeTiming()
{
    auto* timing = new QWidget(this);
    auto* layout = new QHBoxLayout(timing);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_timingLabel = lockLabel("Lock again", 12, QFont::Normal);
    layout->addWidget(m_timingLabel);
    m_timing = new QComboBox(timing);
    m_timing->setFont(Drawing::systemFont(12, QFont::Normal));
    m_timing->setAccessibleName("Lock again");
    m_timingLabel->setBuddy(m_timing);
    // activated comes only from the user's choice, so filling the list or setting its index in
    // draw stores nothing. The index is a place in m_timingValues, which draw fills in step with
    // the entries; an index with no value there is ignored.
    connect(m_timing, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && std::size_t(index) < m_timingValues.size())
            changeSetting(LockSettingChange::lockAgain(m_timingValues[std::size_t(index)]));
    });
    layout->addWidget(m_timing, 1);
    return timing;
}

QWidget* LockSection::makeLockNowRow()
{
    m_lockNowRow = new QWidget(this);
    auto* layout = new QHBoxLayout(m_lockNowRow);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lockNow = page_parts::smallButton("Lock Now");
    // Posts the Space's id and does not redraw. The "Locked" pill takes the button's place once
    // lockedSpaces holds the Space and the card is drawn again.
    connect(m_lockNow, &QPushButton::clicked, this,
            [this] { postLockNow(QString::fromStdString(m_context.inspector.spaceID().toString())); });
    layout->addWidget(m_lockNow);
    m_locked = new Pill("Locked", PillStyle::gray(), m_lockNowRow);
    m_locked->setSymbol(QStringLiteral("lock.fill"));
    layout->addWidget(m_locked);
    layout->addStretch(1);
    return m_lockNowRow;
}

void LockSection::showSpace(const Space& space)
{
    // m_checkedLock has two levels: empty means that no check was started yet, while holding an
    // empty lock means that a Space without a lock had its turn. Such a Space is therefore not
    // checked again at each showing.
    if (!m_checkedLock || *m_checkedLock != space.lock)
        startFingerprintCheck(space.lock);
    // Drawn at once with the findings the inspector has now, without waiting for the check just
    // started.
    draw(space);
}

void LockSection::redraw()
{
    // If the Space is gone, the card keeps what it showed last.
    if (const auto space = m_context.state().spaceWithID(m_context.inspector.spaceID()))
        draw(*space);
}

void LockSection::draw(const Space& space)
{
    AppState& state = m_context.state();
    const SpaceInspectorState& inspector = m_context.inspector;
    // The widgets below and applyColors at the end read m_look and m_colorHex, so both are set
    // first.
    m_look = lockSectionLook(space.lock, inspector.touchIDAvailable(), inspector.fingersChanged(),
                             state.running().isRunning(space.id),
                             state.lockCommands().lockedSpaces().count(space.id) > 0);
    m_colorHex = QString::fromStdString(space.colorHex);

    m_headerText->setDetail(m_look.explanation);
    m_switch->setChecked(m_look.on);
    m_footnote->setText(m_look.footnote);
    m_onPart->setVisible(m_look.on);
    if (m_look.on) {
        // Relies on lockSectionLook setting on only for a Space that has a lock; otherwise this
        // would read an empty optional.
        const SpaceLock& lock = *space.lock;
        m_summary->setText(m_look.summary);

        m_secretPart->setVisible(m_look.ownSecret);
        m_touchID->setVisible(m_look.showsTouchIDToggle);
        m_touchID->setChecked(m_look.touchIDToggleOn);
        m_touchID->setEnabled(m_look.touchIDToggleEnabled);
        m_warning->setVisible(m_look.showsFingerprintWarning);
        m_changeSecret->setText(m_look.changeSecretTitle);
        m_forgot->setToolTip(m_look.forgotHelp);
        m_noTouchID->setVisible(m_look.noTouchIDNote.has_value());
        m_noTouchID->setText(m_look.noTouchIDNote.value_or(QString()));

        const LockTimingEntries timing = lockTimingEntries(lock);
        std::vector<std::optional<std::int64_t>> values;
        for (const LockTimingEntries::Entry& entry : timing.entries)
            values.push_back(entry.minutes);
        // Filled again only when the entries change, so a redraw for another reason
        // does not close the list while the user is choosing.
        if (values != m_timingValues) {
            m_timingValues = std::move(values);
            m_timing->clear();
            for (const LockTimingEntries::Entry& entry : timing.entries)
                m_timing->addItem(entry.label);
        }
        // Set at every redraw, refilled or not, so the list returns to the stored timing when a
        // choice was not stored.
        m_timing->setCurrentIndex(timing.current);
        m_onSleep->setChecked(lock.onSleep);
        m_hideAlerts->setChecked(lock.hideAlerts);

        // lockNow has one value at a time, so the row shows the button or the pill but never both,
        // and is hidden when there is neither.
        m_lockNowRow->setVisible(m_look.lockNow != LockSectionLook::LockNow::hidden);
        m_lockNow->setVisible(m_look.lockNow == LockSectionLook::LockNow::button);
        m_locked->setVisible(m_look.lockNow == LockSectionLook::LockNow::lockedMark);
        m_locked->setPillStyle(PillStyle::space(*m_colorHex));
    }
    applyColors();
}

void LockSection::applyColors()
{
    // m_colorHex is empty until the first draw, so the fallback keeps a call before that from
    // reading an empty optional.
    const QColor spaceColor = colorFromHex(m_colorHex.value_or(QString()));
    // The header's symbol takes the Space's colour only while the lock is on.
    showSymbol(m_headerSymbol, m_look.headerSymbol, 15, m_look.on ? spaceColor : Palette::secondaryText());
    m_headerText->setDetailColor(Palette::secondaryText());
    showSymbol(m_methodSymbol, m_look.methodSymbol, 12, spaceColor);
    setLabelColor(m_unlocksWith, Palette::secondaryText());
    setLabelColor(m_summary, Palette::text());
    showSymbol(m_warningSymbol, "exclamationmark.triangle.fill", 11, Palette::orange());
    setLabelColor(m_warningText, Palette::orange());
    settings_rows::tintLinkButton(*m_forgot);
    setLabelColor(m_noTouchID, Palette::secondaryText());
    setLabelColor(m_timingLabel, Palette::text());
    setLabelColor(m_footnote, Palette::secondaryText());
}

void LockSection::startFingerprintCheck(const std::optional<SpaceLock>& lock)
{
    // Noted before the return below, so where there are no lock sheets the same lock does not come
    // back here at every showSpace.
    m_checkedLock = lock;
    if (!m_context.actions.lockSheets)
        return;
    // The reader is asked over the system bus and may take seconds to answer. The
    // authenticator outlives every window; an answer for a run no longer waited for is
    // dropped, so a later lock's answer is never overwritten by an earlier one's.
    SystemAuthenticator* system = &m_context.actions.lockSheets->authenticator();
    // Say one lock gives run 1 and a changed lock run 2. Run 2 answers first, matches m_checkRun
    // and is stored; run 1 answers later, 1 is not 2, and it leaves both the findings and
    // m_checking alone.
    const unsigned run = ++m_checkRun;
    m_checking = true;
    // The first function gets the authenticator's pointer and its own copy of the lock, so it
    // reads no member of the card while it waits; only the second one, which takes the answer,
    // uses this.
    inBackground(
        this, [system, lock] { return checkFingerprints(*system, lock); },
        [this, run](FingerprintCheck found) {
            if (run != m_checkRun)
                return;
            m_checking = false;
            m_context.inspector.setFingerprintState(found.touchIDAvailable, found.fingersChanged);
        });
}

// A template, as each lambda passed in has a type of its own. Those lambdas take the context and
// the Space by value, so an action works on copies rather than on the card's members, and what it
// returns is dropped. A Space that is gone gets no action.
template <class Action> void LockSection::act(Action action)
{
    const auto space = m_context.state().spaceWithID(m_context.inspector.spaceID());
    if (space)
        action(m_context.actions, *space);
    // The control shows the stored lock until the action stores another.
    redraw();
}

void LockSection::changeSetting(const LockSettingChange& change)
{
    // Hands over only the id and the one change, not the Space as it was last drawn.
    changeLockSetting(m_context.actions, m_context.inspector.spaceID(), change);
    redraw();
}

InspectorCard* makeLockSection(const InspectorContext& context)
{
    // No parent is passed, so the caller has to place the card in a layout or own it.
    return new LockSection(context);
}

} // namespace ovl
