/*
 * Turns one Space into the texts, visibility and enabled states of the inspector's closing card,
 * and sends clicks on its buttons to the actions. The functions in inspector_footer hold the rules
 * and touch no widget; FooterCard builds its widgets once, and showSpace then applies those rules
 * to them. Clicks take another path: they look the Space up in AppState by the inspector's id, so
 * they act on what is stored then, not on what was last drawn. The card does not watch builds or
 * running copies, so such a change shows at the next showSpace.
 */
#include "ui/inspector/InspectorFooter.h"

#include "builder/SettingsCarryOver.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/actions/DataActions.h"
#include "ui/actions/DeleteActions.h"
#include "ui/actions/SpaceSetupActions.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/FlowLayout.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/foundation/TimeTexts.h"
#include "ui/inspector/CompactButton.h"
#include "ui/inspector/InspectorSections.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovl {

namespace footer = inspector_footer;

std::optional<footer::BuiltFrom> footer::builtFrom(const Space& space, Date now)
{
    if (!space.build)
        return std::nullopt;
    // Both values go into one arg() call, which fills %1 and %2 in a single pass; with two chained
    // calls a name that itself holds "%2" would swallow the version. The version is the one stored
    // with the build, not space.source.version, so it tells what the copy was made from.
    return BuiltFrom{QStringLiteral("Built from %1 %2")
                         .arg(QString::fromStdString(space.source.name),
                              QString::fromStdString(space.build->sourceVersion)),
                     lastOpenedText(space.build->builtAt, now) + QStringLiteral(" \u00b7 ") +
                         QString::fromStdString(space.copyBundleID())};
}

std::optional<QString> footer::bringOverTitle(const Space& space)
{
    if (!SettingsCarryOver::canBringOver(space))
        return std::nullopt;
    return QStringLiteral("Bring Over Settings from %1\u2026").arg(bringOverSourceLabel(space));
}

bool footer::canRebuild(const AppState& state, const Space& space)
{
    // Read from live state, not from the Space, so the answer holds only for the moment of the
    // call.
    return !state.buildCommands().isBuilding(space.id) && !state.running().isRunning(space.id);
}

namespace {

// A button whose title, when the column is too narrow for it, loses its end rather
// than being cut at both sides; a screen reader still says the whole of it.
class ShorteningButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    // m_title keeps the whole title and text() only what fits, so titles must be set here: text
    // given to setText() directly would be replaced at the next resize.
    void setTitle(const QString& title)
    {
        m_title = title;
        setAccessibleName(title);
        setText(title);
        fitTitle();
    }
    QString title() const { return m_title; }

    // A width of zero lets the layout squeeze the button below its title; QPushButton's own
    // minimum would hold the column open instead.
    QSize minimumSizeHint() const override { return QSize(0, QPushButton::minimumSizeHint().height()); }
    // Measured on a throwaway button with the same font and style, because the base hint follows
    // the text shown. Once the title was shortened that hint would shrink too, and the button
    // could not grow back when the column widens.
    QSize sizeHint() const override
    {
        // As wide as the whole title needs, whatever part of it shows now.
        QPushButton probe(m_title);
        probe.setFont(font());
        probe.setStyle(style());
        return probe.sizeHint();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        fitTitle();
    }

private:
    void fitTitle()
    {
        // The hint less the title's width is what frame and padding take; the rest of the width is
        // room for text. With a title of 200, a hint of 230 and a width of 180, the padding is 30
        // and the room 150, so the title is cut to 150 with an ellipsis at its end.
        const int room = width() - (sizeHint().width() - fontMetrics().horizontalAdvance(m_title));
        setText(room >= fontMetrics().horizontalAdvance(m_title)
                    ? m_title
                    : fontMetrics().elidedText(m_title, Qt::ElideRight, room));
    }

    QString m_title;
};

// Where the copy came from and what can be done with it and with the Space.
class FooterCard : public SchemeColored<InspectorCard> {
public:
    explicit FooterCard(const InspectorContext& context);

    void showSpace(const Space& space) override;

private:
    // A small button that acts on the Space as stored when it is clicked.
    QPushButton* button(const QString& title, const char* name, std::function<void(const Space&)> act);
    void actOnSpace(QPushButton* button, std::function<void(const Space&)> act);
    void applyColors() override;

    InspectorContext m_context;
    RowText* m_builtFrom = nullptr;
    QPushButton* m_showInFinder = nullptr;
    ShorteningButton* m_bringOver = nullptr;
    QPushButton* m_rebuild = nullptr;
    QPushButton* m_delete = nullptr;
};

