/*
 * Swaps the content of the inspector column between a single Space's inspector, a bulk view and a
 * placeholder. The selection and the Space list both lead to refresh, which first discards views
 * that no longer fit, then makes the one needed if it is missing, and ends in showOnly. The
 * placeholder is made once and only hidden, while the other two are created on demand, and a null
 * pointer means that there is no such view.
 */
#include "ui/inspector/InspectorContainer.h"

#include "state/AppState.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"
#include "ui/inspector/InspectorRules.h"
#include "ui/inspector/MultiSelectionInspector.h"
#include "ui/inspector/SpaceInspector.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ovl {

namespace {

constexpr qreal kPlaceholderSymbolPoints = 40;

// The empty state of the column: a large symbol, a title and a line under it.
class Placeholder : public SchemeColored<QWidget> {
public:
    // The description label is also handed out through the reference, because the container
    // changes its text in refresh.
    Placeholder(QLabel*& description, QWidget* parent) : SchemeColored<QWidget>(parent), m_symbol(new QLabel)
    {
        setObjectName(QStringLiteral("noSpaceSelected"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(8);
        column->addStretch(1);
        m_symbol->setAlignment(Qt::AlignCenter);
        column->addWidget(m_symbol);
        m_title = textLabel(InspectorRules::kPlaceholderTitle, 17, QFont::Bold);
        m_title->setAlignment(Qt::AlignCenter);
        column->addWidget(m_title);
        description = textLabel({}, 13, QFont::Normal);
        description->setObjectName(QStringLiteral("placeholderDescription"));
        description->setAlignment(Qt::AlignCenter);
        description->setWordWrap(true);
        m_description = description;
        column->addWidget(description);
        column->addStretch(1);
        // Comes last because applyColors uses all three labels. Called from the constructor, it
        // runs this class's own version.
        applyColors();
    }

private:
    void applyColors() override
    {
        // The ink is part of the pixmap, so a new colour needs a newly drawn symbol, not just a
        // changed palette.
        m_symbol->setPixmap(symbolPixmap(InspectorRules::kPlaceholderSymbol, kPlaceholderSymbolPoints,
                                         Palette::secondaryText(), devicePixelRatioF()));
        setTextColor(m_title, Palette::text());
        setTextColor(m_description, Palette::secondaryText());
    }

    QLabel* m_symbol;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
};

// Takes a view out of the window before it is deleted: a widget deleted inside a
// shown window is taken out of the window's list of what to repaint child by child,
// which for an inspector's hundreds of widgets held the event loop for 0.1 s.
template <class View> void discard(View*& view)
{
    // Hidden first, so it does not vanish from the column as a visible widget. deleteLater puts
    // the deletion off to the event loop, so a view can be discarded while one of its own signals
    // is still being handled. The pointer is cleared at once, which lets refresh test it right
    // away.
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
    view = nullptr;
}

} // namespace

InspectorContainer::InspectorContainer(SpaceActions actions, MainUIState& ui,
                                       std::function<void(SupportDraft)> showSupport, QWidget* parent)
    : InspectorContainer(std::move(actions), ui, std::move(showSupport), inspectorCards(), parent)
{
}

InspectorContainer::InspectorContainer(SpaceActions actions, MainUIState& ui,
                                       std::function<void(SupportDraft)> showSupport,
                                       std::vector<InspectorCardSpec> cards, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_ui(ui), m_showSupport(std::move(showSupport)),
      m_cards(std::move(cards)), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("inspector"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_placeholder = new Placeholder(m_description, this);
    m_layout->addWidget(m_placeholder);
    follow(this, &InspectorContainer::refresh)
        .on(ui, &MainUIState::selectionChanged)
        .on(m_actions.state(), &AppState::spacesChanged);
    // The signals only report later changes, so the first content has to be set here.
    refresh();
}

void InspectorContainer::refresh()
{
    AppState& state = m_actions.state();
    const std::vector<Space> spaces = InspectorRules::selectedSpaces(m_ui.selection(), state);
    if (spaces.size() != 1 && m_single) {
        discard(m_single);
    }
    // The bulk view holds the Spaces as they were when made: any change makes it anew.
    if ((spaces.size() < 2 || spaces != m_multipleSpaces) && m_multiple) {
        // With A and B selected, a changed record of A makes the two lists differ, so the view
        // goes and is built anew below. An unchanged list keeps it.
        discard(m_multiple);
        m_multipleSpaces.clear();
    }

    if (spaces.size() == 1) {
        // A Space of its own gets a fresh inspector; the same one keeps its view.
        if (m_single && m_single->spaceID() != spaces.front().id) {
            // Going from Space A straight to B passes the first check above, since one Space is
            // still selected; only the id tells them apart. discard clears m_single, so the next
            // test makes the inspector for B.
            discard(m_single);
        }
        if (!m_single) {
            m_single = new SpaceInspector(m_actions, m_ui, m_showSupport, spaces.front().id, m_cards);
            m_layout->addWidget(m_single);
        }
        showOnly(m_single);
    } else if (spaces.size() > 1) {
        if (!m_multiple) {
            m_multiple = new MultiSelectionInspector(m_actions.actions, spaces);
            m_multipleSpaces = spaces;
            m_layout->addWidget(m_multiple);
        }
        showOnly(m_multiple);
    } else {
        m_description->setText(InspectorRules::placeholderDescription(!state.spaces().empty()));
        showOnly(m_placeholder);
    }
}

// Hides the others before showing `view`, so that two of them never share the column. Hidden
// widgets take no room in the layout. The views not made yet are null and skipped.
void InspectorContainer::showOnly(QWidget* view)
{
    for (QWidget* candidate :
         {m_placeholder, static_cast<QWidget*>(m_single), static_cast<QWidget*>(m_multiple)})
        if (candidate && candidate != view)
            candidate->hide();
    view->show();
}

void InspectorContainer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
    // A line one pixel wide down the left edge, painted after the background, which would
    // otherwise cover it.
    painter.fillRect(QRect(0, 0, 1, height()), Palette::border());
}

} // namespace ovl
