/*
 * Exercises the welcome sheet, the presenter that opens and closes it, its illustration and the
 * about window. Widgets are built over the shared state and driven by clicks, keys or changes of
 * state, and the outcome is read from labels, stored preferences and callbacks. Requests for a new
 * Space are counted in the test object, so they can still be observed after the sheet that sent
 * them is deleted. The app catalogue is filled by writing bundles to the test home and waiting for
 * the scan to end.
 */
#include "FixtureBundle.h"
#include "OpenedLinks.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "builder/AppCatalog.h"
#include "model/preferences/Preferences.h"
#include "platform/BundleInfo.h"
#include "platform/DefaultsStore.h"
#include "platform/PropertyValue.h"
#include "services/AppIdentity.h"
#include "services/UpdateChecker.h"
#include "state/AppState.h"
#include "ui/foundation/SpaceIconPreview.h"
#include "ui/navigation/MainUIState.h"
#include "ui/settings/AboutView.h"
#include "ui/settings/MultiCloneIllustration.h"
#include "ui/settings/UpdatesPageModel.h"
#include "ui/settings/WelcomePresenter.h"
#include "ui/settings/WelcomeView.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>

using namespace ovl;

namespace {

// Returns the first button whose text matches exactly, or null. Callers use the result at once, so
// a changed button title has to be changed here too.
QPushButton* buttonTitled(const QWidget& view, const QString& text)
{
    for (QPushButton* button : view.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Writes the values as a property list and parses them back, so the about texts are tested on a
// BundleInfo made by the real parser. The result is dereferenced directly, so the values must form
// a list that parses.
platform::BundleInfo infoWith(platform::PropertyDictionary values)
{
    return *platform::BundleInfo::fromBytes(
        platform::propertyListXml(platform::PropertyValue(std::move(values))));
}

} // namespace

// Each case that needs the callback takes it from newSpace(), and all of those callbacks share one
// counter.
class WelcomeViewTest : public test::StateTestCase {
    Q_OBJECT

    int m_newSpaceRequests = 0;

    // Captures the test object and not the sheet, so the callback stays usable after the sheet has
    // been destroyed.
    std::function<void()> newSpace()
    {
        return [this] { ++m_newSpaceRequests; };
    }

    // Apps add up within a case: a second call writes further bundles beside the earlier ones and
    // scans again.
    void installApps(const std::vector<std::pair<std::string, std::string>>& apps)
    {
        for (const auto& [name, bundleID] : apps) {
            test::FixtureBundle bundle;
            bundle.bundleName = name;
            bundle.bundleID = bundleID;
            bundle.write(m_env->home() / "Applications");
        }
        // The scan finishes later, in the event loop, so returning before loading ends would let a
        // case see the old catalogue. The long limit leaves room for slow machines.
        m_state->catalog().refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!m_state->catalog().isLoading(), 20000);
    }

protected:
    // The counter lives in the test object, so without this reset a request from one case would
    // still be counted in a later one.
    void setUpCase() override { m_newSpaceRequests = 0; }

private slots:
    void thePrimaryButtonFollowsTheSpaces()
    {
        WelcomeView sheet(*m_state, newSpace());
        QCOMPARE(sheet.primaryButton()->text(), "Make My First Space");
        QCOMPARE(sheet.width(), WelcomeView::kWidth);
        // The button is compared right after this call with no waiting, so its text has to change
        // within setSpaces itself.
        m_state->setSpaces({test::sampleSpace("Work")});
        QCOMPARE(sheet.primaryButton()->text(), "Make Another Copy");
    }

    // Fixes the order of events: the sheet hides and is accepted first, and the request for a new
    // Space follows only from the event loop.
    void returnMakesTheFirstSpaceOnceTheSheetHasClosed()
    {
        // Allocated on the heap because WA_DeleteOnClose makes the sheet delete itself; a local
        // variable would be destroyed twice.
        auto* sheet = new WelcomeView(*m_state, newSpace());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowActive(sheet, ovl::test::kWindowWait));
        QTest::keyClick(sheet, Qt::Key_Return);
        // Deletion on close waits for the event loop, so the sheet can still be read in these
        // lines. After the next wait the pointer is only compared, not followed.
        QVERIFY(!sheet->isVisible());
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(m_newSpaceRequests, 0);
        // The request still goes out after the sheet is gone.
        QTRY_VERIFY(!QApplication::topLevelWidgets().contains(sheet));
        QTRY_COMPARE(m_newSpaceRequests, 1);
    }

