/*
 * Builds the inspector card that lists how much data a Space holds by kind, names its folder and
 * offers buttons to show, copy or clear it. The constructor lays out the rows once and keeps
 * pointers to the labels that change; showSpace then looks up the Space's report in the
 * application state and fills them through the text functions of data_section. An absent report
 * means not measured yet, which the texts keep apart from a measured size of nothing. The buttons
 * look the Space up again at each click.
 */
#include "ui/inspector/DataSection.h"

#include "model/Folders.h"
#include "state/AppState.h"
#include "ui/actions/DataActions.h"
#include "ui/foundation/Divider.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"
#include "ui/inspector/CompactButton.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/SectionSymbol.h"
#include "ui/inspector/TintedText.h"
#include "ui/pages/DataPagesModel.h"
#include "ui/pages/StoragePage.h"

#include <cmath>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovl {

namespace section = data_section;
using Kind = StorageReport::Kind;

const std::array<section::KindRow, 6>& section::kindRows()
{
    // Built once, on the first call, and handed out by reference from then on. The card's
    // constructor walks it in this order and skips the last entry, which is marked as not shown.
    static const std::array<KindRow, 6> rows = {{
        {Kind::cookies, "birthday.cake", QStringLiteral("Cookies"), true},
        {Kind::sessions, "key", QStringLiteral("Sessions & tokens"), true},
        {Kind::localStorage, "cylinder.split.1x2", QStringLiteral("Local storage"), true},
        {Kind::cache, "internaldrive", QStringLiteral("Cache"), true},
        {Kind::settings, "gearshape.2", QStringLiteral("Settings"), true},
        {Kind::other, "folder", QStringLiteral("Everything else"), false},
    }};
    return rows;
}

namespace {

const QString kNotMeasured = QStringLiteral("\u2026");

// A kind without an entry counts as 0 bytes. Callers must check first that there is a report at
// all, or an unmeasured Space would look empty.
std::int64_t sizeOf(const StorageReport& report, Kind kind)
{
    const auto found = report.sizes.find(kind);
    return found == report.sizes.end() ? 0 : found->second;
}

} // namespace

QString section::sizeText(const std::optional<StorageReport>& report, Kind kind)
{
    return report ? fileSizeText(sizeOf(*report, kind)) : kNotMeasured;
}

QString section::commandLineText(const std::optional<StorageReport>& report)
{
    return report ? fileSizeText(report->commandLine) : kNotMeasured;
}

QString section::totalText(const std::optional<StorageReport>& report)
{
    return report ? fileSizeText(report->total()) + QStringLiteral(" in all")
                  : QStringLiteral("Measuring\u2026");
}

// False without a report and also for a measured cache of 0 bytes, so the button stays off until
// there is something to clear.
bool section::canClearCache(const std::optional<StorageReport>& report)
{
    return report && sizeOf(*report, Kind::cache) > 0;
}

QString section::folderText(const Space& space)
{
    return QStringLiteral("~/\u2026/Ombrivel/Spaces/") + QString::fromStdString(space.folderName);
}

namespace {

constexpr qreal kFolderPadding = 8;
constexpr qreal kFolderSymbol = 11;
constexpr qreal kFolderSpacing = 6;
constexpr qreal kFolderRadius = 7;

// Shared by the measuring in shownText and sizeHint and the drawing in paintEvent: with different
// fonts the text would no longer fit the room it was shortened for.
QFont folderFont()
{
    return Drawing::monospacedFont(10.5);
}

} // namespace

FolderBox::FolderBox(QWidget* parent) : SchemeAware<QWidget>(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FolderBox::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The accessible name keeps the whole path even where the drawn text is shortened.
    // updateGeometry is needed because sizeHint depends on the text, and update because a box that
    // keeps its size would otherwise not repaint.
    setAccessibleName(text);
    updateGeometry();
    update();
}

