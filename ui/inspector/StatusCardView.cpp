#include "ui/inspector/StatusCardView.h"

#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "state/SpaceCommands.h"
#include "ui/foundation/FlowLayout.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ProgressSpinner.h"
#include "ui/foundation/TextLabels.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovl {

namespace {

using InspectorRules::StatusAction;
using InspectorRules::StatusCard;
using InspectorRules::StatusKind;

constexpr qreal kHeadlinePoints = 12;
constexpr qreal kDetailPoints = 11;
constexpr qreal kButtonPoints = 11;

QLabel* headline(const QString& text)
{
    auto* label = textLabel(text, kHeadlinePoints, QFont::DemiBold);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("statusHeadline"));
    return label;
}

// A detail may quote an app's own output: a log line or a path with no space in it,
// wider than the column. A label is never narrower than its longest word, so such a
// line widened the whole inspector and cut every section at its right edge. A break
// is allowed after the marks that join the parts of paths and log lines.
QString breakableText(const QString& text)
{
    static const QString joiners = QStringLiteral("/\\_:.-=&?,;");
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (const QChar c : text) {
        out += c;
        if (joiners.contains(c))
            out += QChar(0x200B); // a zero-width space: a place to break, nothing drawn
    }
    return out;
}

QLabel* detail(const QString& text)
{
    auto* label = textLabel(breakableText(text), kDetailPoints, QFont::Normal);
    label->setAccessibleName(text);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("statusDetail"));
    setTextColor(label, Palette::secondaryText());
    return label;
}

QWidget* progressContent(const StatusCard& card)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new ProgressSpinner(16), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(headline(card.headline));
    texts->addWidget(detail(card.detail));
    row->addLayout(texts, 1);
    return content;
}

QWidget* columnContent(const StatusCard& card, const std::function<void(StatusAction)>& chosen)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(headline(card.headline));
    if (!card.detail.isEmpty())
        column->addWidget(detail(card.detail));
    // The buttons run on to a second line in a narrow column rather than widen it.
    auto* buttonRow = new QWidget;
    auto* buttons = new FlowLayout(buttonRow, 6);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (const auto& spec : card.buttons) {
        auto* button = new QPushButton(spec.title);
        button->setProperty("statusAction", static_cast<int>(spec.action));
        QFont font = button->font();
        font.setPointSizeF(kButtonPoints);
        button->setFont(font);
        QObject::connect(button, &QPushButton::clicked, button, [chosen, action = spec.action] {
            if (chosen)
                chosen(action);
        });
        buttons->addWidget(button);
    }
    column->addWidget(buttonRow);
    return content;
}

QWidget* makeContent(const StatusCard& card, const std::function<void(StatusAction)>& chosen)
{
    return card.kind == StatusKind::progress ? progressContent(card) : columnContent(card, chosen);
}

} // namespace

StatusCardView::StatusCardView(const StatusCard& card, std::function<void(StatusAction)> chosen,
                               QWidget* parent)
    : Note(card.symbol, card.tint, makeContent(card, chosen), parent), m_card(card)
{
    setObjectName(QStringLiteral("statusCard"));
}

void StatusCardView::applyColors()
{
    Note::applyColors();
    for (QLabel* label : findChildren<QLabel*>(QStringLiteral("statusDetail")))
        setTextColor(label, Palette::secondaryText());
}

QAbstractButton* StatusCardView::button(StatusAction action) const
{
    for (auto* candidate : findChildren<QPushButton*>())
        if (candidate->property("statusAction").toInt() == static_cast<int>(action))
            return candidate;
    return nullptr;
}

void StatusActions::run(StatusAction action, const Space& space) const
{
    AppState& state = actions.state;
    const auto buildState = [&]() -> std::optional<BuildState> {
        const auto& builds = state.buildCommands().buildStates();
        const auto found = builds.find(space.id);
        if (found == builds.end())
            return std::nullopt;
        return found->second;
    };
    switch (action) {
    case StatusAction::tryAgain:
        state.buildCommands().rebuild(space.id);
        return;
    case StatusAction::copyDetails:
        if (const auto failed = buildState(); failed && !failed->isBuilding()) {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(QString::fromStdString(failed->log));
        }
        return;
    case StatusAction::locate:
        locateSource(actions, space); // runs on by itself
        return;
    case StatusAction::openAgain:
        state.spaceCommands().openSpace(space.id); // runs on by itself; a failure ends in the card again
        return;
    case StatusAction::reportProblem:
        if (const auto failed = buildState(); failed && !failed->isBuilding() && showSupport)
            showSupport(InspectorRules::problemDraft(space, failed->message, failed->log));
        return;
    case StatusAction::quitAndApply:
        // Quits, builds and opens again; a failure ends in the alert.
        state.buildCommands().updateNow(space.id);
        return;
    case StatusAction::update:
        // The title was chosen when the card was drawn; what happens follows the copy now.
        if (state.running().isRunning(space.id))
            state.buildCommands().updateNow(space.id);
        else
            state.buildCommands().rebuild(space.id);
        return;
    }
}

QCoro::Task<> locateSource(ActionContext context, Space space)
{
    const auto chosen = co_await context.dialogs.choose(InspectorRules::locatePanel(space));
    if (!chosen)
        co_return;
    co_await context.state.buildCommands().changeSource(space.id, *chosen);
}

} // namespace ovl
