/*
 * Registers shortcuts with a HotKeyCenter on a real X server, sends key presses and counts the
 * actions that run. Entries pair a name and a Mac-style combination with an action; accepted ones
 * are looked up by id in registrations(), refused ones by name in failures(). Presses arrive
 * through the event loop, so counts are awaited with QTRY_COMPARE. To show that a press did
 * nothing, a later press that must work is awaited first.
 */
#include "services/HotKeyCenter.h"

#include "KeyPresses.h"
#include "QtTestSupport.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

using namespace ovl;
using Error = HotKeyCenter::RegistrationError;

namespace {

// Mac key codes of the letters J, K and L.
constexpr std::uint32_t kKeyJ = 38;
constexpr std::uint32_t kKeyK = 40;
constexpr std::uint32_t kKeyL = 37;

KeyCombo combo(std::uint32_t keyCode, std::uint32_t modifiers, std::string label)
{
    return KeyCombo{keyCode, modifiers, std::move(label)};
}

// A failed QVERIFY2 returns from this helper alone. The failure is still recorded, but the calling
// test runs on to its next statement.
void press(const char* keys)
{
    auto failure = ovl::test::pressKeys(keys);
    QVERIFY2(failure.empty(), failure.c_str());
}

} // namespace

class HotKeyCenterTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OVL_QREQUIRE_DISPLAY(); }

    void aRegisteredShortcutFiresWithTheTranslatedModifiersAlsoWithNumLockOn()
    {
        HotKeyCenter center;
        int opened = 0, switched = 0;
        center.registerHotKeys({
            {"switcher",
             combo(kKeyJ, KeyCombo::kCmdKey | KeyCombo::kOptionKey, "J"),
             [&] { ++switched; },
             {}},
            {"space", combo(kKeyK, KeyCombo::kControlKey | KeyCombo::kShiftKey, "K"), [&] { ++opened; }, {}},
        });
        QVERIFY(center.failures().empty());
        QCOMPARE(center.registrations().size(), 2u);

        press("ctrl+alt+j"); // Command → Control, Option → Alt
        QTRY_COMPARE(switched, 1);
        press("super+shift+k"); // Control → Super
        QTRY_COMPARE(opened, 1);

        // X matches a key grab against the exact modifier state, in which Num Lock counts, so a
        // grab for Control+Alt alone would miss this press. The second Num_Lock press switches the
        // lock off again for what follows.
        press("Num_Lock");
        press("ctrl+alt+j");
        press("Num_Lock");
        QTRY_COMPARE(switched, 2);

        // A press heard after the ones that must do nothing shows that they were heard.
        press("alt+j"); // not the combination
        press("super+shift+k");
        QTRY_COMPARE(opened, 2);
        QCOMPARE(switched, 2);

        center.unregisterAll();
        QVERIFY(center.registrations().empty());
        press("ctrl+alt+j");
        // Only "space" is registered again. Its press comes after ctrl+alt+j, so once opened
        // reaches 3 the earlier press has been handled, and switched staying at 2 shows that
        // unregisterAll() released it.
        center.registerHotKeys({{"space",
                                 combo(kKeyK, KeyCombo::kControlKey | KeyCombo::kShiftKey, "K"),
                                 [&] { ++opened; },
                                 {}}});
        press("super+shift+k");
        QTRY_COMPARE(opened, 3);
        QCOMPARE(switched, 2);
    }

    void refusalsAreKeptPerEntryWithTheirTexts()
    {
        // Another client holds Control+Alt+L.
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        // X lets one client at a time hold a given key and modifier pair on a window, so this grab
        // makes the center's own attempt for L fail. The checked form lets the next line confirm
        // that the grab took hold; without it the "taken" case would prove nothing.
        auto grab = xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                         static_cast<xcb_keycode_t>(ovl::test::keycodeOf("l")),
                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        QVERIFY(xcb_request_check(other, grab) == nullptr);

        HotKeyCenter center;
        QVERIFY(!center.isHandlerInstalled());
        int first = 0, duplicate = 0;
        const auto cmdOption = KeyCombo::kCmdKey | KeyCombo::kOptionKey;
        // Ids by entry: first gets 1, duplicate none, taken 2, unknown 3 and next 4, which leaves
        // nextID() at 5. Refused entries do not stop the later ones from being registered.
        center.registerHotKeys({
            {"first", combo(kKeyJ, cmdOption, "J"), [&] { ++first; }, {}},
            {"duplicate", combo(kKeyJ, cmdOption, "J"), [&] { ++duplicate; }, {}},
            {"taken", combo(kKeyL, cmdOption, "L"), [] {}, {}},
            {"unknown", combo(0xffff, cmdOption, "?"), [] {}, {}},
            {"next", combo(kKeyK, cmdOption, "K"), [] {}, {}},
        });
        QVERIFY(center.isHandlerInstalled());

        // The duplicate spent no id; the refused ones did.
        QCOMPARE(center.registrations().size(), 2u);
        QCOMPARE(center.registrations().at(1).name, std::string("first"));
        QCOMPARE(center.registrations().at(4).name, std::string("next"));
        QCOMPARE(center.nextID(), 5u);

        QCOMPARE(center.failures().size(), 3u);
        QCOMPARE(center.failures().at("duplicate"), Error::inUse());
        QCOMPARE(center.failures().at("taken"), Error::inUse());
        QCOMPARE(center.failures().at("taken").text(),
                 std::string("Another app is already using this shortcut."));
        // 0xffff stands for a key code with no key on the desktop. It is reported as a failure
        // with status -1, not as a shortcut in use.
        QCOMPARE(center.failures().at("unknown"), Error::failed(-1));
        QCOMPARE(center.failures().at("unknown").text(),
                 std::string("The desktop couldn\u2019t register this shortcut (error -1)."));

        press("ctrl+alt+j");
        QTRY_COMPARE(first, 1);
        QCOMPARE(duplicate, 0);
        xcb_disconnect(other);

        // A new list replaces the old one; ids go on from where they were.
        int replaced = 0;
        // The name "first" is used again with another key and action. The new registration takes
        // id 5, so an id from the old list cannot reach the new action.
        center.registerHotKeys({{"first", combo(kKeyK, cmdOption, "K"), [&] { ++replaced; }, {}}});
        QCOMPARE(center.registrations().begin()->first, 5u);
        QVERIFY(center.failures().empty());
        press("ctrl+alt+j");
        press("ctrl+alt+k");
        QTRY_COMPARE(replaced, 1); // J's press came first: heard by now, to no effect
        QCOMPARE(first, 1);

        // A press that arrives after its registration went is ignored.
        center.fire(1);
        // Id 1 belonged to the replaced registration, so firing it finds no action and the count
        // stays at 1.
        QCOMPARE(first, 1);

        // An empty list clears registrations and failures but does not reset the counter: id 5 was
        // used, so the next stays 6.
        center.registerHotKeys({});
        QVERIFY(center.registrations().empty());
        QVERIFY(center.failures().empty());
        QCOMPARE(center.nextID(), 6u);
    }

    void failedTextsCarryTheStatusWithItsSign()
    {
        QCOMPARE(Error::failed(-9870).text(),
                 std::string("The desktop couldn\u2019t register this shortcut (error -9870)."));
        QCOMPARE(Error::failed(2).text(),
                 std::string("The desktop couldn\u2019t register this shortcut (error 2)."));
        // Equality takes in the status as well as the kind of error, so a status of 0 still
        // differs from inUse().
        QVERIFY(!(Error::failed(2) == Error::failed(3)));
        QVERIFY(!(Error::failed(0) == Error::inUse()));
    }
};

QTEST_MAIN(HotKeyCenterTest)
#include "HotKeyCenterTest.moc"
