// Walks every window and state the gallery shows, as someone using only the keyboard
// or a screen reader would: Tab must reach each control, each must have a name, and
// a control's accessible action must do what a click does.

#include "GalleryWorld.h"
#include "Shots.h"
#include "WorldTestMain.h"

#include "model/preferences/Preferences.h"
#include "ui/foundation/ColorSwatch.h"
#include "ui/foundation/FocusRing.h"
#include "ui/main/MainView.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace ovl;
using namespace ovl::gallery;

namespace {

// The window a shot leaves in front: the last dialog open over it, or the window.
QWidget* frontWindow(QWidget& shown)
{
    QWidget* window = shown.window();
    QWidget* front = window;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == window || !widget->isVisible() || !(widget->isModal() || widget->inherits("QDialog")))
            continue;
        if (widget->parentWidget() && widget->parentWidget()->window() == window)
            front = widget;
    }
    return front;
}

bool isInside(const QWidget* widget, const char* className, const QWidget* root)
{
    for (const QWidget* parent = widget->parentWidget(); parent && parent != root;
         parent = parent->parentWidget())
        if (parent->inherits(className))
            return true;
    return false;
}

// What someone works with: buttons, fields, lists and choosers that show and can be
// used now; the parts of a compound control (a spin box's field, a list's cells) count
// as that control.
std::vector<QWidget*> controlsIn(QWidget& root)
{
    std::vector<QWidget*> controls;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&root) || !widget->isEnabled() || widget->window() != &root)
            continue;
        const bool control = widget->inherits("QAbstractButton") || widget->inherits("QLineEdit") ||
                             widget->inherits("QComboBox") || widget->inherits("QAbstractSpinBox") ||
                             widget->inherits("QSlider") || widget->inherits("QAbstractItemView") ||
                             ((widget->inherits("QPlainTextEdit") || widget->inherits("QTextEdit")) &&
                              !widget->property("readOnly").toBool());
        if (!control)
            continue;
        if (isInside(widget, "QComboBox", &root) || isInside(widget, "QAbstractSpinBox", &root) ||
            isInside(widget, "QAbstractItemView", &root) || isInside(widget, "QScrollBar", &root))
            continue;
        controls.push_back(widget);
    }
    return controls;
}

// Every widget the focus lands on, pressing Tab from the window's start until it comes
// round again.
std::set<QWidget*> tabStops(QWidget& window)
{
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    settle();
    std::set<QWidget*> stops;
    std::vector<QWidget*> order;
    for (int press = 0; press < 600; ++press) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || (!order.empty() && now == order.front()) || (!order.empty() && now == order.back()))
            break;
        order.push_back(now);
        stops.insert(now);
    }
    return stops;
}

bool isStop(QWidget* control, const std::set<QWidget*>& stops)
{
    for (QWidget* stop : stops)
        if (stop == control || stop->focusProxy() == control || control->isAncestorOf(stop))
            return true;
    return false;
}

// Whether the keyboard gets to `control`: Tab stops on it, or on the one stop of the
// group it belongs to, whose arrow keys move within (the buttons of one choice, the
// rows of a list that takes the focus for them).
bool reached(QWidget* control, const std::set<QWidget*>& stops)
{
    if (isStop(control, stops))
        return true;
    if (auto* button = qobject_cast<QAbstractButton*>(control);
        button && button->group() && button->group()->exclusive()) {
        const QList<QAbstractButton*> members = button->group()->buttons();
        if (std::any_of(members.begin(), members.end(), [&](QAbstractButton* b) { return isStop(b, stops); }))
            return true;
    }
    // A list's rows, or a pad of keys beside the field they type into.
    if (control->focusPolicy() == Qt::NoFocus)
        for (QWidget* parent = control->parentWidget(); parent; parent = parent->parentWidget())
            if (stops.count(parent) != 0 || (parent->focusProxy() && stops.count(parent->focusProxy()) != 0))
                return true;
    return false;
}

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

QString describe(QWidget* widget)
{
    QString text = widget->metaObject()->className();
    if (!widget->objectName().isEmpty())
        text += QLatin1Char('#') + widget->objectName();
    if (const QString name = accessibleName(widget); !name.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(name);
    else if (const QVariant label = widget->property("text"); label.isValid())
        text += QStringLiteral(" text=\"%1\"").arg(label.toString());
    if (QWidget* parent = widget->parentWidget())
        text += QStringLiteral(" in %1").arg(QLatin1String(parent->metaObject()->className()));
    return text;
}

} // namespace

class ControlsWalkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_world = std::make_unique<World>();
        m_shots = allShots(*m_world);
    }

    void cleanupTestCase()
    {
        m_shots.clear();
        m_world.reset();
    }

    // Through every picture of the gallery, the window in front: each control there is
    // reached by Tab and has an accessible name; each window has a title of its own.
    void everyControlIsReachedByTabAndNamed()
    {
        QStringList faults;
        for (const Shot& shot : m_shots) {
            QWidget* shown = shot.show();
            QVERIFY2(shown, qPrintable(shot.name));
            settle();
            QWidget* window = frontWindow(*shown);
            if (window->windowTitle().isEmpty() || window->windowTitle() == QLatin1String("Ombrivel"))
                faults << QStringLiteral("%1: the window is called \"%2\"")
                              .arg(shot.name, window->windowTitle());
            const std::set<QWidget*> stops = tabStops(*window);
            for (QWidget* control : controlsIn(*window)) {
                if (!reached(control, stops))
                    faults << QStringLiteral("%1: Tab never reaches %2").arg(shot.name, describe(control));
                if (accessibleName(control).isEmpty())
                    faults << QStringLiteral("%1: no name on %2").arg(shot.name, describe(control));
            }
            shot.done();
            settle();
        }
        faults.removeDuplicates();
        for (const QString& fault : faults)
            qInfo().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
    }

    // The choices drawn by the application itself, each in a picture it shows in: the
    // keyboard's focus shows a ring round it, and a reader's action on it chooses as a
    // click does (the toolkit's own "toggle" only flipped the mark, choosing nothing).
    void aChoiceShowsTheFocusAndItsActionChoosesAsAClickDoes_data()
    {
        QTest::addColumn<QString>("shot");
        QTest::addColumn<QString>("control");
        World& world = *m_world;
        const Uuid work = world.space(0).id;
        auto space = [&world, work] { return *world.state().spaceWithID(work); };
        m_finds.clear();
        m_chosen.clear();
        addChoice(
            "main-all-grid-selected", "the List toggle",
            [](QWidget& window) { return window.findChild<QAbstractButton*>(QStringLiteral("listButton")); },
            [&world] { return world.state().prefs().viewMode() == SpaceViewMode::List; });
        addChoice(
            "main-all-grid-selected", "a colour chip",
            [](QWidget& window) -> QAbstractButton* {
                for (ColorSwatch* swatch : window.findChildren<ColorSwatch*>())
                    if (swatch->isVisible() && !swatch->isSelected())
                        return swatch;
                return nullptr;
            },
            [space, &world] { return space().colorHex != world.space(0).colorHex; });
        addChoice(
            "main-all-grid-selected", "the None badge",
            [](QWidget& window) { return visibleButton(window, QStringLiteral("None")); },
            [space] { return space().badge.kind == SpaceBadge::Kind::None; });
        addChoice(
            "page-general", "the Dark look",
            [](QWidget& window) { return visibleButton(window, QStringLiteral("Dark")); },
            [&world] { return world.state().prefs().appearanceMode() == AppearanceMode::Dark; });
        addChoice(
            "lock-setup-method", "a lock method card",
            [](QWidget& window) -> QAbstractButton* {
                for (auto* button : window.findChildren<QAbstractButton*>())
                    if (button->isVisible() && button->isEnabled() && button->isCheckable() &&
                        !button->isChecked() && !button->accessibleDescription().isEmpty())
                        return button;
                return nullptr;
            },
            [this] { return m_control && m_control->isChecked(); });
    }

    void aChoiceShowsTheFocusAndItsActionChoosesAsAClickDoes()
    {
        QFETCH(QString, shot);
        QFETCH(QString, control);
        const auto found =
            std::find_if(m_shots.begin(), m_shots.end(), [&](const Shot& s) { return s.name == shot; });
        QVERIFY(found != m_shots.end());
        QWidget* shown = found->show();
        QVERIFY(shown);
        settle();
        QWidget* window = frontWindow(*shown);
        window->activateWindow();
        QApplication::setActiveWindow(window);
        m_control = m_finds.at(control)(*window);
        QVERIFY2(m_control, qPrintable(control));
        QVERIFY(!m_chosen.at(control)());

        const QImage before = window->grab().toImage();
        m_control->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(FocusRing::target(), m_control.data());
        QTRY_VERIFY2(window->grab().toImage() != before, "the focus shows nothing");

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(m_control);
        QVERIFY(face && face->actionInterface());
        const QStringList actions = face->actionInterface()->actionNames();
        QVERIFY(!actions.isEmpty());
        QSignalSpy clicks(m_control.data(), &QAbstractButton::clicked);
        face->actionInterface()->doAction(actions.first());
        QTRY_COMPARE(clicks.count(), 1);
        QTRY_VERIFY2(m_chosen.at(control)(), qPrintable(control + " was not chosen"));

        found->done();
        settle();
        m_world->state().setSpaces(m_world->spaces());
        m_world->state().prefs().setAppearanceMode(AppearanceMode::System);
    }

private:
    using Find = std::function<QAbstractButton*(QWidget&)>;

    static QAbstractButton* visibleButton(QWidget& window, const QString& text)
    {
        for (auto* button : window.findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text() == text)
                return button;
        return nullptr;
    }

    void addChoice(const char* shot, const QString& control, Find find, std::function<bool()> chosen)
    {
        m_finds[control] = std::move(find);
        m_chosen[control] = std::move(chosen);
        QTest::newRow(qPrintable(control)) << QString::fromLatin1(shot) << control;
    }

    std::map<QString, Find> m_finds;
    std::map<QString, std::function<bool()>> m_chosen;
    QPointer<QAbstractButton> m_control;
    std::unique_ptr<World> m_world;
    std::vector<Shot> m_shots;
};

int main(int argc, char** argv)
{
    return runWorldTest<ControlsWalkTest>(argc, argv);
}

#include "ControlsWalkTest.moc"
