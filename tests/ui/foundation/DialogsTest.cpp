/*
 * Puts up the program's real alert and folder dialogs and answers them from the test. Each test
 * starts a question through Dialogs::system(), lets the event loop run until shownModal finds the
 * dialog, checks what it shows, and ends it by a click, a key, accept() or reject(). The
 * continuation then fills a local optional, and waiting for that optional is how a test knows the
 * answer has arrived.
 */
#include "QtTestSupport.h"

#include "ui/foundation/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

// Null stands for no modal widget, one of another type, or one not yet visible, so QTRY_VERIFY can
// poll this while the dialog is still opening.
template <class Widget> Widget* shownModal()
{
    auto* widget = qobject_cast<Widget*>(QApplication::activeModalWidget());
    return widget && widget->isVisible() ? widget : nullptr;
}

// Sorted so that a comparison does not depend on the order in which the box lists its buttons.
QStringList buttonTitles(const QMessageBox& box)
{
    QStringList titles;
    for (const QAbstractButton* button : box.buttons())
        titles << button->text();
    titles.sort();
    return titles;
}

// Delete is answer 0 and Cancel answer 1, which the tests' choseFirst() and chose(1) rely on. The
// tags in the text are there on purpose: read as rich text they would vanish and turn the name
// bold.
Alert deleteQuestion()
{
    Alert alert;
    alert.text = QStringLiteral("Delete \u201c<b>Claude</b> \u00b7 Work\u201d?");
    alert.informativeText = QStringLiteral("Its copy is removed.");
    alert.buttons = {{QStringLiteral("Delete"), true}, {QStringLiteral("Cancel")}};
    alert.suppressionTitle = QStringLiteral("Don\u2019t ask again");
    return alert;
}

} // namespace

// Qt's dialogs as the program shows them, answered the way a user would.
class DialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

private slots:
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    // QtTest calls this after a failed test too, so no environment reaches the next test.
    void cleanup() { m_env.reset(); }

    void anAlertAnswersWithTheButtonAndTheTickBox()
    {
        std::optional<AlertAnswer> answer;
        // The continuation writes through a reference, so answer is declared before the handle and
        // outlives it.
        auto asking = Dialogs::system().ask(deleteQuestion()).then([&](AlertAnswer a) { answer = a; });
        QTRY_VERIFY(shownModal<QMessageBox>());
        QMessageBox* box = shownModal<QMessageBox>();
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QCOMPARE(box->text(), deleteQuestion().text);
        QCOMPARE(box->textFormat(), Qt::PlainText); // a name never turns into markup
        QCOMPARE(box->informativeText(), QStringLiteral("Its copy is removed."));
        QCOMPARE(buttonTitles(*box), (QStringList{"Cancel", "Delete"}));
        // The first button given is the default one, even though it destroys something; Escape
        // goes to Cancel.
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("Delete"));
        QCOMPARE(box->escapeButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(box->defaultButton()->accessibleDescription(), QStringLiteral("Destructive"));
        // A box that asks before destroying warns.
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QVERIFY(box->checkBox());
        QCOMPARE(box->checkBox()->text(), QStringLiteral("Don\u2019t ask again"));
        QVERIFY(!box->checkBox()->isChecked());

        // The box is ticked before the click, because the click ends the question.
        box->checkBox()->setChecked(true);
        box->defaultButton()->click();
        QTRY_VERIFY(answer);
        QVERIFY(answer->choseFirst());
        QVERIFY(answer->suppressed);
    }

    void escapeCancelsAndANoteHasOneButton()
    {
        std::optional<AlertAnswer> answer;
        auto asking = Dialogs::system().ask(deleteQuestion()).then([&](AlertAnswer a) { answer = a; });
        QTRY_VERIFY(shownModal<QMessageBox>());
        QTest::keyClick(shownModal<QMessageBox>(), Qt::Key_Escape);
        QTRY_VERIFY(answer);
        // Escape counts as pressing Cancel, the second button, hence index 1.
        QVERIFY(answer->chose(1));
        QVERIFY(!answer->suppressed);

        // Without the reset, the wait for the second answer would succeed at once on the first
        // one.
        answer.reset();
        Alert note;
        note.text = QStringLiteral("Everything\u2019s gone");
        auto noting = Dialogs::system().ask(note).then([&](AlertAnswer a) { answer = a; });
        QTRY_VERIFY(shownModal<QMessageBox>());
        // An alert that lists no buttons still gets one to close it, and pressing that counts as
        // the first choice below.
        QCOMPARE(buttonTitles(*shownModal<QMessageBox>()), QStringList{"OK"});
        QCOMPARE(shownModal<QMessageBox>()->icon(), QMessageBox::NoIcon); // it only tells
        QVERIFY(!shownModal<QMessageBox>()->checkBox());
        QTest::keyClick(shownModal<QMessageBox>(), Qt::Key_Return);
        QTRY_VERIFY(answer);
        QVERIFY(answer->choseFirst());
    }

    void aFolderPanelReturnsTheChosenFolderOrNothing()
    {
        const fs::path start = m_env->makeFolder("Documents");
        const fs::path wanted = m_env->makeFolder("Documents/Here");
        FilePanel panel;
        panel.kind = FilePanel::Kind::openFolder;
        panel.title = QStringLiteral("Copy the Data of Claude \u00b7 Work");
        panel.message = QStringLiteral("Keep it somewhere private.");
        panel.prompt = QStringLiteral("Copy Here");
        panel.directory = start;
        panel.canCreateFolders = true;

        // The outer optional says whether the panel has answered, the inner one whether a folder
        // was chosen. Cancelling therefore gives a filled outer optional that holds nullopt, not
        // an empty one.
        std::optional<std::optional<fs::path>> chosen;
        auto choosing = Dialogs::system().choose(panel).then([&](std::optional<fs::path> p) { chosen = p; });
        QTRY_VERIFY(shownModal<QFileDialog>());
        QFileDialog* dialog = shownModal<QFileDialog>();
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        QCOMPARE(dialog->windowTitle(), panel.title);
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Copy Here"));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        QCOMPARE(dialog->directory().absolutePath(), QString::fromStdString(start.string()));
        // A read-only QFileDialog offers no way to make folders, so canCreateFolders has to leave
        // that option off.
        QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));
        // QFileDialog has no field for a message, so any label inside it with exactly this text
        // will do.
        bool messageShown = false;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            messageShown |= label->text() == panel.message;
        QVERIFY(messageShown);
        dialog->selectFile(QString::fromStdString(wanted.string()));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY(chosen);
        QCOMPARE(*chosen, std::optional<fs::path>(wanted));

        chosen.reset();
        auto cancelling =
            Dialogs::system().choose(panel).then([&](std::optional<fs::path> p) { chosen = p; });
        QTRY_VERIFY(shownModal<QFileDialog>());
        shownModal<QFileDialog>()->reject();
        QTRY_VERIFY(chosen);
        QCOMPARE(*chosen, std::nullopt);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
