/*
 * Shows a panel for several selected Spaces: a fan of icons, a count, and buttons that open, quit,
 * rebuild or delete them together. It works on the list of Spaces handed over at construction, and
 * the actions go out by Space id. Opening, quitting and rebuilding go through the list one Space
 * at a time, while deletion is a single request. One table of button looks drives creation,
 * colouring and lookup, so its order and titles tie those steps together.
 */
#include "ui/inspector/MultiSelectionInspector.h"

#include "builder/IconComposer.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/actions/DeleteActions.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"
#include "ui/inspector/InspectorRules.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <QVBoxLayout>

namespace ovl {

namespace {

constexpr int kFanHeight = 90;
constexpr qreal kFanIconPoints = 64;
constexpr int kButtonsWidth = 240;

// The first few selected Spaces' icons, overlapping and turned like cards in a hand;
// later ones over earlier ones.
class IconFan : public QWidget {
public:
    IconFan(std::vector<Space> spaces, QWidget* parent) : QWidget(parent), m_spaces(std::move(spaces))
    {
        setObjectName(QStringLiteral("iconFan"));
        setFixedHeight(kFanHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Cuts only the fan's own copy; the panel keeps the full list for its count and buttons.
        m_spaces.resize(InspectorRules::fanCount(m_spaces.size()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre = QRectF(rect()).center();
        // Centred on the origin, from -32 to 32 each way, so that rotating turns an icon about its
        // own middle.
        const QRectF square(-kFanIconPoints / 2, -kFanIconPoints / 2, kFanIconPoints, kFanIconPoints);
        for (std::size_t i = 0; i < m_spaces.size(); ++i) {
            const Space& space = m_spaces[i];
            const auto placement = InspectorRules::fanPlacement(i);
            const QImage icon =
                IconComposer::preview(space.source.path, IconComposer::style(space), kFanIconPoints);
            // Saved and restored for each icon; otherwise the shifts and turns would add up from
            // one card to the next.
            painter.save();
            // Moving comes before turning, so the offset runs along the widget's horizontal axis.
            // In the other order it would follow the tilt of the card.
            painter.translate(centre + QPointF(placement.offset, 0));
            painter.rotate(placement.degrees);
            painter.drawImage(square, icon);
            painter.restore();
        }
    }

private:
    std::vector<Space> m_spaces;
};

struct BulkButton {
    const char* title;
    const char* symbol;
    bool prominent;
    bool destructive;
};

// The constructor connects the actions by position in this table, so reordering rows means
// reordering those connections. The title also serves as the object name by which a button is
// found again, so titles must be unique.
constexpr BulkButton kBulkButtons[] = {
    {"Open All", "play.fill", true, false},
    {"Quit All", "stop.fill", false, false},
    {"Rebuild", "hammer", false, false},
    {"Delete\u2026", "trash", false, true},
};

// Prominence is tested first, so a row that was both prominent and destructive would get a white
// symbol but red text.
void paintButton(QPushButton* button, const BulkButton& look)
{
    const QColor ink = look.prominent     ? QColor(Qt::white)
                       : look.destructive ? Palette::red()
                                          : Palette::text();
    button->setIcon(symbolIcon(look.symbol, ink));
    if (look.destructive)
        setTextColor(button, Palette::red());
}

} // namespace

// The fan and the count read m_spaces, since the parameter has been moved from by then. Members
// are initialised in the order of their declaration, so m_spaces has to be declared ahead of both.
MultiSelectionInspector::MultiSelectionInspector(ActionContext actions, std::vector<Space> spaces,
                                                 QWidget* parent)
    : SchemeColored<QWidget>(parent), m_actions(std::move(actions)), m_spaces(std::move(spaces)),
      m_fan(new IconFan(m_spaces, this)),
      m_count(textLabel(InspectorRules::selectionCountText(m_spaces.size()), 17, QFont::Bold))
{
    setObjectName(QStringLiteral("multiSelectionInspector"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(m_fan);
    m_count->setObjectName(QStringLiteral("selectionCount"));
    m_count->setAlignment(Qt::AlignCenter);
    column->addWidget(m_count, 0, Qt::AlignHCenter);

    auto* buttons = new QWidget;
    m_buttons = buttons;
    buttons->setObjectName(QStringLiteral("bulkButtons"));
    auto* stack = new QVBoxLayout(buttons);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    std::vector<QPushButton*> made;
    for (const BulkButton& look : kBulkButtons) {
        auto* button = new QPushButton(QString::fromUtf8(look.title));
        button->setObjectName(button->text());
        AccentButtonStyle::apply(button, look.prominent, false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        stack->addWidget(button);
        made.push_back(button);
    }
    // The lambdas refer to the AppState object itself, not to this local name, so it must live as
    // long as the buttons can be clicked.
    AppState& state = m_actions.state;
    connect(made[0], &QPushButton::clicked, this, [this, &state] { openAll(state, m_spaces); });
    connect(made[1], &QPushButton::clicked, this, [this, &state] { quitAll(state, m_spaces); });
    connect(made[2], &QPushButton::clicked, this, [this, &state] { rebuildAll(state, m_spaces); });
    connect(made[3], &QPushButton::clicked, this, [this] { deleteAll(m_actions, m_spaces); });
    column->addWidget(buttons, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Has to come after the buttons are added to the column: the colouring looks them up among
    // this widget's descendants, and before that they are not among them.
    applyColors();
}

void MultiSelectionInspector::applyColors()
{
    setTextColor(m_count, Palette::text());
    for (const BulkButton& look : kBulkButtons)
        if (QPushButton* made = button(QString::fromUtf8(look.title)))
            paintButton(made, look);
}

void MultiSelectionInspector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The buttons take the column's width, up to a limit, and stay centred.
    const QMargins margins = layout()->contentsMargins();
    // With margins of 24 a panel 300 wide leaves 252, which is capped at 240; one 200 wide gives
    // 152. Below 48 the difference turns negative and is raised to 0.
    m_buttons->setFixedWidth(
        std::max(0, std::min(kButtonsWidth, width() - margins.left() - margins.right())));
}

// Searches nested children too, which is needed because the buttons sit inside a container.
// Returns null when no button has that title.
QPushButton* MultiSelectionInspector::button(const QString& title) const
{
    return findChild<QPushButton*>(title);
}

void MultiSelectionInspector::openAll(AppState& state, const std::vector<Space>& spaces)
{
    // Each opening runs on by itself and reports its own failure; none waits for another.
    for (const Space& space : spaces)
        state.openSpace(space.id);
}

void MultiSelectionInspector::quitAll(AppState& state, const std::vector<Space>& spaces)
{
    // A Space that is gone or whose copy does not run is left alone by askToQuit.
    for (const Space& space : spaces)
        state.askToQuit(space.id);
}

// Spaces whose copy is running are skipped without notice. The running set is asked again for each
// Space, so a copy that starts or quits during the loop is judged by what the monitor reports at
// its turn.
void MultiSelectionInspector::rebuildAll(AppState& state, const std::vector<Space>& spaces)
{
    for (const Space& space : spaces)
        if (state.running().running().count(space.copyBundleID()) == 0)
            state.buildCommands().rebuild(space.id);
}

// Hands over ids instead of the Spaces held here, which may be older than what is stored.
void MultiSelectionInspector::deleteAll(const ActionContext& actions, const std::vector<Space>& spaces)
{
    std::vector<Uuid> ids;
    ids.reserve(spaces.size());
    for (const Space& space : spaces)
        ids.push_back(space.id);
    deleteAction(actions, std::move(ids)); // asks once for all of them
}

} // namespace ovl
