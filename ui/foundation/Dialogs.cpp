/*
 * Shows alerts and file panels as coroutines: each call builds its own Qt dialog, shows it,
 * suspends until the finished signal, then turns the dialog's state into a plain answer. The
 * dialog is owned by the coroutine's frame, and QtDialogs has no fields, so calls share nothing
 * through it. Dialogs are application modal, yet the event loop keeps running while a caller
 * waits.
 */
#include "ui/foundation/Dialogs.h"

#include "ui/foundation/Palette.h"

#include <QCheckBox>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace ovl {

namespace {

// Buttons are recognised by this exact title, which gives them the reject role and the Escape key.
// A cancel button spelt otherwise is treated as an ordinary one.
const QString kCancelTitle = QStringLiteral("Cancel");

// A box that warns, or asks before something is destroyed, shows the warning symbol;
// one that only tells or asks shows none.
void applyStyle(QMessageBox& box, const Alert& alert)
{
    const bool destroys = std::any_of(alert.buttons.begin(), alert.buttons.end(),
                                      [](const Alert::Button& button) { return button.destructive; });
    box.setIcon(alert.style == Alert::Style::critical || destroys ? QMessageBox::Warning
                                                                  : QMessageBox::NoIcon);
}

void markDestructive(QPushButton& button)
{
    // Changing a copy of the button's own palette leaves its other colours as they were.
    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, Palette::red());
    button.setPalette(palette);
    button.setAccessibleDescription(QStringLiteral("Destructive"));
}

// The title is tested before the position, so a Cancel button placed first still rejects. Among
// the others, the first accepts and later ones are plain actions.
QMessageBox::ButtonRole roleOf(const Alert::Button& button, std::size_t index)
{
    if (button.title == kCancelTitle)
        return QMessageBox::RejectRole;
    return index == 0 ? QMessageBox::AcceptRole : QMessageBox::ActionRole;
}

class QtDialogs : public Dialogs {
public:
    QCoro::Task<AlertAnswer> ask(Alert alert) override
    {
        // Without a parent: only this frame ends the box's life, so the answer is
        // always read from a box that still exists.
        auto box = std::make_unique<QMessageBox>();
        box->setWindowModality(Qt::ApplicationModal);
        applyStyle(*box, alert);
        box->setText(alert.text);
        // The window list and readers name the box by what it asks.
        box->setWindowTitle(alert.text);
        box->setInformativeText(alert.informativeText);
        // This must come after both texts are set, because it looks for the labels that already
        // exist in the box.
        showAsPlainText(*box);

        std::vector<Alert::Button> buttons = alert.buttons;
        // An alert without buttons gets an OK, so front() below has an element. Being the single
        // button, it also answers Escape.
        if (buttons.empty())
            buttons.push_back({QStringLiteral("OK")});
        std::vector<QPushButton*> made;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            QPushButton* button = box->addButton(buttons[i].title, roleOf(buttons[i], i));
            if (buttons[i].destructive)
                markDestructive(*button);
            // With several buttons and no Cancel among them, no escape button is named here and
            // the choice is left to Qt.
            if (buttons[i].title == kCancelTitle || buttons.size() == 1)
                box->setEscapeButton(button);
            // Kept in the order of the alert's buttons, so that a position in this list can serve
            // as the answer.
            made.push_back(button);
        }
        box->setDefaultButton(made.front());
        if (alert.suppressionTitle)
            box->setCheckBox(new QCheckBox(*alert.suppressionTitle, box.get()));

        // show, not open: open would make it modal to a parent it does not have.
        box->show();
        auto finished = qCoro(box.get(), &QMessageBox::finished);
        co_await std::move(finished);

        AlertAnswer answer;
        const QAbstractButton* clicked = box->clickedButton();
        // Reports the position, not the role: for Delete and Cancel, a click on Cancel gives 1. If
        // no button matches, answer.button keeps its default.
        for (std::size_t i = 0; i < made.size(); ++i)
            if (made[i] == clicked)
                answer.button = i;
        // The box has a check box only if the alert gave a suppression title; otherwise this is
        // false.
        answer.suppressed = box->checkBox() && box->checkBox()->isChecked();
        co_return answer;
    }

    QCoro::Task<std::optional<std::filesystem::path>> choose(FilePanel panel) override
    {
        auto dialog = std::make_unique<QFileDialog>();
        // Qt's own dialog, so the panel can carry its message and its prompt.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setWindowTitle(panel.title);
        // Read-only mode takes away creating folders, and with it renaming and deleting in the
        // panel.
        dialog->setOption(QFileDialog::ReadOnly, !panel.canCreateFolders);
        // Not the program's working folder, which for a desktop start is often "/".
        dialog->setDirectory(panel.directory ? QString::fromStdString(panel.directory->string())
                                             : QDir::homePath());
        switch (panel.kind) {
        case FilePanel::Kind::save:
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            // Added to a name typed without a suffix, so the returned path can differ from what
            // was typed.
            dialog->setDefaultSuffix(panel.suffix);
            dialog->selectFile(panel.proposedName);
            break;
        case FilePanel::Kind::openFolder:
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly);
            break;
        case FilePanel::Kind::openFile:
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::ExistingFile);
            break;
        }
        // An empty filter or prompt is skipped, so that Qt's own default stays in place.
        if (!panel.nameFilter.isEmpty())
            dialog->setNameFilter(panel.nameFilter);
        if (!panel.prompt.isEmpty())
            dialog->setLabelText(QFileDialog::Accept, panel.prompt);
        if (!panel.message.isEmpty()) {
            // The message goes into a new last row across all columns: with 4 rows, numbered 0 to
            // 3, rowCount() gives row 4. A layout that is not a grid yields null here, and the
            // panel then opens without the message.
            if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
                auto* label = new QLabel(panel.message, dialog.get());
                label->setTextFormat(Qt::PlainText);
                label->setWordWrap(true);
                grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
            }
        }

        dialog->show();
        auto finished = qCoro(dialog.get(), &QFileDialog::finished);
        const int result = co_await std::move(finished);
        // Cancelling and accepting without a usable name both come back as no value, so callers
        // have one case to handle.
        if (result != QDialog::Accepted)
            co_return std::nullopt;
        const QStringList chosen = dialog->selectedFiles();
        if (chosen.isEmpty() || chosen.front().isEmpty())
            co_return std::nullopt;
        co_return std::filesystem::path(chosen.front().toStdString());
    }
};

} // namespace

Dialogs& Dialogs::system()
{
    // Made on the first call and shared by all callers, who get a reference and must not delete
    // it.
    static QtDialogs dialogs;
    return dialogs;
}

// Stops Qt from guessing the format, so that a name such as "<b>x</b>" in an alert appears
// literally instead of as bold text. The labels are found by Qt's internal object names; one that
// is absent is skipped, so the function also works on a box without informative text.
void showAsPlainText(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
    for (const auto* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        if (auto* label = box.findChild<QLabel*>(QLatin1String(name))) {
            label->setTextFormat(Qt::PlainText);
            label->setOpenExternalLinks(false);
        }
    }
}

} // namespace ovl
