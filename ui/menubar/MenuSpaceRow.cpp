/*
 * Draws one Space of the menu-bar panel as a wide button beside a play/stop button and keeps it in
 * step with the Space list. The constructor looks the Space up, builds the widgets and wires their
 * clicks to MenuRowActions; refresh() then fills in the text, colours and visibility that vary. It
 * runs at the end of construction, when the list reports a change touching the row, and when
 * colours are applied again. It copies the list's record and status into m_space and m_shown,
 * which the click handlers read, so a click acts on what the row shows.
 */
#include "ui/menubar/MenuSpaceRow.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Keycaps.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PlayStopButton.h"
#include "ui/foundation/RunningDot.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"
#include "ui/menubar/HoverHighlight.h"
#include "ui/menubar/MenuRowActions.h"
#include "ui/menubar/MenuRowButton.h"
#include "ui/models/SpaceListModel.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace ovl {

namespace {

constexpr qreal kIconSize = 30;
constexpr qreal kPlayStopSize = 24;
constexpr qreal kTitlePoints = 12.5;
constexpr qreal kMarkPoints = 9;
constexpr qreal kStatusPoints = 10.5;
// Short of room, the app's name gives way first, since the Space's name is what
// tells rows apart, but keeps up to this much so it still reads as a name.
constexpr int kAppNameKeptWidth = 48;
// The Space's name keeps its whole width up to this much, whatever the app's name.
constexpr int kSpaceNameKeptWidth = 90;

QLabel* makeLabel(QWidget* parent, const char* name, const QFont& font)
{
    auto* label = new ElidedLabel(Qt::ElideRight, parent);
    label->setObjectName(name);
    label->setFont(font);
    // Names are the user's own text: one containing markup shows as typed.
    label->setTextFormat(Qt::PlainText);
    // Inside a button a label would otherwise draw in the button's text colour.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

void setTextColor(QLabel* label, const QColor& color)
{
    // Changes a copy of the palette in the one role makeLabel() chose for drawing; with another
    // role here the colour would have no effect on those labels.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void showMark(QLabel* mark, bool shown, const char* symbol, const QColor& color)
{
    mark->setVisible(shown);
    // The pixmap is drawn only for a visible mark, at the screen's pixel ratio so it stays sharp.
    // A hidden mark takes no room in the title line.
    if (shown)
        mark->setPixmap(symbolPixmap(symbol, kMarkPoints, color, mark->devicePixelRatioF()));
}

} // namespace

MenuSpaceRow::MenuSpaceRow(SpaceListModel& spaces, const Uuid& spaceID, std::function<void()> close,
                           QWidget* parent)
    : SchemeColored<QWidget>(parent), m_spaces(spaces), m_row(spaces.indexOf(spaceID)),
      m_close(std::move(close))
{
    // Needed before makeContent(), which builds the icon from m_space.
    if (const Space* space = SpaceListModel::spaceAt(m_row))
        m_space = *space;
    new HoverHighlight(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(10);

    m_button = new MenuRowButton(this);
    m_button->setObjectName("open");
    m_button->setPressedBackground(false); // a plain button: the row's hover does the showing
    m_button->setContent(makeContent());
    layout->addWidget(m_button, 1);

    m_playStop = new PlayStopButton(kPlayStopSize, this);
    m_playStop->setObjectName("playStop");
    layout->addWidget(m_playStop, 0, Qt::AlignVCenter);

    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // A copy, because closing the popover may destroy this row and m_close with it while the
        // call is still running.
        const auto closePopover = m_close;
        MenuRowActions::openSpace(m_spaces.state(), m_space.id, closePopover);
    });
    // Passes the running state as drawn, so the button does what its symbol promised even if the
    // copy has started or quit since.
    connect(m_playStop, &QAbstractButton::clicked, this,
            [this] { MenuRowActions::playOrStop(m_spaces.state(), m_space.id, m_shown.running); });
    // The persistent index follows the Space as rows are inserted, removed or moved, and turns
    // invalid once its row is removed. A change spanning rows 2 to 4 redraws row 3; one spanning 4
    // to 6 does not.
    connect(&m_spaces, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                if (m_row.isValid() && m_row.row() >= topLeft.row() && m_row.row() <= bottomRight.row())
                    refresh();
            });

    // Must come last: refresh() uses every label, mark and button without checking for null.
    refresh();
}

