/*
 * Runs a modal dialog that takes a password, a fingerprint or either, and turns the answer into
 * accept or reject. Once shown, it starts the reader from the event loop; a typed password goes
 * through submitPassword to a background check whose result comes back to passwordChecked.
 * Failures of both kinds meet in refused, which counts them, and closing passes through done,
 * which stops the reader. Answers arrive asynchronously, so their handlers look whether the prompt
 * is still visible and drop a late one.
 */
#include "ui/foundation/AuthenticationPrompt.h"

#include "platform/FingerprintReader.h"
#include "platform/PasswordCheck.h"
#include "platform/SecretText.h"
#include "state/Background.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Logo.h"
#include "ui/foundation/Palette.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace ovl {

namespace {

QLabel* wrappedLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

// Takes what was typed out of the field and hands it over in a wiped-on-release
// buffer; the field, its undo history and the intermediate copies are emptied.
platform::SecretText takePassword(QLineEdit& field)
{
    QString typed = field.text();
    // setText, unlike clear, also drops the field's undo history.
    field.setText(QString());
    QByteArray bytes = typed.toUtf8();
    platform::SecretText secret(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // explicit_bzero, because a plain memset on a buffer about to be freed may be optimised away.
    // It has to come after the secret is built from these bytes.
    explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    // size() counts UTF-16 units of two bytes each, so 8 units mean 16 bytes to wipe.
    explicit_bzero(typed.data(), static_cast<std::size_t>(typed.size()) * sizeof(QChar));
    return secret;
}

} // namespace

AuthenticationPrompt::AuthenticationPrompt(const QString& reason, std::optional<std::string> passwordService,
                                           std::unique_ptr<platform::FingerprintReader> fingerprints,
                                           QWidget* parent)
    : QDialog(parent), m_passwordService(std::move(passwordService)), m_fingerprints(std::move(fingerprints))
{
    setWindowTitle(QStringLiteral("Authentication Required"));
    setWindowModality(Qt::ApplicationModal);

    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    auto* headline =
        wrappedLabel(AuthenticationPrompt::headline(reason), Drawing::systemFont(13, QFont::Bold), this);
    text->addWidget(headline);
    auto* instruction = wrappedLabel(
        AuthenticationPrompt::instruction(m_passwordService.has_value(), m_fingerprints != nullptr),
        Drawing::systemFont(12, QFont::Normal), this);
    text->addWidget(instruction);
    if (m_passwordService) {
        m_password = new QLineEdit(this);
        m_password->setEchoMode(QLineEdit::Password);
        m_password->setPlaceholderText(QStringLiteral("Password"));
        m_password->setAccessibleName(QStringLiteral("Password"));
        text->addWidget(m_password);
    }
    m_message = wrappedLabel(QString(), Drawing::systemFont(11.5, QFont::Normal), this);
    m_message->hide();
    text->addWidget(m_message);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Cancel);
    if (m_password) {
        m_ok = buttons->addButton(QDialogButtonBox::Ok);
        m_ok->setDefault(true);
        // OK only starts the check. The box's accepted signal is left unconnected, so the prompt
        // stays open until passwordChecked decides.
        connect(m_ok, &QPushButton::clicked, this, &AuthenticationPrompt::submitPassword);
    }
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    text->addSpacing(6);
    text->addWidget(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addWidget(new Logo(48, this), 0, Qt::AlignTop);
    layout->addLayout(text, 1);
    setMinimumWidth(420);

    QPalette colors = m_message->palette();
    colors.setColor(QPalette::WindowText, Palette::orange());
    m_message->setPalette(colors);
    colors = instruction->palette();
    colors.setColor(QPalette::WindowText, Palette::secondaryText());
    instruction->setPalette(colors);

    if (m_fingerprints)
        connect(m_fingerprints.get(), &platform::FingerprintReader::verified, this,
                &AuthenticationPrompt::fingerprintVerified);
}

// Defined here, where FingerprintReader is a complete type: the unique_ptr needs that to delete
// it, and the header only declares the class.
AuthenticationPrompt::~AuthenticationPrompt() = default;

QString AuthenticationPrompt::headline(const QString& reason)
{
    return QStringLiteral("Ombrivel is trying to ") + reason + QLatin1Char('.');
}

QString AuthenticationPrompt::instruction(bool password, bool fingerprint)
{
    if (password && fingerprint)
        return QStringLiteral("Touch the fingerprint reader or enter your password to allow this.");
    if (fingerprint)
        return QStringLiteral("Touch the fingerprint reader to allow this.");
    return QStringLiteral("Enter your password to allow this.");
}

QString AuthenticationPrompt::message() const
{
    // isHidden asks about the label's own state, so the text is also returned while the prompt
    // around it is not on screen.
    return m_message->isHidden() ? QString() : m_message->text();
}

void AuthenticationPrompt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Started once the prompt is up, so that an answer (or a reader that cannot be
    // claimed) never arrives before whoever opened the prompt waits for it.
    if (m_fingerprints && !m_fingerprints->isVerifying())
        QTimer::singleShot(0, this, &AuthenticationPrompt::startFingerprint);
}

// accept, reject and closing the window all end up here, so the reader is stopped whichever way
// the prompt ends. startFingerprint may have dropped the reader already, hence the null check.
void AuthenticationPrompt::done(int result)
{
    if (m_fingerprints)
        m_fingerprints->stop();
    QDialog::done(result);
}

void AuthenticationPrompt::startFingerprint()
{
    if (!isVisible() || m_fingerprints->startVerify())
        return;
    // The reader went away or is busy: without a password there is nothing left.
    m_fingerprints.reset();
    if (!m_password)
        reject();
}

void AuthenticationPrompt::submitPassword()
{
    // One check runs at a time, and an empty field is not sent, so it costs no try.
    if (m_checking || !m_password || m_password->text().isEmpty())
        return;
    auto secret = std::make_shared<platform::SecretText>(takePassword(*m_password));
    setChecking(true);
    // The buffer lives with the check and is wiped when it ends, also when the prompt
    // has gone by then.
    inBackground(
        this,
        [secret, service = *m_passwordService] {
            // Works on its own captures only, since the prompt may be destroyed while the check is
            // still going.
            return platform::checkLoginPassword(secret->view(), service);
        },
        [this](bool accepted) { passwordChecked(accepted); });
}

void AuthenticationPrompt::passwordChecked(bool accepted)
{
    // Comes before refused, because a disabled field cannot take the focus that refused gives it.
    setChecking(false);
    if (!isVisible())
        return;
    if (accepted)
        accept();
    else
        refused(QStringLiteral("Wrong password. Try again."));
}

void AuthenticationPrompt::fingerprintVerified(bool matched)
{
    if (!isVisible())
        return;
    if (matched) {
        accept();
        return;
    }
    refused(QStringLiteral("Fingerprint not recognised. Try again."));
    // The refusal just counted may have been the last and closed the prompt, so visibility is
    // asked again before the reader is restarted.
    if (isVisible() && m_fingerprints)
        startFingerprint();
}

// Password and fingerprint share one count. With kTries at 3, the first two refusals show a
// message and the third rejects, for instance two wrong passwords followed by one unrecognised
// finger.
void AuthenticationPrompt::refused(const QString& message)
{
    if (++m_refusals >= kTries) {
        reject();
        return;
    }
    m_message->setText(message);
    m_message->show();
    if (m_password)
        m_password->setFocus();
}

// Needs the password field and the OK button, which exist only when a password service was given.
void AuthenticationPrompt::setChecking(bool checking)
{
    m_checking = checking;
    m_password->setEnabled(!checking);
    m_ok->setEnabled(!checking);
}

} // namespace ovl
