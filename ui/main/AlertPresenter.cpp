#include "ui/main/AlertPresenter.h"

#include "ui/foundation/Dialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

namespace ovl {

namespace {

const QString kCopyDetailsTitle = QStringLiteral("Copy Details");
const QString kReportProblemTitle = QStringLiteral("Report Problem\u2026");
const QString kOkTitle = QStringLiteral("OK");

bool hasDetails(const AppState::AlertMessage& alert)
{
    return alert.details && !alert.details->empty();
}

} // namespace

AlertPresenter::AlertPresenter(AppState& state, QWidget& host, std::function<void(SupportDraft)> showSupport,
                               QObject* parent)
    : QObject(parent), m_state(state), m_host(host), m_showSupport(std::move(showSupport))
{
    connect(&m_state, &AppState::alertChanged, this, &AlertPresenter::follow);
    // An alert raised before the window existed is shown once the window is up.
    QMetaObject::invokeMethod(this, &AlertPresenter::follow, Qt::QueuedConnection);
}

AlertPresenter::~AlertPresenter()
{
    dismiss();
}

QStringList AlertPresenter::buttonTitles(const AppState::AlertMessage& alert)
{
    if (hasDetails(alert))
        return {kCopyDetailsTitle, kReportProblemTitle, kOkTitle};
    return {kOkTitle};
}

SupportDraft AlertPresenter::reportDraft(const AppState::AlertMessage& alert)
{
    return SupportDraft{SupportRequest::Kind::problem, alert.title, {}, std::nullopt, alert.details};
}

void AlertPresenter::follow()
{
    const auto& alert = m_state.alert();
    if (!alert) {
        dismiss();
        return;
    }
    if (m_box && m_shownID == alert->id)
        return;
    dismiss();
    present(*alert);
}

void AlertPresenter::present(const AppState::AlertMessage& alert)
{
    auto* box = new QMessageBox(&m_host);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // It tells what happened and asks nothing that could be lost: no warning symbol,
    // which marks the questions before something is destroyed.
    box->setIcon(QMessageBox::NoIcon);
    box->setText(QString::fromStdString(alert.title));
    box->setWindowTitle(box->text());
    box->setInformativeText(QString::fromStdString(alert.message));
    showAsPlainText(*box);

    QPushButton* copy = nullptr;
    QPushButton* report = nullptr;
    if (hasDetails(alert)) {
        copy = box->addButton(kCopyDetailsTitle, QMessageBox::ActionRole);
        report = box->addButton(kReportProblemTitle, QMessageBox::ActionRole);
    }
    QPushButton* ok = box->addButton(kOkTitle, QMessageBox::RejectRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);

    connect(box, &QMessageBox::finished, this, [this, box, alert, copy, report] {
        const QAbstractButton* clicked = box->clickedButton();
        if (copy && clicked == copy) {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(QString::fromStdString(*alert.details));
        } else if (report && clicked == report && m_showSupport) {
            m_showSupport(reportDraft(alert));
        }
        closed(alert.id);
    });

    m_box = box;
    m_shownID = alert.id;
    box->open();
}

void AlertPresenter::dismiss()
{
    if (m_box) {
        // Replaced or withdrawn: its closing must not clear what is current now.
        disconnect(m_box, nullptr, this, nullptr);
        m_box->close();
    }
    m_box = nullptr;
    m_shownID.reset();
}

void AlertPresenter::closed(const Uuid& shownID)
{
    m_box = nullptr;
    m_shownID.reset();
    // Only the alert that was on screen is cleared; one raised since stays to be shown.
    if (m_state.alert() && m_state.alert()->id == shownID)
        m_state.setAlert(std::nullopt);
}

} // namespace ovl
