#include "ui/spaces/SpaceTableView.h"

#include "state/AppState.h"
#include "state/SpaceCommands.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Keycaps.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PlayStopButton.h"
#include "ui/foundation/RunningDot.h"
#include "ui/foundation/Symbol.h"
#include "ui/models/SpaceListModel.h"
#include "ui/models/SpaceListProxy.h"
#include "ui/navigation/MainUIState.h"
#include "ui/spaces/SpaceMenu.h"
#include "ui/spaces/SpaceTableModel.h"

#include "builder/IconComposer.h"

#include <array>
#include <cstdint>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace ovl {

namespace {

constexpr int kTableRowHeight = 40;
constexpr qreal kIconPoints = 30;
constexpr qreal kPlayStopPoints = 24;
constexpr int kPlayStopColumnWidth = 36;

// Column titles as captions over the window's background, over a thin line, in the
// colours of the scheme drawn now; they take no clicks.
class CaptionHeader : public QHeaderView {
public:
    explicit CaptionHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QHeaderView::paintEvent(event);
        QPainter painter(viewport());
        painter.setPen(Palette::border());
        painter.drawLine(0, viewport()->height() - 1, viewport()->width(), viewport()->height() - 1);
    }
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->save();
        const QFont font = Drawing::systemFont(11, QFont::Medium);
        painter->setFont(font);
        painter->setPen(Palette::secondaryText());
        painter->drawText(rect.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          model()->headerData(logicalIndex, Qt::Horizontal).toString());
        painter->restore();
    }
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        size.setHeight(QFontMetrics(Drawing::systemFont(11, QFont::Medium)).height() + 8);
        return size;
    }
};

// What a cell keeps clear at each side of what it draws.
constexpr int kCellMargin = 6;

// The narrowest each column may get and the width it has where there is room: at its
// ideal, Status has room for "Running · 1.2 GB"; the shortcut's three key caps are
// drawn whole, never cut, so it keeps room for them even at its narrowest. At their
// narrowest, beside the inspector in the window's first size, Status and Last Opened
// still hold their usual texts; a longer one takes a second line.
struct ColumnRange {
    int minimum;
    int ideal;
};
using ColumnRanges = std::array<ColumnRange, SpaceTableModel::PlayStopColumn>;
constexpr ColumnRanges kColumnRanges{{{150, 200}, {110, 170}, {84, 100}, {54, 72}, {80, 110}}};