    // Runs a button, a key and an outside change of state through the same checks, because the
    // welcome must be recorded as seen whichever way it goes away.
    void everyWayOfClosingCountsTheWelcomeAsSeen()
    {
        // The third entry never touches the sheet. It clears the flag in MainUIState and expects
        // the presenter to close the sheet in response.
        const std::vector<std::pair<const char*, std::function<void(WelcomeView&, MainUIState&)>>> closers = {
            {"look around first",
             [](WelcomeView& sheet, MainUIState&) { buttonTitled(sheet, "Look Around First")->click(); }},
            {"escape", [](WelcomeView& sheet, MainUIState&) { QTest::keyClick(&sheet, Qt::Key_Escape); }},
            {"the New Space sheet takes over",
             [](WelcomeView&, MainUIState& ui) { ui.setShowsWelcome(false); }},
        };
        for (const auto& [name, close] : closers) {
            AppState& state = *m_state;
            // The pass before has set this to true, so without the reset later passes would
            // succeed whatever their closer did.
            state.prefs().setHasSeenWelcome(false);
            MainUIState ui;
            // Declared ahead of the presenter, so the parent window and the UI state are destroyed
            // after it.
            QWidget host;
            host.show();
            WelcomePresenter presenter(state, ui, &host, newSpace());
            QVERIFY(!presenter.sheet());
            // The sheet is created on demand: there is none before the flag is set, and it is
            // visible as soon as the call returns.
            ui.setShowsWelcome(true);
            QVERIFY2(presenter.sheet() && presenter.sheet()->isVisible(), name);
            QVERIFY(presenter.sheet()->isModal() || presenter.sheet()->windowModality() == Qt::WindowModal);
            QVERIFY(QTest::qWaitForWindowActive(presenter.sheet(), ovl::test::kWindowWait));
            close(*presenter.sheet(), ui);
            // Waits for the presenter to let go of the sheet, then checks that the flag is cleared
            // too, as the button and the Escape key do not clear it here themselves.
            QTRY_VERIFY2(!presenter.sheet(), name);
            QVERIFY2(!ui.showsWelcome(), name);
            QVERIFY2(state.prefs().hasSeenWelcome(), name);
            // Stored, so the next start does not show it.
            QVERIFY2(Preferences(platform::DefaultsStore(Preferences::kDefaultsDomain)).hasSeenWelcome(),
                     name);
        }
        // Dismissing the welcome must not count as asking for a new Space, in any of the three
        // ways.
        QCOMPARE(m_newSpaceRequests, 0);
    }

    // The expected numbers fit simple sums on the icon size. For 54 they are 54 + 6 = 60, 54 + 24
    // = 78, 54 / 2 - 10 = 17, 54 itself and 60 × 0.23 = 13.8; for 62 the same sums give 68, 86,
    // 21, 62 and 15.64.
    void illustrationSizesFollowTheIconSize()
    {
        // The welcome sheet's default, and the main window's empty library.
        const std::pair<qreal, MultiCloneIllustration::Geometry> cases[] = {
            {54, {60, 78, 17, 54, 13.8}},
            {62, {68, 86, 21, 62, 15.64}},
        };
        for (const auto& [iconSize, expected] : cases) {
            const auto sizes = MultiCloneIllustration::geometry(iconSize);
            // Compared with a tolerance because fractions such as 13.8 have no exact binary form.
            QVERIFY(qFuzzyCompare(sizes.icon, expected.icon));
            QVERIFY(qFuzzyCompare(sizes.sourceColumnWidth, expected.sourceColumnWidth));
            QVERIFY(qFuzzyCompare(sizes.arrowDrop, expected.arrowDrop));
            QVERIFY(qFuzzyCompare(sizes.moreSide, expected.moreSide));
            QVERIFY(qFuzzyCompare(sizes.moreCornerRadius, expected.moreCornerRadius));
        }

        // Name and colour are joined so that one comparison covers both, and the order of the
        // copies is fixed as well.
        const auto copies = MultiCloneIllustration::copies();
        QCOMPARE(copies.size(), std::size_t{3});
        QCOMPARE(copies[0].name + copies[0].colorHex, "WorkE5484D");
        QCOMPARE(copies[1].name + copies[1].colorHex, "Personal3B8FD9");
        QCOMPARE(copies[2].name + copies[2].colorHex, "Client8A6BE0");
    }