// The room right of the symbol: 8 + 11 + 6 = 25 pixels lie before it and 8 after. A box 200 wide
// leaves 167 for the text; one 30 wide would give -3, which is raised to 0.
QRectF FolderBox::textRect() const
{
    const qreal leading = kFolderPadding + kFolderSymbol + kFolderSpacing;
    return QRectF(leading, 0, std::max<qreal>(0, width() - leading - kFolderPadding), height());
}

QString FolderBox::shownText() const
{
    return QFontMetricsF(folderFont()).elidedText(m_text, Qt::ElideMiddle, textRect().width());
}

QSize FolderBox::sizeHint() const
{
    const QFontMetricsF metrics(folderFont());
    const qreal line = std::max(metrics.height(), kFolderSymbol);
    // The width is the 33 pixels that textRect sets aside (25 before the text, 8 after) plus the
    // unshortened text. The height is the taller of the text line and the symbol, plus 8 above and
    // 8 below.
    return QSizeF(2 * kFolderPadding + kFolderSymbol + kFolderSpacing + metrics.horizontalAdvance(m_text),
                  2 * kFolderPadding + line)
        .toSize();
}

QSize FolderBox::minimumSizeHint() const
{
    // It gives up all the room its text would take: the text is shortened instead.
    return QSize(static_cast<int>(2 * kFolderPadding + kFolderSymbol + kFolderSpacing), sizeHint().height());
}

void FolderBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.fillPath(Drawing::roundedRect(QRectF(rect()), kFolderRadius), Palette::subtleFill());
    const QColor ink = Palette::secondaryText();
    // The symbol is centred at 8 + 11 / 2 = 13.5, so it ends at 19, and the text starts 6 further
    // on, at 25.
    paintSymbol(painter, "folder.badge.gearshape",
                QPointF(kFolderPadding + kFolderSymbol / 2, height() / 2.0), kFolderSymbol, ink,
                devicePixelRatioF());
    painter.setFont(folderFont());
    painter.setPen(ink);
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

namespace {

// The data kept apart from the original app and the other Spaces, how much of it
// there is, and the ways to look at it, take it out or free room.
class DataSection : public InspectorCard {
public:
    explicit DataSection(const InspectorContext& context);

    void showSpace(const Space& space) override;

private:
    // One row of a kind of data: its symbol and name, its size and the Space's lock mark.
    QWidget* storageRow(const char* symbol, const QString& label, TintedText*& size);
    std::optional<Space> currentSpace() const;

