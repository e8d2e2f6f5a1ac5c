/*
 * Drives the Automation page's real widgets through one long scenario: pick a Space, copy links,
 * try one, go to the Terminal page, then take the Spaces away. Steps build on each other, since
 * the picked Space decides the links that are copied and tried later. Widgets are found by object
 * name again after a change, and QTRY macros wait where the page catches up with the state later.
 * Two callbacks record what the page asks for, and a URL handler catches a link that goes to the
 * desktop instead.
 */
#include "PageHost.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "model/preferences/Preferences.h"
#include "shell/UrlCommands.h"
#include "state/AppState.h"
#include "ui/foundation/MiniStep.h"
#include "ui/pages/AutomationPage.h"

#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace ovl;

// What "Try it" hands to the desktop: it must hand nothing there, but run the link itself.
class DesktopOpener : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, so it has to stay a slot named "open" that takes
    // one QUrl.
    void open(const QUrl& url) { opened << url; }
};

// The Automation page on screen: the picker, Copy and Try it, and the way to the
// Terminal page.
class AutomationPageTest : public test::StateTestCase {
    Q_OBJECT

    DesktopOpener m_desktop;

    // Searches the current body at each call, so no row pointer has to outlive a change of the
    // page.
    QList<QWidget*> rows(const RedrawnPage& shown) { return shown.body()->findChildren<QWidget*>("linkRow"); }
    // The link is read from the label's tooltip, not from its visible text.
    QString linkOf(QWidget* row) { return row->findChild<QLabel*>("link")->toolTip(); }
    QString copyTitle(QWidget* row) { return row->findChild<QPushButton*>("copy")->text(); }

protected:
    void setUpCase() override { m_desktop.opened.clear(); }

private slots:
    void initTestCase() { QDesktopServices::setUrlHandler("ombrivel", &m_desktop, "open"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("ombrivel"); }

    void pickingCopyingAndTrying()
    {
        OVL_QREQUIRE_DISPLAY();
        Space work = test::sampleSpace("Work", "Mail", 0);
        work.cliSlug = "work";
        Space odd = test::sampleSpace("Odd", "Mail", 1);
        odd.cliSlug = "odd";
        // An identifier with query syntax in it, so that the copied link shows below whether the
        // value was escaped.
        odd.source.bundleID = "com.example.app&name=X";
        m_state->setSpaces({work, odd});
        int terminalShown = 0;
        QStringList ran;
        auto* shown = new AutomationPage(
            *m_state, [&terminalShown] { ++terminalShown; }, [&ran](const QString& link) { ran << link; });
        test::PageHost host(AppPage::automation, shown);
        // Nine rows, because the state holds no Set that would add one.
        QCOMPARE(rows(*shown).size(), 9);
        QCOMPARE(linkOf(rows(*shown)[0]), "ombrivel://open/work");
        QCOMPARE(shown->body()->findChildren<MiniStep*>().size(), 3);

        auto* picker = shown->body()->findChild<QComboBox*>("picker");
        QCOMPARE(picker->currentText(), "Mail \u00B7 Work");
        picker->setCurrentIndex(1);
        // QComboBox sends activated only when a user picks an entry, not on setCurrentIndex, so
        // the test sends it itself.
        emit picker->activated(1);
        QTRY_COMPARE(linkOf(rows(*shown)[0]), "ombrivel://open/odd");
        // Looked up again and not read through the earlier pointer, since the page has changed
        // since.
        QCOMPARE(shown->body()->findChild<QComboBox*>("picker")->currentText(), "Mail \u00B7 Odd");

        // Copy marks one row at a time; the clipboard holds the last link whole.
        rows(*shown)[0]->findChild<QPushButton*>("copy")->click();
        QTRY_COMPARE(copyTitle(rows(*shown)[0]), "Copied");
        rows(*shown)[5]->findChild<QPushButton*>("copy")->click();
        QTRY_COMPARE(copyTitle(rows(*shown)[5]), "Copied");
        QCOMPARE(copyTitle(rows(*shown)[0]), "Copy");
        const auto parsed = UrlCommands::parse(QGuiApplication::clipboard()->text());
        QVERIFY(parsed);
        QCOMPARE(parsed->option("app"), std::optional<QString>("com.example.app&name=X"));
        QCOMPARE(parsed->option("name"), std::optional<QString>("Client"));
        host.shoot("automation");

        rows(*shown)[3]->findChild<QToolButton*>("try")->click();
        // The link reaches the callback with its query intact, and the next check shows that the
        // desktop got nothing.
        QCOMPARE(ran, QStringList({"ombrivel://mute/odd?minutes=60"}));
        QVERIFY(m_desktop.opened.isEmpty());
        QCOMPARE(rows(*shown)[3]->findChild<QToolButton*>("try")->accessibleName(),
                 "Try Mute it for an hour");

        shown->body()->findChild<QPushButton*>("terminal")->click();
        QCOMPARE(terminalShown, 1);

        // Deleting the chosen Space falls back to the first; the Try buttons that need one go off
        // once none is left.
        m_state->setSpaces({work});
        QTRY_COMPARE(linkOf(rows(*shown)[0]), "ombrivel://open/work");
        m_state->setSpaces({});
        // The picker goes away with the last Space. Waiting for that first means the two checks
        // below see the updated page: row 0 needs a Space, row 8 opens settings and does not.
        QTRY_VERIFY(!shown->body()->findChild<QComboBox*>("picker"));
        QVERIFY(!rows(*shown)[0]->findChild<QToolButton*>("try")->isEnabled());
        QVERIFY(rows(*shown)[8]->findChild<QToolButton*>("try")->isEnabled());
    }
};

// Both Q_OBJECT classes are declared in this .cpp, so the moc output has to be included after
// them.
QTEST_MAIN(AutomationPageTest)
#include "AutomationPageTest.moc"