    void theIllustrationShowsTheFirstPopularAppInstalled()
    {
        // With nothing popular installed, Ombrivel's own icon stands in.
        installApps({{"Aardvark", "com.example.aardvark"}});
        auto illustration = std::make_unique<MultiCloneIllustration>(m_state->catalog());
        QVERIFY(!illustration->shownApp());
        QCOMPARE(illustration->findChild<QLabel*>("sourceName")->text(), "Any app");
        QCOMPARE(
            illustration->accessibleName(),
            "One app, many copies: an app as Work, Personal, Client and more, each with its own colour and "
            "badge.");

        // Discord sorts first by name, Slack comes first in the popular list.
        installApps({{"Discord", "com.hnc.Discord"}, {"Slack", "com.tinyspeck.slackmacgap"}});
        QTRY_VERIFY(illustration->shownApp());
        QCOMPARE(illustration->shownApp()->name, "Slack");
        QTRY_COMPARE(illustration->findChild<QLabel*>("sourceName")->text(), "Slack");
        QStringList badges;
        // Each preview adds its badge letter and colour, so "W" and "E5484D" become "WE5484D". The
        // list then checks the letters, the colours and the order together.
        for (const SpaceIconPreview* copy : illustration->findChildren<SpaceIconPreview*>()) {
            QVERIFY(copy->iconStyle().showsRing);
            QCOMPARE(copy->pointSize(), 60.0);
            badges << *copy->iconStyle().badgeText + copy->iconStyle().colorHex;
        }
        QCOMPARE(badges, QStringList({"WE5484D", "P3B8FD9", "C8A6BE0"}));

        // One element to assistive technology, described, with nothing inside.
        QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(illustration.get());
        QVERIFY(picture);
        // The labels and previews found above exist as widgets but must stay hidden from the
        // accessibility tree, where the one description replaces them.
        QCOMPARE(picture->childCount(), 0);
        QCOMPARE(
            picture->text(QAccessible::Name),
            "One app, many copies: Slack as Work, Personal, Client and more, each with its own colour and "
            "badge.");
    }

    void aboutShowsTheVersionTheSiteAndTheNotice()
    {
        using platform::PropertyValue;
        const auto info = infoWith({{"CFBundleShortVersionString", PropertyValue("1.4")},
                                    {"CFBundleVersion", PropertyValue("27")},
                                    {"NSHumanReadableCopyright", PropertyValue("\u00A9 2026 Someone")}});
        QCOMPARE(AboutView::versionText(info), "Version 1.4 (27)");
        QCOMPARE(AboutView::noticeText(info), "\u00A9 2026 Someone");
        // A notice stored as a number is treated like a missing one: both give an empty text.
        QCOMPARE(AboutView::noticeText(infoWith({{"NSHumanReadableCopyright", PropertyValue(7)}})), "");
        QCOMPARE(AboutView::noticeText(infoWith({})), "");

        std::vector<SupportDraft> drafts;
        AboutView about([&drafts](SupportDraft draft) { drafts.push_back(std::move(draft)); });
        about.show();
        // The same version and build as the Updates page's title.
        QCOMPARE("Ombrivel " + about.findChild<QLabel*>("version")->text().mid(QString("Version ").size()),
                 updates_page::versionTitle(appVersion(), appBuild()));
        QPushButton* site = about.findChild<QPushButton*>("website");
        QCOMPARE(site->text(), UpdateChecker::websiteURL().host());
        // Created before the click so that it is in place to record the link.
        test::OpenedLinks links;
        site->click();
        QCOMPARE(links.links, QList<QUrl>{UpdateChecker::websiteURL()});

        // However long a line, it keeps clear of the window's sides.
        QTRY_VERIFY(about.isVisible());
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            if (label->text().trimmed().isEmpty())
                continue;
            // The label's position is mapped into the window, and the text is taken as centred in
            // the label. In a window 320 wide, a text of 200 centred at 160 spans 60 to 260 and
            // passes, while one of 300 starts at 10, inside the margin of 16, and fails.
            const QRect box(label->mapTo(&about, QPoint()), label->size());
            const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
            const int left = box.center().x() - textWidth / 2, right = box.center().x() + textWidth / 2;
            QVERIFY2(left >= 16 && right <= about.width() - 16,
                     qPrintable(QStringLiteral("\"%1\" spans %2…%3 of %4")
                                    .arg(label->text())
                                    .arg(left)
                                    .arg(right)
                                    .arg(about.width())));
        }

        buttonTitled(about, "Report a Bug")->click();
        QCOMPARE(drafts.size(), std::size_t{1});
        // The button hands over an untouched default draft, and the next line fixes that the
        // default kind is a problem report.
        QVERIFY(drafts[0] == SupportDraft{});
        QCOMPARE(drafts[0].kind, SupportRequest::Kind::problem);
    }
};

QTEST_MAIN(WelcomeViewTest)
#include "WelcomeViewTest.moc"