// The ranges, with the Data column wide enough at its narrowest for the longest size
// it usually shows, as the cells' formatter writes it in their font: a size is one
// figure and its unit, cut by a second line as much as by an ellipsis. Measured once,
// when the first table lays out its columns.
const ColumnRanges& columnRanges()
{
    static const ColumnRanges ranges = [] {
        const QFontMetrics metrics(Drawing::systemFont(12, QFont::Normal));
        int widest = 0;
        for (const std::int64_t bytes : {std::int64_t(0), std::int64_t(999'900), std::int64_t(999'900'000),
                                         std::int64_t(99'900'000'000)}) {
            SpaceStatus status;
            status.storage = bytes;
            widest = std::max(widest, metrics.horizontalAdvance(SpaceTableModel::dataText(status)));
        }
        ColumnRanges measured = kColumnRanges;
        ColumnRange& data = measured[SpaceTableModel::DataColumn];
        data.minimum = std::max(data.minimum, widest + 2 * kCellMargin);
        data.ideal = std::max(data.ideal, data.minimum);
        return measured;
    }();
    return ranges;
}

// Paints each cell of a row from the list's data: the icon and names, the running
// dot and status, key caps, the texts, and the play/stop button.
class SpaceRowDelegate : public QStyledItemDelegate {
public:
    explicit SpaceRowDelegate(SpaceTableView& table) : QStyledItemDelegate(&table), m_table(table) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The selection's highlight, as the style draws it, without the text.
        QStyleOptionViewItem plain(option);
        initStyleOption(&plain, index);
        // Rows show their selection, not a focus frame around one cell.
        plain.state &= ~QStyle::State_HasFocus;
        plain.text.clear();
        plain.icon = {};
        plain.features &= ~QStyleOptionViewItem::HasDecoration;
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);

        const Space* space = m_table.tableModel().spaceAt(index.row());
        const SpaceStatus* status = m_table.tableModel().statusAt(index.row());
        if (!space || !status)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool selected = option.state & QStyle::State_Selected;
        const QColor text = selected ? option.palette.color(QPalette::HighlightedText) : Palette::text();
        const QColor secondary =
            selected ? option.palette.color(QPalette::HighlightedText) : Palette::secondaryText();
        const QRect cell = option.rect.adjusted(kCellMargin, 0, -kCellMargin, 0);
        switch (index.column()) {
        case SpaceTableModel::SpaceColumn:
            paintSpace(*painter, cell, *space, text, secondary);
            break;
        case SpaceTableModel::StatusColumn: {
            const QRectF dot(cell.left(), cell.center().y() - RunningDot::kSide / 2.0, RunningDot::kSide,
                             RunningDot::kSide);
            painter->setPen(Qt::NoPen);
            // On the selection's colour the dot takes the selected text's, or a grey dot
            // would vanish into it.
            painter->setBrush(selected ? Drawing::withOpacity(text, status->running ? 1.0 : 0.6)
                                       : RunningDot::dotColor(status->running));
            painter->drawEllipse(
                QRectF(0, 0, RunningDot::kDot, RunningDot::kDot)
                    .translated(dot.center() - QPointF(RunningDot::kDot / 2, RunningDot::kDot / 2)));
            const QColor color =
                selected ? text : (status->running ? Palette::green() : Palette::secondaryText());
            paintText(*painter, cell.adjusted(RunningDot::kSide + 5, 0, 0, 0),
                      SpaceTableModel::statusText(*status), color);
            break;
        }
        case SpaceTableModel::ShortcutColumn: {
            const auto caps = status->keycaps();
            if (caps.empty()) {
                paintText(*painter, cell, QStringLiteral("—"), secondary);
                break;
            }
            QStringList keys;
            for (const std::string& cap : caps)
                keys << QString::fromStdString(cap);
            m_keycaps.setKeys(keys);
            m_keycaps.resize(m_keycaps.sizeHint());
            const QPoint at(cell.left(), cell.center().y() - m_keycaps.height() / 2);
            painter->restore();
            painter->save();
            m_keycaps.render(painter, painter->deviceTransform().map(at), {}, QWidget::DrawChildren);
            break;
        }
        case SpaceTableModel::DataColumn:
        case SpaceTableModel::LastOpenedColumn:
            paintText(*painter, cell, SpaceTableModel::cellText(*space, *status, index.column()), secondary);
            break;
        case SpaceTableModel::PlayStopColumn: {
            const PlayStopButton::Look look =
                PlayStopButton::look(status->running, SpaceTableModel::isBusy(*status), false,
                                     QString::fromStdString(space->colorHex), kPlayStopPoints);
            paintPlayStop(*painter, m_table.playStopRect(index.row()), look);
            break;
        }
        default:
            break;
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kTableRowHeight};
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (index.column() == SpaceTableModel::PlayStopColumn &&
            event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                m_table.playStopRect(index.row()).contains(mouse->position().toPoint())) {
                m_table.playOrStop(index.row());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    // A text too long for its cell's line takes a second one, as the Space's name and
    // app do, where its words fit in two; only what does not is cut.
    static void paintText(QPainter& painter, const QRect& rect, const QString& text, const QColor& color)
    {
        const QFont font = Drawing::systemFont(12, QFont::Normal);
        const QFontMetrics metrics(font);
        painter.setFont(font);
        painter.setPen(color);
        constexpr int kAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        if (metrics.horizontalAdvance(text) > rect.width()) {
            const QRect wrapped = metrics.boundingRect(rect, kAlignment | Qt::TextWordWrap, text);
            if (wrapped.width() <= rect.width() && wrapped.height() <= 2 * metrics.lineSpacing()) {
                painter.drawText(rect, kAlignment | Qt::TextWordWrap, text);
                return;
            }
        }
        painter.drawText(rect, kAlignment, metrics.elidedText(text, Qt::ElideRight, rect.width()));
    }

    void paintSpace(QPainter& painter, const QRect& cell, const Space& space, const QColor& text,
                    const QColor& secondary) const
    {
        const QImage icon = IconComposer::preview(space.source.path, IconComposer::style(space), kIconPoints);
        const QRectF iconRect(cell.left(), cell.center().y() - kIconPoints / 2, kIconPoints, kIconPoints);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(iconRect, icon);
        const QFont name = Drawing::systemFont(13, QFont::DemiBold);
        const QFont app = Drawing::systemFont(11, QFont::Normal);
        const QFontMetrics nameMetrics(name);
        const QFontMetrics appMetrics(app);
        const int left = cell.left() + qRound(kIconPoints) + 10;
        const int width = std::max(0, cell.right() - left);
        const int height = nameMetrics.height() + 1 + appMetrics.height();
        const int top = cell.center().y() - height / 2;
        painter.setFont(name);
        painter.setPen(text);
        painter.drawText(QRect(left, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         nameMetrics.elidedText(QString::fromStdString(space.name), Qt::ElideRight, width));
        painter.setFont(app);
        painter.setPen(secondary);
        painter.drawText(
            QRect(left, top + nameMetrics.height() + 1, width, appMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            appMetrics.elidedText(QString::fromStdString(space.source.name), Qt::ElideRight, width));
    }

    static void paintPlayStop(QPainter& painter, const QRect& rect, const PlayStopButton::Look& look)
    {
        const QRectF circle = QRectF(rect);
        painter.setPen(look.border.alpha() > 0 ? QPen(look.border, 1) : Qt::NoPen);
        painter.setBrush(look.fill);
        painter.drawEllipse(circle);
        if (look.symbol) {
            paintSymbol(painter, look.symbol, circle.center() + QPointF(look.symbolShift, 0),
                        look.symbolPoints, look.symbolColor, painter.device()->devicePixelRatioF());
        } else {
            Drawing::paintSpinner(painter, circle.center(),
                                  PlayStopButton::kSpinnerPoints * look.spinnerScale,
                                  Palette::secondaryText(), 0);
        }
    }

    SpaceTableView& m_table;
    mutable Keycaps m_keycaps;
};

} // namespace

SpaceTableView::SpaceTableView(SpaceListProxy& spaces, MainUIState& ui, SpaceActions actions, QWidget* parent)
    : QTableView(parent), m_spaces(spaces), m_ui(ui), m_actions(std::move(actions)),
      m_model(new SpaceTableModel(spaces, this))
{
    setObjectName(QStringLiteral("spaceTable"));
    setAccessibleName(QStringLiteral("Spaces"));
    setModel(m_model);
    setItemDelegate(new SpaceRowDelegate(*this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setSortingEnabled(false);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The window's background shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setHorizontalHeader(new CaptionHeader(this));
    // One stop in the window's Tab order, as list views on the desktop are: the arrow
    // keys move inside.
    setTabKeyNavigation(false);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kTableRowHeight);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(false);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(36);
    for (int column = 0; column < SpaceTableModel::PlayStopColumn; ++column)
        header->setSectionResizeMode(column, QHeaderView::Interactive);
    header->setSectionResizeMode(SpaceTableModel::PlayStopColumn, QHeaderView::Fixed);
    header->setStretchLastSection(false);
    fitColumns();

    connect(this, &QWidget::customContextMenuRequested, this, &SpaceTableView::showMenu);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != SpaceTableModel::PlayStopColumn)
            openRow(index.row());
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &SpaceTableView::takeSelection);
    connect(&m_ui, &MainUIState::selectionChanged, this, &SpaceTableView::applySelection);
    // A new order or filter is a new table: the selection is put back from the state.
    connect(m_model, &QAbstractItemModel::modelReset, this, &SpaceTableView::applySelection);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &SpaceTableView::applySelection);
    applySelection();
}

std::array<int, SpaceTableModel::ColumnCount> SpaceTableView::columnWidths(int available)
{
    std::array<int, SpaceTableModel::ColumnCount> widths{};
    widths[SpaceTableModel::PlayStopColumn] = kPlayStopColumnWidth;
    int least = 0;
    int ideal = 0;
    const ColumnRanges& ranges = columnRanges();
    for (const ColumnRange& range : ranges) {
        least += range.minimum;
        ideal += range.ideal;
    }
    const int room = available - kPlayStopColumnWidth;
    // Between the narrowest and the ideal widths every column gives up the same share
    // of what it could give, so the Space's name narrows no sooner than its status.
    const double share = room >= ideal ? 1.0 : room <= least ? 0.0 : double(room - least) / (ideal - least);
    int used = 0;
    for (int column = 0; column < SpaceTableModel::PlayStopColumn; ++column) {
        const ColumnRange& range = ranges[std::size_t(column)];
        widths[column] = range.minimum + int(share * (range.ideal - range.minimum));
        used += widths[column];
    }
    // What is left over, from rounding or from a wide window, goes to the Space column.
    widths[SpaceTableModel::SpaceColumn] += std::max(0, room - used);
    return widths;
}

void SpaceTableView::fitColumns()
{
    const auto widths = columnWidths(viewport()->width());
    for (int column = 0; column < SpaceTableModel::ColumnCount; ++column)
        horizontalHeader()->resizeSection(column, widths[column]);
}

bool SpaceTableView::viewportEvent(QEvent* event)
{
    // The viewport, not the table, changes width when the vertical scroll bar comes or
    // goes, so its own size is what the columns follow. One hidden when it was resized
    // (a page not showing) hears of its last width only as it shows.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        fitColumns();
    return QTableView::viewportEvent(event);
}

std::optional<Uuid> SpaceTableView::idAt(int row) const
{
    const Space* space = m_model->spaceAt(row);
    return row >= 0 && space ? std::optional<Uuid>(space->id) : std::nullopt;
}

std::vector<Uuid> SpaceTableView::idsForRow(int row) const
{
    return clickedIDs(idAt(row), m_ui.selection());
}

void SpaceTableView::showMenu(const QPoint& viewportPos)
{
    const QModelIndex index = indexAt(viewportPos);
    const std::vector<MenuEntry> entries =
        contextMenuEntries(idsForRow(index.isValid() ? index.row() : -1), m_actions);
    if (entries.empty())
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    populateMenu(*menu, entries);
    menu->popup(viewport()->mapToGlobal(viewportPos));
}

void SpaceTableView::openRow(int row)
{
    AppState& state = m_actions.state();
    for (const Uuid& id : idsForRow(row))
        state.spaceCommands().openSpace(id); // each runs on by itself; none waits for another
}

void SpaceTableView::playOrStop(int row)
{
    const auto id = idAt(row);
    const SpaceStatus* status = m_model->statusAt(row);
    if (!id || !status)
        return;
    if (status->running)
        m_actions.state().spaceCommands().askToQuit(*id);
    else
        m_actions.state().spaceCommands().openSpace(*id);
}

QRect SpaceTableView::playStopRect(int row) const
{
    const QRect cell = visualRect(m_model->index(row, SpaceTableModel::PlayStopColumn));
    const int side = qRound(kPlayStopPoints);
    return {cell.center().x() - side / 2, cell.center().y() - side / 2, side, side};
}

template <class Handle> void SpaceTableView::asUser(Handle&& handle)
{
    const bool outer = m_userActing;
    m_userActing = true;
    handle();
    m_userActing = outer;
}

void SpaceTableView::mousePressEvent(QMouseEvent* event)
{
    asUser([&] { QTableView::mousePressEvent(event); });
}

void SpaceTableView::mouseMoveEvent(QMouseEvent* event)
{
    asUser([&] { QTableView::mouseMoveEvent(event); });
}

void SpaceTableView::mouseReleaseEvent(QMouseEvent* event)
{
    asUser([&] { QTableView::mouseReleaseEvent(event); });
}

void SpaceTableView::keyPressEvent(QKeyEvent* event)
{
    asUser([&] { QTableView::keyPressEvent(event); });
}

std::set<Uuid> SpaceTableView::selectedIDs() const
{
    std::set<Uuid> selected;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (const auto id = idAt(index.row()))
            selected.insert(*id);
    return selected;
}

void SpaceTableView::applySelection()
{
    std::set<Uuid> wanted;
    for (const Uuid& id : m_spaces.ids())
        if (m_ui.selection().count(id) != 0)
            wanted.insert(id);
    // The user's own change coming back: nothing to do, and nothing to disturb.
    if (wanted == selectedIDs())
        return;
    const bool outer = m_userActing;
    m_userActing = false;
    QItemSelection selection;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const auto id = idAt(row);
        if (id && m_ui.selection().count(*id) != 0)
            selection.select(m_model->index(row, 0), m_model->index(row, SpaceTableModel::ColumnCount - 1));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_userActing = outer;
}

void SpaceTableView::takeSelection()
{
    if (m_userActing)
        m_ui.setSelection(selectedIDs());
}

} // namespace ovl
