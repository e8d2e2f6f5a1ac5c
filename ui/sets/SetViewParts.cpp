/*
 * Small widgets that Set views share: a title row and a "…" menu button, plus the test for whether
 * a Set has the focus. Each widget is built once without a Set and is then filled, as often as
 * needed, through showSet() or setSet(). The button keeps its own copy of the Set and builds the
 * menu from it at opening time. Colours are set apart from content, in applyColors().
 */
#include "ui/sets/SetViewParts.h"

#include "state/AppState.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Keycaps.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Pill.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace ovl {

bool isFocusedOn(const AppState& state, const Uuid& setID)
{
    const auto& focus = state.setFocus();
    // Without a focus this is false before the id is read.
    return focus && focus->setID == setID;
}

SetTitleRow::SetTitleRow(qreal namePoints, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_name(textLabel({}, namePoints, QFont::Bold)),
      m_pill(new Pill(QStringLiteral("Focused"))), m_keycaps(new Keycaps)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_name->setParent(this);
    m_pill->setParent(this);
    m_keycaps->setParent(this);
    m_pill->setDot(true);
    row->addWidget(m_name);
    row->addWidget(m_pill);
    row->addWidget(m_keycaps);
    row->addStretch(1);
    // Called here because a base class constructor cannot reach this override.
    applyColors();
}

void SetTitleRow::showSet(const SpaceSet& set, bool focused, const std::optional<KeyCombo>& hotKey)
{
    m_name->setText(QString::fromStdString(set.name));
    m_pill->setPillStyle(PillStyle::space(QString::fromStdString(set.colorHex)));
    m_pill->setVisible(focused);
    // Starts empty on each call, so a row reused for a Set without a shortcut drops the earlier
    // caps and hides them.
    QStringList caps;
    if (hotKey)
        for (const std::string& cap : hotKey->keycaps())
            caps << QString::fromStdString(cap);
    m_keycaps->setKeys(caps);
    m_keycaps->setVisible(!caps.isEmpty());
}

void SetTitleRow::applyColors()
{
    setTextColor(m_name, Palette::text());
}

SetMenuButton::SetMenuButton(SetActions actions, QWidget* parent)
    : SchemeColored<QToolButton>(parent), m_actions(std::move(actions))
{
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setIconSize(QSize(16, 16));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The pull-down's arrow would stand beside the "…" that already says it.
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(this);
    // Connected once, but m_set is read when the menu opens, so the latest setSet() counts.
    // Without clear() the entries would pile up with each opening.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        populateSetMenu(*menu, m_set, m_actions);
    });
    setMenu(menu);
    applyColors();
}

void SetMenuButton::setSet(const SpaceSet& set)
{
    m_set = set;
    setAccessibleName(QString::fromStdString("More for " + set.name));
}

void SetMenuButton::applyColors()
{
    setIcon(symbolIcon("ellipsis", Palette::secondaryText()));
}

} // namespace ovl