FooterCard::FooterCard(const InspectorContext& context) : m_context(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_builtFrom = new RowText;
    m_builtFrom->setObjectName(QStringLiteral("builtFrom"));
    column->addWidget(m_builtFrom);

    const ActionContext& actions = m_context.actions;
    // The four buttons take two lines where the column is too narrow for one.
    auto* copyButtons = new QWidget;
    auto* copyRow = new FlowLayout(copyButtons);
    copyRow->setContentsMargins(0, 0, 0, 0);
    m_showInFinder = button(footer::kShowInFinder, "showInFinder",
                            [](const Space& space) { showCopyInFinderAction(space); });
    copyRow->addWidget(m_showInFinder);
    copyRow->addWidget(button(footer::kDuplicate, "duplicate",
                              [actions](const Space& space) { duplicateAction(actions, space); }));
    copyRow->addWidget(
        button(footer::kBackUp, "backUp", [actions](const Space& space) { backUpAction(actions, space); }));
    copyRow->addWidget(button(footer::kCopyData, "copyData",
                              [actions](const Space& space) { copyDataAction(actions, space); }));
    column->addWidget(copyButtons);

    m_bringOver = new ShorteningButton;
    m_bringOver->setObjectName(QStringLiteral("bringOver"));
    m_bringOver->setFont(Drawing::systemFont(11, QFont::Normal));
    m_bringOver->setStyle(compactButtonStyle());
    // Maximum makes the hint the upper limit: the button grows no wider than its title needs but
    // may shrink, down to the zero minimum width it reports.
    m_bringOver->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_bringOver->setToolTip(footer::kBringOverHelp);
    actOnSpace(m_bringOver, [actions](const Space& space) { bringOverSettingsAction(actions, space); });
    column->addWidget(m_bringOver, 0, Qt::AlignLeft);

    auto* lastRow = new QHBoxLayout;
    m_rebuild = button(footer::kRebuild, "rebuild",
                       [actions](const Space& space) { actions.state.buildCommands().rebuild(space.id); });
    m_rebuild->setToolTip(footer::kRebuildHelp);
    lastRow->addWidget(m_rebuild);
    lastRow->addStretch(1);
    m_delete = button(footer::kDelete, "delete",
                      [actions](const Space& space) { deleteAction(actions, {space.id}); });
    // Reads the palette of m_delete, so it can't move above the line that makes that button.
    applyColors();
    lastRow->addWidget(m_delete);
    column->addLayout(lastRow);
}

QPushButton* FooterCard::button(const QString& title, const char* name, std::function<void(const Space&)> act)
{
    QPushButton* made = compactButton(title);
    made->setObjectName(QString::fromLatin1(name));
    actOnSpace(made, std::move(act));
    return made;
}

void FooterCard::actOnSpace(QPushButton* button, std::function<void(const Space&)> act)
{
    // A Space deleted since the card was drawn is not found, and the click then does nothing.
    connect(button, &QPushButton::clicked, this, [this, act = std::move(act)] {
        // Looked up at the click: the card keeps no copy of the Space.
        if (const auto space = m_context.state().spaceWithID(m_context.inspector.spaceID()))
            act(*space);
    });
}

void FooterCard::applyColors()
{
    // Starts from the button's current palette so that only the text colour changes; setColor
    // without a group sets it for the disabled and inactive states as well.
    QPalette colors = m_delete->palette();
    colors.setColor(QPalette::ButtonText, Palette::red());
    m_delete->setPalette(colors);
}

void FooterCard::showSpace(const Space& space)
{
    const auto built = footer::builtFrom(space);
    m_builtFrom->setVisible(built.has_value());
    if (built) {
        m_builtFrom->setTitle(built->title);
        m_builtFrom->setDetail(built->detail);
    }
    // Before a first build there is no copy to show. Duplicate, Back Up and Copy Data are not
    // switched off here, and Rebuild depends on canRebuild alone, so it may be enabled even then.
    m_showInFinder->setEnabled(space.build.has_value());
    const auto bringOver = footer::bringOverTitle(space);
    m_bringOver->setVisible(bringOver.has_value());
    m_bringOver->setTitle(bringOver.value_or(QString()));
    m_rebuild->setEnabled(footer::canRebuild(m_context.state(), space));
}

} // namespace

InspectorCard* makeFooter(const InspectorContext& context)
{
    return new FooterCard(context);
}

} // namespace ovl
