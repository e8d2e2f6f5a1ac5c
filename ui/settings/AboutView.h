#pragma once

#include "ui/foundation/SchemeAware.h"
#include "ui/foundation/SettingsRows.h"
#include "ui/navigation/MainUIState.h"

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace ovl {

namespace platform {
class BundleInfo;
}

// The content of the About window: the logo, name and version, what Ombrivel does and
// promises, the web site and a way to report a bug, and the notice of its bundle.
// Everything it shows is read again each time the window comes up.
class AboutView : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    static constexpr int kWidth = 360;

    // "Version 1.4 (27)".
    static QString versionText(const platform::BundleInfo& info);
    // The bundle's human-readable notice; empty when it is missing or not a text.
    static QString noticeText(const platform::BundleInfo& info);

    // `showSupport` fills the support form and brings it up.
    explicit AboutView(std::function<void(SupportDraft)> showSupport, QWidget* parent = nullptr);

    // Opens the support form on an empty bug report.
    void reportBug();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads the version, the web site and the notice afresh.
    void refresh();
    void applyColors() override;

    std::function<void(SupportDraft)> m_showSupport;
    TintedLabels m_labels;
    QLabel* m_version;
    QPushButton* m_website;
    QLabel* m_notice;
};

} // namespace ovl