    InspectorContext m_context;
    // The Space's colour, for the lock marks; kept between redraws only to paint them.
    QString m_colorHex;
    // The size label of each shown row with its kind, for showSpace to refill. The labels belong
    // to the rows' widgets, not to this list.
    std::vector<std::pair<Kind, TintedText*>> m_sizes;
    TintedText* m_commandLine = nullptr;
    FolderBox* m_folder = nullptr;
    TintedText* m_total = nullptr;
    QPushButton* m_clearCache = nullptr;
};

DataSection::DataSection(const InspectorContext& context) : m_context(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    for (const section::KindRow& kind : section::kindRows()) {
        if (!kind.shown)
            continue;
        TintedText* size = nullptr;
        QWidget* row = storageRow(kind.symbol, kind.label, size);
        row->setProperty("kind", QString::fromUtf8(StorageReport::rawValue(kind.kind).data()));
        m_sizes.emplace_back(kind.kind, size);
        column->addWidget(row);
        column->addWidget(new Divider);
    }
    // The command-line logins are no StorageReport kind but a figure of their own in the report,
    // so this row's label has its own pointer instead of an entry in m_sizes.
    QWidget* commandLine = storageRow("terminal", section::kCommandLineLabel, m_commandLine);
    commandLine->setProperty("kind", QStringLiteral("commandLine"));
    column->addWidget(commandLine);

    column->addSpacing(8);
    m_folder = new FolderBox;
    m_folder->setObjectName(QStringLiteral("folder"));
    column->addWidget(m_folder);

    column->addSpacing(8);
    auto* bottom = new QHBoxLayout;
    m_total = new TintedText({}, 11, [] { return Palette::secondaryText(); });
    m_total->setObjectName(QStringLiteral("total"));
    bottom->addWidget(m_total, 0, Qt::AlignVCenter);
    bottom->addStretch(1);

    QPushButton* show = compactButton(section::kShow);
    show->setObjectName(QStringLiteral("show"));
    // The Space is fetched at the click, so the action gets the record as stored at that moment;
    // when none is found, the click does nothing.
    connect(show, &QPushButton::clicked, this, [this] {
        if (const auto space = currentSpace())
            showDataFolderAction(m_context.actions, *space);
    });
    bottom->addWidget(show, 0, Qt::AlignVCenter);

    QPushButton* copy = compactButton(section::kCopy);
    copy->setObjectName(QStringLiteral("copy"));
    copy->setToolTip(section::kCopyHelp);
    connect(copy, &QPushButton::clicked, this, [this] {
        if (const auto space = currentSpace())
            copyDataAction(m_context.actions, *space);
    });
    bottom->addWidget(copy, 0, Qt::AlignVCenter);

    m_clearCache = compactButton(section::kClearCache);
    m_clearCache->setObjectName(QStringLiteral("clearCache"));
    m_clearCache->setToolTip(section::kClearCacheHelp);
    connect(m_clearCache, &QPushButton::clicked, this, [this] {
        // The task holds only values: the inspector may close before it ends.
        if (const auto space = currentSpace())
            storage_page::clearCacheAction(m_context.actions, *space);
    });
    bottom->addWidget(m_clearCache, 0, Qt::AlignVCenter);
    column->addLayout(bottom);
}

// The row is made without a parent and gets one when the caller adds it to a layout. Its size
// label is handed back through `size` and stays blank until showSpace fills it.
QWidget* DataSection::storageRow(const char* symbol, const QString& label, TintedText*& size)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("storageRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(9);
    auto* kind = new SectionSymbol(11.5, 18);
    kind->setSymbol(symbol, [] { return Palette::secondaryText(); });
    layout->addWidget(kind, 0, Qt::AlignVCenter);
    auto* title = new TintedText(label, 12);
    title->setObjectName(QStringLiteral("label"));
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    size = new TintedText({}, 11, [] { return Palette::secondaryText(); });
    size->setObjectName(QStringLiteral("size"));
    layout->addWidget(size, 0, Qt::AlignVCenter);
    auto* lock = new SectionSymbol(10, 10);
    // Reads the card's member when called instead of capturing a colour, so one change of
    // m_colorHex in showSpace serves the marks of all rows.
    lock->setSymbol("lock.fill", [this] { return colorFromHex(m_colorHex); });
    lock->setObjectName(QStringLiteral("lock"));
    layout->addWidget(lock, 0, Qt::AlignVCenter);
    return row;
}

std::optional<Space> DataSection::currentSpace() const
{
    return m_context.state().spaceWithID(m_context.inspector.spaceID());
}

void DataSection::showSpace(const Space& space)
{
    const auto& storage = m_context.state().storage();
    const auto found = storage.find(space.id);
    // No entry in the storage map becomes an empty optional, which turns each size into the
    // ellipsis and the total into "Measuring…", and disables the clear button.
    const std::optional<StorageReport> report =
        found == storage.end() ? std::nullopt : std::optional<StorageReport>(found->second);

    for (const auto& [kind, label] : m_sizes)
        label->setText(section::sizeText(report, kind));
    m_commandLine->setText(section::commandLineText(report));
    m_folder->setText(section::folderText(space));
    m_total->setText(section::totalText(report));
    m_clearCache->setEnabled(section::canClearCache(report));
    if (m_colorHex != QString::fromStdString(space.colorHex)) {
        m_colorHex = QString::fromStdString(space.colorHex);
        update();
    }
}

} // namespace

// The card comes back without a parent, so the caller has to place it in a widget or delete it.
InspectorCard* makeDataSection(const InspectorContext& context)
{
    return new DataSection(context);
}

} // namespace ovl
