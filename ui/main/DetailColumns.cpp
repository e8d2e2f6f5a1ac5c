#include "ui/main/DetailColumns.h"

#include "state/AppState.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/sets/SetBar.h"
#include "ui/spaces/SpacesContentView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ovl {

namespace {

// Until the Space details land: the column with a line naming what is selected.
class InspectorPlaceholder : public SchemeAware<QWidget> {
public:
    InspectorPlaceholder(AppState& state, MainUIState& ui, QWidget* parent)
        : SchemeAware<QWidget>(parent), m_state(state), m_ui(ui), m_label(new QLabel)
    {
        setObjectName(QStringLiteral("inspector"));
        m_label->setTextFormat(Qt::PlainText);
        m_label->setWordWrap(true);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setFont(Drawing::systemFont(13, QFont::Normal));
        m_label->setForegroundRole(QPalette::PlaceholderText);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(m_label);
        connect(&ui, &MainUIState::selectionChanged, this, [this] { refresh(); });
        connect(&state, &AppState::spacesChanged, this, [this] { refresh(); });
        refresh();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::cardBackground());
        painter.fillRect(QRect(0, 0, 1, height()), Palette::border());
    }

private:
    void refresh()
    {
        const auto& selection = m_ui.selection();
        if (selection.size() == 1) {
            const auto space = m_state.spaceWithID(*selection.begin());
            m_label->setText(space ? QString::fromStdString(space->displayName())
                                   : QStringLiteral("No Selection"));
        } else if (selection.empty()) {
            m_label->setText(QStringLiteral("No Selection"));
        } else {
            m_label->setText(QStringLiteral("%1 Spaces selected").arg(selection.size()));
        }
    }

    AppState& m_state;
    MainUIState& m_ui;
    QLabel* m_label;
};

} // namespace

SpaceActions spaceActions(const MainViewContext& context)
{
    return SpaceActions::forWindow(context.actionContext(), context.ui);
}

SetActions setActions(const MainViewContext& context)
{
    MainUIState& ui = context.ui;
    // Within the main window a Set's "Edit Set…" asks for the editor directly.
    const SetActions::EditSet editSet = [&ui](std::optional<Uuid> setID, std::vector<Uuid> spaceIDs,
                                              std::optional<std::string> name) {
        ui.setEditSet(SetEditRequest{Uuid::random(), setID, std::move(spaceIDs), std::move(name)});
    };
    return SetActions{context.state, ui, editSet, {}};
}

SpacesContentView* makeSpacesContent(const MainViewContext& context, QWidget* parent)
{
    auto* content = new SpacesContentView(context.ui, spaceActions(context), parent);
    content->setSetBarFactory([actions = setActions(context)](const SpaceSet& set, QWidget* barParent) {
        return new SetBar(actions, set, barParent);
    });
    return content;
}

QWidget* makeInspector(const MainViewContext& context, QWidget* parent)
{
    return new InspectorPlaceholder(context.state, context.ui, parent);
}

} // namespace ovl
