#pragma once

#include <QDialog>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ovl {

namespace platform {
class FingerprintReader;
}

// The prompt in which the user confirms who they are, standing in for the system's:
// the reason, then the login password, the fingerprint, or either. Accepted once the
// password or a finger is accepted; rejected on Cancel, on closing, when nothing can be
// checked, and after three refused tries. The password is checked off the interface's
// thread; what was typed is wiped as soon as it has been handed over.
class AuthenticationPrompt : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTries = 3;

    // A password service of none offers no password; a reader of none no fingerprint.
    AuthenticationPrompt(const QString& reason, std::optional<std::string> passwordService,
                         std::unique_ptr<platform::FingerprintReader> fingerprints,
                         QWidget* parent = nullptr);
    ~AuthenticationPrompt() override;

    // "Ombrivel is trying to back up Claude · Work."
    static QString headline(const QString& reason);
    // What the user is asked to do with what is offered.
    static QString instruction(bool password, bool fingerprint);

    QLineEdit* passwordField() const { return m_password; }
    QString message() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void startFingerprint();
    void submitPassword();
    void passwordChecked(bool accepted);
    void fingerprintVerified(bool matched);
    void refused(const QString& message);
    void setChecking(bool checking);

    std::optional<std::string> m_passwordService;
    std::unique_ptr<platform::FingerprintReader> m_fingerprints;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QLabel* m_message;
    int m_refusals = 0;
    bool m_checking = false;
};

} // namespace ovl
