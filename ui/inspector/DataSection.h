#pragma once

#include "data/StorageReport.h"
#include "model/Space.h"
#include "ui/foundation/SchemeAware.h"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>

namespace ovl {

// What the "Sealed Off" card of the inspector shows of a Space's storage report:
// one row per kind of data the copy keeps apart, its command-line logins, where its
// folder is and how much it takes in all.
namespace data_section {

struct KindRow {
    StorageReport::Kind kind;
    const char* symbol;
    QString label;
    // The rest of the data has no row: it only counts towards the total.
    bool shown;
};

// Every kind, in the order of the rows.
const std::array<KindRow, 6>& kindRows();

inline const QString kCommandLineLabel = QStringLiteral("Command-line logins");
inline const QString kShow = QStringLiteral("Show");
inline const QString kCopy = QStringLiteral("Copy\u2026");
inline const QString kCopyHelp =
    QStringLiteral("Copies its logins, settings and command-line logins to a folder you choose");
inline const QString kClearCache = QStringLiteral("Clear Cache");
inline const QString kClearCacheHelp = QStringLiteral("Frees space. Logins and settings stay.");

// The size of one kind ("…" before the Space is measured; a kind without an entry
// has nothing).
QString sizeText(const std::optional<StorageReport>& report, StorageReport::Kind kind);
QString commandLineText(const std::optional<StorageReport>& report);
// "<total> in all", or "Measuring…" before the Space is measured.
QString totalText(const std::optional<StorageReport>& report);
// Only a measured cache can be cleared.
bool canClearCache(const std::optional<StorageReport>& report);
// Where the Space's data lies, always told from the usual support folder, so the
// text stays short and the same wherever the support root was moved.
QString folderText(const Space& space);

} // namespace data_section

// The rounded box that names the Space's data folder on one line, shortened in the
// middle so both the start and the folder's own name stay in view.
class FolderBox : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    explicit FolderBox(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // The text as drawn at the box's width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF textRect() const;

    QString m_text;
};

} // namespace ovl
