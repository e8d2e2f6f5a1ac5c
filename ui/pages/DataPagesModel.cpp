/*
 * Puts measured storage into words for the Backups and Storage pages. Both look reports up by
 * Space id in a map, and a missing entry means "not measured yet", which is kept apart from a
 * measured size of zero. Each makeModel sorts the Spaces and makes one row per Space, whether or
 * not it has a report. The functions work only on their arguments and change no state.
 */
#include "ui/pages/DataPagesModel.h"

#include "platform/ByteCountFormatter.h"
#include "state/SpaceOrdering.h"

namespace ovl {

QString fileSizeText(std::int64_t bytes)
{
    return QString::fromStdString(platform::ByteCountFormatter::fileString(bytes));
}

namespace {

std::optional<StorageReport> reportOf(const std::map<Uuid, StorageReport>& storage, const Uuid& id)
{
    const auto found = storage.find(id);
    if (found == storage.end())
        return std::nullopt;
    return found->second;
}

} // namespace

namespace backups_page {

QString sizeText(const std::optional<StorageReport>& report)
{
    // No report and an empty report read differently: the first is still being counted, the second
    // has been measured and holds no data.
    if (!report)
        return QStringLiteral("Counting data\u2026");
    if (report->total() < 1)
        return QStringLiteral("No data yet: sign in first");
    return QStringLiteral("Data ") + fileSizeText(report->total());
}

Model makeModel(const std::vector<Space>& spaces, SpaceSort sort,
                const std::map<Uuid, StorageReport>& storage)
{
    Model model;
    model.showsNoSpaces = spaces.empty();
    for (const Space& space : sortSpaces(spaces, sort))
        model.rows.push_back(
            {space, QString::fromStdString(space.displayName()), sizeText(reportOf(storage, space.id))});
    return model;
}

} // namespace backups_page

namespace storage_page {

// Sums up how the copies of all measured Spaces were made. The result is empty when no copy method
// is known, and the caller then adds no sentence.
QString copiesText(const std::vector<Space>& spaces, const std::map<Uuid, StorageReport>& storage)
{
    int reflinks = 0;
    int plainCopies = 0;
    std::int64_t plainBytes = 0;
    for (const Space& space : spaces) {
        const std::optional<StorageReport> report = reportOf(storage, space.id);
        // A Space without a report or without a known copy method counts for neither side, so the
        // sentence may rest on only some of the Spaces.
        if (!report || !report->copyMethod)
            continue;
        if (*report->copyMethod == SpaceBuilder::CopyMethod::reflink) {
            ++reflinks;
        } else {
            ++plainCopies;
            plainBytes += report->plainCopy;
        }
    }
    // Two counters give four outcomes: nothing known, only reflinks, only plain copies, or both.
    // With one reflink and plain copies of 300 MB and 200 MB, the last sentence is used with the
    // sum of 500 MB; the reflink adds nothing to it.
    if (plainCopies == 0)
        return reflinks == 0
                   ? QString()
                   : QStringLiteral("The copies are reflinks: they share disk space with the originals.");
    if (reflinks == 0)
        return QStringLiteral("The copies take %1 of their own: this file system makes no reflinks.")
            .arg(fileSizeText(plainBytes));
    return QStringLiteral("The copies take %1 of their own; those made as reflinks share disk space with the "
                          "originals.")
        .arg(fileSizeText(plainBytes));
}

Model makeModel(const std::vector<Space>& spaces, SpaceSort sort,
                const std::map<Uuid, StorageReport>& storage, std::int64_t totalStorage)
{
    Model model;
    // The total comes from the caller and is not added up from the rows, so it can differ from
    // their sum while some Spaces are unmeasured.
    model.total = totalStorage >= 1 ? fileSizeText(totalStorage) : QStringLiteral("No data yet");
    // Gives "used by 1 Space." for one and "used by 0 Spaces." or "used by 3 Spaces." otherwise.
    model.usedBy = QStringLiteral("used by %1 Space%2.")
                       .arg(spaces.size())
                       .arg(spaces.size() == 1 ? QString() : QStringLiteral("s"));
    if (const QString copies = copiesText(spaces, storage); !copies.isEmpty())
        model.usedBy += QLatin1Char(' ') + copies;
    model.showsNoSpaces = spaces.empty();
    for (const Space& space : sortSpaces(spaces, sort)) {
        Row row;
        row.space = space;
        row.title = QString::fromStdString(space.displayName());
        row.folderLabel = QStringLiteral("Show ") + row.title + QStringLiteral(" data folder");
        // The ellipsis stays as the total until a report exists; detail and canClearCache are then
        // left as Row sets them.
        row.total = QStringLiteral("\u2026");
        if (const std::optional<StorageReport> report = reportOf(storage, space.id)) {
            const auto cache = report->sizes.find(StorageReport::Kind::cache);
            // A report need not list a cache; a missing entry counts as 0 bytes, which shows an
            // empty cache and turns clearing off.
            const std::int64_t cacheBytes = cache == report->sizes.end() ? 0 : cache->second;
            row.detail = QStringLiteral("Cache ") + fileSizeText(cacheBytes);
            row.total = fileSizeText(report->total());
            row.canClearCache = cacheBytes > 0;
        }
        model.rows.push_back(std::move(row));
    }
    return model;
}

// The wording states that the copy is open, so it fits only a Space whose app is running.
Alert clearCacheConfirmation(const Space& space)
{
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.text =
        QStringLiteral("Quit %1 and clear its cache?").arg(QString::fromStdString(space.displayName()));
    alert.informativeText = QStringLiteral(
        "The copy is open. It quits first, and anything unsaved in it is lost. Your logins stay.");
    alert.buttons = {{QStringLiteral("Quit and Clear"), true}, {QStringLiteral("Cancel"), false}};
    return alert;
}

} // namespace storage_page
} // namespace ovl