QWidget* MenuSpaceRow::makeContent()
{
    // Made without a parent; setContent() adds it to the button's layout, which makes it the
    // button's child.
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    m_icon = new SpaceIcon(m_space, kIconSize, content);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = new QHBoxLayout;
    title->setSpacing(4);
    const QFont titleFont = Drawing::systemFont(kTitlePoints, QFont::DemiBold);
    m_appName = makeLabel(content, "appName", titleFont);
    m_spaceName = makeLabel(content, "spaceName", titleFont);
    m_mutedMark = new QLabel(content);
    m_mutedMark->setObjectName("mutedMark");
    m_lockMark = new QLabel(content);
    m_lockMark->setObjectName("lockMark");
    m_lockMark->setAccessibleName("Locked");
    for (QLabel* label : {m_appName, m_spaceName, m_mutedMark, m_lockMark})
        title->addWidget(label, 0, Qt::AlignVCenter);
    title->addStretch(1);
    texts->addLayout(title);

    auto* statusLine = new QHBoxLayout;
    statusLine->setSpacing(4);
    m_dot = new RunningDot(false, content);
    m_status = makeLabel(content, "status", Drawing::systemFont(kStatusPoints, QFont::Normal));
    statusLine->addWidget(m_dot, 0, Qt::AlignVCenter);
    statusLine->addWidget(m_status, 0, Qt::AlignVCenter);
    statusLine->addStretch(1);
    texts->addLayout(statusLine);
    row->addLayout(texts, 1);

    row->addSpacing(4);
    m_keycaps = new Keycaps({}, false, content);
    m_keycaps->setObjectName("keycaps");
    row->addWidget(m_keycaps, 0, Qt::AlignVCenter);
    return content;
}

void MenuSpaceRow::refresh()
{
    // A Space deleted meanwhile keeps what it showed last.
    if (const Space* space = SpaceListModel::spaceAt(m_row)) {
        // Record and status are replaced together, so names and colours never mix with another
        // moment's status.
        m_space = *space;
        m_shown = *SpaceListModel::statusAt(m_row);
    }
    const QString colorHex = QString::fromStdString(m_space.colorHex);

    m_icon->setSpace(m_space);
    m_appName->setText(QString::fromStdString(m_space.source.name));
    // The qualified call asks for QLabel's own hint, the width of the whole text, whatever the
    // eliding label answers. A name 30 wide keeps all 30; one 120 wide can shrink to 48.
    m_appName->setMinimumWidth(std::min(m_appName->QLabel::minimumSizeHint().width(), kAppNameKeptWidth));
    m_spaceName->setText(QStringLiteral("\u00b7 ") + QString::fromStdString(m_space.name));
    // Measured with the leading dot included. Text 60 wide gives a minimum of 62; text 150 wide is
    // capped at 90 and may be elided below its full width.
    const int spaceNameWidth = m_spaceName->fontMetrics().horizontalAdvance(m_spaceName->text()) + 2;
    m_spaceName->setMinimumWidth(std::min(spaceNameWidth, kSpaceNameKeptWidth));
    m_button->setAccessibleName(QString::fromStdString(m_space.displayName()));
    setTextColor(m_appName, Palette::text());
    setTextColor(m_spaceName, inkColorFromHex(colorHex));
    showMark(m_mutedMark, m_shown.muted, "bell.slash.fill", Palette::secondaryText());
    showMark(m_lockMark, m_shown.locked, "lock.fill", inkColorFromHex(colorHex));

    m_dot->setRunning(m_shown.running);
    m_status->setText(QString::fromStdString(m_shown.rowText()));
    setTextColor(m_status, m_shown.running ? Palette::green() : Palette::secondaryText());
    // The names and status are separate labels inside the button, so the button itself carries
    // them for assistive tools.
    m_button->setAccessibleDescription(m_status->text());

    QStringList keys;
    for (const std::string& key : m_shown.keycaps())
        keys.append(QString::fromStdString(key));
    m_keycaps->setKeys(keys);
    // Without a hot key the empty widget is hidden, leaving its room to the texts.
    m_keycaps->setVisible(!keys.isEmpty());

    m_playStop->setRunning(m_shown.running);
    m_playStop->setBusy(m_shown.busy);
    m_playStop->setColorHex(colorHex);
}

} // namespace ovl

namespace ovl {

void MenuSpaceRow::contextMenuEvent(QContextMenuEvent* event)
{
    // Hands out the row's own record by reference: a receiver that may outlive the row needs a
    // copy. For a deleted Space it is the last record held.
    emit menuRequested(m_space, event->globalPos());
}

} // namespace ovl
