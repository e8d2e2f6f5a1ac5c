/*
 * Draws the switcher's card and turns key presses, hovering and clicks into changes of the
 * SpaceSwitcherModel that the view and its cells share. Sizes, hints and the meaning of keys are
 * worked out by the free functions of SpaceSwitcherLayout from plain values, and the widgets apply
 * the results. A key press goes from the search field to handleKey, which asks keyOutcome and then
 * calls the model or one of the two callbacks. Changes come back as signals, which update the
 * text, repaint cells or rebuild the grid in syncGrid. The open callback takes no arguments, so
 * the choice has to be in the model before it is called.
 */
#include "ui/switcher/SpaceSwitcherView.h"

#include "ui/foundation/HexColor.h"
#include "ui/foundation/KeyNames.h"
#include "ui/foundation/Palette.h"
#include "ui/models/SpaceListModel.h"
#include "ui/switcher/SpaceSwitcherModel.h"

#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPersistentModelIndex>
#include <QVBoxLayout>

#include <algorithm>

namespace ovl {

namespace SpaceSwitcherLayout {

int cardWidth(int spaceCount)
{
    // Every cell brings a gap with it, so one gap too many is taken off at the end. Two Spaces
    // count as three: 3 * 142 + 36 - 10 = 452. Five or more give 5 * 142 + 36 - 10 = 736.
    return std::clamp(spaceCount, 3, 5) * (kCellWidth + kCellSpacing) + 2 * kPadding - kCellSpacing;
}

int rowLength(int spaceCount)
{
    // At least 1, so that an up or down step is never zero. Unlike the card's width there is no
    // minimum of three: two Spaces make a row of two.
    return spaceCount <= 0 ? 1 : std::min(spaceCount, 5);
}

int gridColumns(int matchCount, int spaceCount)
{
    // Fewer matches than a row give a single line of cells. As soon as there is a second line the
    // columns equal rowLength, so a vertical step lands in the same column. No matches give 0,
    // which a caller must not divide by.
    return std::min(matchCount, rowLength(spaceCount));
}

QString keyHint(int position, const std::optional<KeyCombo>& hotKey)
{
    // A shortcut of the Space's own wins even for the first nine cells, although Control and the
    // digit still jump there.
    if (hotKey)
        return QString::fromStdString(hotKey->text());
    // Positions count from 0 and the hint from 1: position 0 shows digit 1, position 8 shows digit
    // 9, and position 9 has none.
    if (position >= 0 && position < 9)
        return keys::text(keys::kCtrl, std::to_string(position + 1));
    return QStringLiteral(" ");
}

QString emptyText(const QString& query)
{
    return QStringLiteral("No Space matches “%1”").arg(query);
}

// These texts describe what keyOutcome does and are not derived from it, so a change to its keys
// has to be repeated here.
std::vector<FooterHint> footerHints()
{
    const std::string enter = "\u21A9";
    return {{keys::text(0, enter), QStringLiteral("open")},
            {keys::text(keys::kAlt, enter), QStringLiteral("quit")},
            {keys::text(keys::kCtrl, "1\u20139"), QStringLiteral("jump")},
            {keys::text(0, "\u238B"), QStringLiteral("close")}};
}

namespace {

// The digit 1 to 9 a key press gives, from its text or, when Control turned the
// text into something else, from the key itself.
std::optional<int> digitOf(int key, const QString& text)
{
    // The typed character comes first, so a layout that gives digits by other keys still works:
    // the text "3" gives 3 whatever the key code.
    if (text.size() == 1 && text[0] >= u'1' && text[0] <= u'9')
        return text[0].unicode() - u'0';
    // Another printable character means the press was not a digit on this layout, so the key code
    // is not consulted. "0" ends here too.
    if (text.size() == 1 && text[0].isPrint())
        return std::nullopt;
    // Reached with empty text or a control character. Qt numbers the digit keys in sequence, so
    // Key_2 - Key_0 is 2.
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    return std::nullopt;
}

} // namespace

// Named keys are decided first and whatever the modifiers, so Control with an arrow still steps.
// Only then does Control with a digit count, and everything else is left to the text field. The
// result is a plain value: nothing is changed here, and a step is not checked against the ends of
// the list.
KeyOutcome keyOutcome(int key, Qt::KeyboardModifiers modifiers, const QString& text, int rowLength,
                      int matchCount)
{
    using Kind = KeyOutcome::Kind;
    switch (key) {
    case Qt::Key_Left:
        return {Kind::Step, -1};
    case Qt::Key_Right:
    case Qt::Key_Tab:
        return {Kind::Step, 1};
    case Qt::Key_Up:
        return {Kind::Step, -rowLength};
    case Qt::Key_Down:
        return {Kind::Step, rowLength};
    case Qt::Key_Escape:
        return {Kind::Close};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {Kind::Commit, 0, modifiers.testFlag(Qt::AltModifier)};
    default:
        break;
    }
    // Without Control a digit is ordinary query text.
    if (!modifiers.testFlag(Qt::ControlModifier))
        return {Kind::Ignored};
    auto digit = digitOf(key, text);
    if (!digit)
        return {Kind::Ignored};
    // With four matches, Control and 7 has no target. It is swallowed instead of ignored so that
    // the text field does not get it. This check also keeps the position of a Jump within the
    // matches, even when there are none.
    if (*digit > matchCount)
        return {Kind::Swallow};
    // From the digit on the key to a position counted from 0: 3 selects position 2.
    return {Kind::Jump, *digit - 1};
}

} // namespace SpaceSwitcherLayout

namespace {

namespace Layout = SpaceSwitcherLayout;

// The card is always dark, whatever the scheme of Ombrivel's windows.
constexpr ColorScheme kCardScheme = ColorScheme::Dark;

QColor textColor()
{
    return Palette::text(kCardScheme);
}

QColor secondaryText()
{
    return Palette::secondaryText(kCardScheme);
}

QFont systemFont(double pointSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

// A row of key caps, as the search row shows the switcher's own shortcut.
class Keycaps : public QWidget {
public:
    Keycaps(std::vector<std::string> keys, QWidget* parent) : QWidget(parent)
    {
        // The keys and the font must both be in place before sizeHint is called below, since it
        // measures them.
        for (auto& key : keys)
            m_keys << QString::fromStdString(key);
        setFont(systemFont(10.5, QFont::DemiBold));
        setFixedSize(sizeHint());
    }

    QSize sizeHint() const override
    {
        QFontMetrics metrics(font());
        int width = 0;
        for (const QString& key : m_keys)
            width += capWidth(metrics, key) + 3;
        // The gap after the last cap is dropped: two caps 20 wide need 2 * 23 - 3 = 43. Without
        // keys the sum would be -3, hence the lower limit of 0.
        return {std::max(0, width - 3), metrics.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFontMetrics metrics(font());
        int x = 0;
        for (const QString& key : m_keys) {
            // The half pixel offset puts the one pixel outline on pixel centres, which keeps it
            // sharp. Widths and gaps must follow sizeHint, or the last cap would be cut off or
            // leave a margin.
            QRectF cap(x + 0.5, 0.5, capWidth(metrics, key) - 1, height() - 1);
            painter.setPen(QColor(255, 255, 255, 60));
            painter.setBrush(QColor(255, 255, 255, 20));
            painter.drawRoundedRect(cap, 4, 4);
            painter.setPen(secondaryText());
            painter.drawText(cap, Qt::AlignCenter, key);
            x += capWidth(metrics, key) + 3;
        }
    }

private:
    static int capWidth(const QFontMetrics& metrics, const QString& key)
    {
        // The minimum equals the widget's height, so a single narrow character gets a square cap.
        // Longer names get 4 pixels on each side.
        return std::max(metrics.height() + 4, metrics.horizontalAdvance(key) + 8);
    }

    QStringList m_keys;
};

class Magnifier : public QWidget {
public:
    explicit Magnifier(QWidget* parent) : QWidget(parent) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(secondaryText(), 1.6));
        painter.drawEllipse(QRectF(1, 1, 8.5, 8.5));
        // The handle begins within the ring's stroke: the circle has its centre at 5.25 and radius
        // 4.25, so its diagonal point is at about 8.26 and the 1.6 wide pen reaches about 8.82.
        // Starting at 8.6 leaves no gap.
        painter.drawLine(QPointF(8.6, 8.6), QPointF(13, 13));
    }
};

class SearchRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The search field has a transparent base, so this faint fill is what shows behind its
        // text.
        painter.setBrush(QColor(255, 255, 255, qRound(255 * 0.05)));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// One match of the grid: the Space at a row of the model's matches, drawn as the
// Space list has it at each paint.
class Cell : public QWidget {
public:
    static constexpr int kIconSize = 64;

    Cell(const QModelIndex& match, SpaceSwitcherModel& model, std::function<void()> open, QWidget* parent)
        : QWidget(parent), m_match(match), m_model(model), m_open(std::move(open))
    {
        // The sum mirrors the vertical steps of paintEvent: top margin, icon, 5 + 6 down to the
        // first text, three lines with 5 between them, bottom margin. Change both together. The
        // fonts are default member initialisers and so exist by now.
        setFixedSize(Layout::kCellWidth, 12 + kIconSize + 5 + 6 + lineHeight(m_appFont) + 5 +
                                             lineHeight(m_nameFont) + 5 + lineHeight(m_hintFont) + 12);
        setMouseTracking(true);
        refresh();
    }

    const QPersistentModelIndex& match() const { return m_match; }
    // Follows the row as matches are inserted, removed or moved, so it is not stored. It is -1
    // once the match itself is gone.
    int position() const { return m_match.row(); }
    bool isSelected() const { return m_model.selected() == position(); }

    // Takes in a change of the Space or of its place among the matches.
    void refresh()
    {
        // The hint is part of the name, so a mere change of place needs a refresh: a cell going
        // from position 3 to 0 changes from digit 4 to digit 1. Trimming removes the blank hint of
        // a cell without a shortcut or digit.
        if (const Space* space = SpaceListModel::spaceAt(m_match))
            setAccessibleName(QString::fromStdString(space->source.name + " " + space->name) + " " +
                              hint().trimmed());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Space* space = SpaceListModel::spaceAt(m_match);
        if (!space)
            return;
        const QString colorHex = QString::fromStdString(space->colorHex);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 2 pixel outline is centred on this rectangle, so an inset of 1 makes its outer edge
        // meet the widget's edge without being clipped.
        const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isSelected()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, qRound(255 * 0.08)));
            painter.drawRoundedRect(bounds, 16, 16);
            QColor outline = colorFromHex(colorHex);
            outline.setAlphaF(0.6f);
            painter.setPen(QPen(outline, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(bounds, 15, 15);
        }
        const QRectF iconRect((width() - kIconSize) / 2.0, 12, kIconSize, kIconSize);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(iconRect, m_match.data(SpaceListModel::IconRole).value<QImage>());
        if (m_match.data(SpaceListModel::RunningRole).toBool()) {
            QColor mark = textColor();
            mark.setAlphaF(0.7f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(mark);
            // The dot starts 3 below the icon and is 5 high, so it takes y 79 to 84. The icon ends
            // at 76 and the first text starts at 87, so the dot fits between them and needs no
            // extra height.
            painter.drawEllipse(QRectF(iconRect.center().x() - 2.5, iconRect.bottom() - 5 + 8, 5, 5));
        }
        qreal y = iconRect.bottom() + 5 + 6;
        // Each drawLine returns the bottom of its line, from which the next one is placed 5 lower.
        y = drawLine(painter, y, m_appFont, textColor(), QString::fromStdString(space->source.name));
        y = drawLine(painter, y + 5, m_nameFont, inkColorFromHex(colorHex, kCardScheme),
                     QString::fromStdString(space->name));
        drawLine(painter, y + 5, m_hintFont, secondaryText(), hint());
    }

    // Hovering moves the same selection as the arrow keys, so there is only one highlighted cell
    // to open.
    void enterEvent(QEnterEvent*) override { m_model.setSelected(position()); }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Selecting comes first because m_open is not told which cell was clicked. Calling it last
        // matters too: it may lead to this cell being dropped from the grid.
        m_model.setSelected(position());
        m_open();
    }

private:
    static int lineHeight(const QFont& font) { return QFontMetrics(font).height(); }

    QString hint() const
    {
        const SpaceStatus* status = SpaceListModel::statusAt(m_match);
        // A Space without a status is treated as one without a shortcut and gets the numbered
        // hint.
        return Layout::keyHint(position(), status ? status->hotKey : std::nullopt);
    }

    qreal drawLine(QPainter& painter, qreal y, const QFont& font, const QColor& color, const QString& text)
    {
        painter.setFont(font);
        painter.setPen(color);
        const QFontMetrics metrics(font);
        // With 8 pixels free on each side, a 132 wide cell leaves 116 for text. Longer names are
        // cut with an ellipsis.
        const QRectF line(8, y, width() - 16, metrics.height());
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(text, Qt::ElideRight, qRound(line.width())));
        return y + metrics.height();
    }

    // Persistent, because the cell outlives changes of the match list: Qt moves the index along
    // with its row and makes it invalid when the row goes. syncGrid recognises a cell to keep by
    // it.
    QPersistentModelIndex m_match;
    // Held by reference, so the model must outlive the cells.
    SpaceSwitcherModel& m_model;
    std::function<void()> m_open;
    QFont m_appFont = systemFont(12.5, QFont::Bold);
    QFont m_nameFont = systemFont(11, QFont::DemiBold);
    QFont m_hintFont = [] {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(10.5);
        return font;
    }();
};

// A cell is one element for assistive technology, its texts combined, marked
// selected while it is.
class CellAccessibility : public QAccessibleWidget {
public:
    explicit CellAccessibility(Cell* cell) : QAccessibleWidget(cell, QAccessible::ListItem), m_cell(cell) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = m_cell->isSelected();
        return state;
    }
    // The texts are painted and not child widgets. The name set in refresh carries them instead.
    int childCount() const override { return 0; }

private:
    Cell* m_cell;
};

// Qt asks an installed factory about objects of all kinds, so anything but a Cell gets null and Qt
// looks further. Cell has no Q_OBJECT and therefore no class name of its own to compare, hence the
// dynamic_cast.
QAccessibleInterface* cellAccessibility(const QString&, QObject* object)
{
    if (auto* cell = dynamic_cast<Cell*>(object))
        return new CellAccessibility(cell);
    return nullptr;
}

QWidget* footer(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // This stretch and the one after the loop share the free width and so centre the hints.
    layout->addStretch();
    for (const auto& hint : Layout::footerHints()) {
        auto* key = new QLabel(hint.key, row);
        key->setFont(systemFont(10.5, QFont::DemiBold));
        auto* label = new QLabel(hint.label, row);
        label->setFont(systemFont(10.5));
        // A QLabel draws its text in the WindowText colour. It is set by hand because the
        // application's palette may be a light one, while the card stays dark.
        for (QLabel* text : {key, label}) {
            QPalette palette = text->palette();
            palette.setColor(QPalette::WindowText, secondaryText());
            text->setPalette(palette);
        }
        auto* pair = new QHBoxLayout;
        pair->setSpacing(4);
        pair->addWidget(key);
        pair->addWidget(label);
        layout->addLayout(pair);
    }
    layout->addStretch();
    return row;
}

} // namespace

SpaceSwitcherSearchField::SpaceSwitcherSearchField(KeyHandler handler, QWidget* parent)
    : QLineEdit(parent), m_handler(std::move(handler))
{
}

bool SpaceSwitcherSearchField::event(QEvent* event)
{
    // Tab would move the focus before the key reached keyPressEvent.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        // keyOutcome makes Tab a step, so with the view's handler the press ends here and is not
        // handled a second time in keyPressEvent.
        if (m_handler(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QLineEdit::event(event);
}

void SpaceSwitcherSearchField::keyPressEvent(QKeyEvent* event)
{
    // Only keys the handler declines edit the text. The handler must be callable: an empty
    // std::function would throw here.
    if (!m_handler(event))
        QLineEdit::keyPressEvent(event);
}

SpaceSwitcherView::SpaceSwitcherView(SpaceSwitcherModel& model, std::optional<KeyCombo> switcherShortcut,
                                     std::function<void()> open, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_model(model), m_open(std::move(open)), m_close(std::move(close))
{
    // The static initialiser runs once per process, so further views do not install the factory
    // again.
    static const bool accessibilityInstalled = (QAccessible::installFactory(cellAccessibility), true);
    Q_UNUSED(accessibilityInstalled);
    // Taken from the Spaces offered and not from the matches, so the card keeps its width while
    // the user types.
    setFixedWidth(Layout::cardWidth(m_model.offeredCount()));
    // The corners outside the rounded card stay see-through. Without this they would be filled
    // with a background.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(Layout::kPadding, Layout::kPadding, Layout::kPadding, Layout::kPadding);
    stack->setSpacing(14);
    stack->setAlignment(Qt::AlignTop);

    auto* searchRow = new SearchRow(this);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(14, 9, 14, 9);
    searchLayout->setSpacing(8);
    searchLayout->addWidget(new Magnifier(searchRow));
    m_search = new SpaceSwitcherSearchField([this](QKeyEvent* event) { return handleKey(event); }, searchRow);
    m_search->setPlaceholderText(QStringLiteral("Type to find a Space"));
    m_search->setAccessibleName(QStringLiteral("Find a Space"));
    m_search->setFont(systemFont(14));
    m_search->setFrame(false);
    QPalette palette = m_search->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, textColor());
    palette.setColor(QPalette::PlaceholderText, secondaryText());
    palette.setColor(QPalette::Highlight, Palette::accent(kCardScheme));
    m_search->setPalette(palette);
    // Shows a query the model already has. textEdited is sent for user edits only, so neither this
    // call nor the one in the queryChanged handler goes back to the model.
    m_search->setText(m_model.query());
    searchLayout->addWidget(m_search, 1);
    if (switcherShortcut)
        searchLayout->addWidget(new Keycaps(switcherShortcut->keycaps(), searchRow));
    stack->addWidget(searchRow);

    m_grid = new QWidget(this);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(Layout::kCellSpacing);
    stack->addWidget(m_grid, 0, Qt::AlignHCenter);

    m_empty = new QLabel(this);
    m_empty->setFont(systemFont(13));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFixedHeight(140);
    m_empty->setWordWrap(true);
    QPalette emptyPalette = m_empty->palette();
    emptyPalette.setColor(QPalette::WindowText, secondaryText());
    m_empty->setPalette(emptyPalette);
    stack->addWidget(m_empty);

    stack->addWidget(footer(this));

    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setQuery(text); });
    connect(&m_model, &SpaceSwitcherModel::queryChanged, this, [this] {
        // setText moves the cursor to the end. The comparison spares someone typing in the middle
        // of the query from that, since their text already equals the model's.
        if (m_search->text() != m_model.query())
            m_search->setText(m_model.query());
        m_empty->setText(Layout::emptyText(m_model.query()));
    });
    connect(&m_model, &SpaceSwitcherModel::selectedChanged, this, &SpaceSwitcherView::updateCells);
    const SpaceListProxy& matches = m_model.matches();
    // Any change to which matches there are, or to their order, goes through the one syncGrid,
    // which compares the whole list instead of applying single inserts and removals.
    connect(&matches, &QAbstractItemModel::rowsInserted, this, &SpaceSwitcherView::syncGrid);
    connect(&matches, &QAbstractItemModel::rowsRemoved, this, &SpaceSwitcherView::syncGrid);
    connect(&matches, &QAbstractItemModel::rowsMoved, this, &SpaceSwitcherView::syncGrid);
    connect(&matches, &QAbstractItemModel::layoutChanged, this, &SpaceSwitcherView::syncGrid);
    connect(&matches, &QAbstractItemModel::modelReset, this, &SpaceSwitcherView::syncGrid);
    connect(&matches, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                for (QWidget* cell : m_cells) {
                    const int position = static_cast<Cell*>(cell)->position();
                    // Both ends of the range are included. A cell whose match is gone has position
                    // -1 and is passed over.
                    if (position >= topLeft.row() && position <= bottomRight.row())
                        static_cast<Cell*>(cell)->refresh();
                }
            });
    m_empty->setText(Layout::emptyText(m_model.query()));
    // The signals report later changes only, so the first grid is built by hand. This must follow
    // the creation of m_grid, m_gridLayout and m_empty, which syncGrid uses.
    syncGrid();
}

// Builds the new list in match order and takes reusable cells out of the old one, so what remains
// there is no longer matched. Going from A, B, C to A, C, D keeps A and C, creates D and retires
// B. After a model reset the persistent indexes are invalid, so all cells are made anew.
void SpaceSwitcherView::syncGrid()
{
    const SpaceListProxy& matches = m_model.matches();
    std::vector<QWidget*> cells;
    for (int row = 0; row < matches.rowCount(); ++row) {
        const QModelIndex match = matches.index(row, 0);
        const auto kept = std::find_if(m_cells.begin(), m_cells.end(), [&](QWidget* cell) {
            // Entries already taken over are null, hence the check before the cast.
            return cell && static_cast<Cell*>(cell)->match() == match;
        });
        if (kept != m_cells.end()) {
            cells.push_back(*kept);
            *kept = nullptr;
        } else {
            cells.push_back(new Cell(
                match, m_model, [this] { m_open(); }, m_grid));
        }
    }
    // A cell may be the one whose click led here: it goes once its event is over.
    for (QWidget* gone : m_cells) {
        if (!gone)
            continue;
        m_gridLayout->removeWidget(gone);
        // Deletion waits for the event loop, so the cell is hidden at once to keep it from showing
        // beside its successors.
        gone->setVisible(false);
        gone->deleteLater();
    }
    m_cells = std::move(cells);
    const int count = static_cast<int>(m_cells.size());
    // gridColumns gives 0 without matches, and the limit keeps the divisor below valid.
    const int columns = std::max(1, Layout::gridColumns(count, m_model.offeredCount()));
    for (int position = 0; position < count; ++position) {
        QWidget* cell = m_cells[static_cast<std::size_t>(position)];
        m_gridLayout->removeWidget(cell);
        // Fills line by line: with seven matches and five columns, position 6 goes to row 1,
        // column 1. A kept cell has just left its former place, and for a new one that removal
        // does nothing.
        m_gridLayout->addWidget(cell, position / columns, position % columns);
        // Kept cells are refreshed as well, since their number may have changed with their
        // position.
        static_cast<Cell*>(cell)->refresh();
        // A child added to a parent that is already on screen stays hidden until it is shown
        // explicitly.
        cell->setVisible(true);
    }
    m_grid->setVisible(count > 0);
    m_empty->setVisible(count == 0);
}

void SpaceSwitcherView::updateCells()
{
    // A new selection changes two cells, the old one and the new one, and the old one is not known
    // here, so all are repainted. Names and hints do not depend on the selection, so a full
    // refresh is not needed.
    for (QWidget* cell : m_cells)
        cell->update();
}

// Returns false only for Ignored, which lets the search field edit its text. Every other outcome
// uses up the key, even when nothing is done.
bool SpaceSwitcherView::handleKey(QKeyEvent* event)
{
    using Kind = Layout::KeyOutcome::Kind;
    const auto outcome = Layout::keyOutcome(event->key(), event->modifiers(), event->text(),
                                            Layout::rowLength(m_model.offeredCount()), m_model.matchCount());
    switch (outcome.kind) {
    case Kind::Ignored:
        return false;
    case Kind::Step:
        m_model.moveSelection(outcome.value);
        break;
    case Kind::Close:
        m_close();
        break;
    case Kind::Commit:
        // A held key acts once: its repeats still count as handled but do not open or quit again.
        // Steps have no such check, so holding an arrow keeps moving.
        if (event->isAutoRepeat())
            break;
        // Written for a plain Enter as well, which clears a quit mode set earlier. It has to come
        // before m_open, which is not given the mode.
        m_model.setQuitInstead(outcome.quit);
        m_open();
        break;
    case Kind::Jump:
        if (event->isAutoRepeat())
            break;
        m_model.setSelected(outcome.value);
        m_open();
        break;
    case Kind::Swallow:
        break;
    }
    return true;
}

void SpaceSwitcherView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 24, 24);
    painter.fillPath(card, QColor(28, 24, 26, 235));
    QPainterPath outline;
    // Inset by half the pen's width so that the one pixel line stays inside the widget. The radius
    // shrinks by the same 0.5 to keep both curves concentric.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 23.5, 23.5);
    painter.setPen(QPen(QColor(255, 255, 255, qRound(255 * 0.35)), 1));
    painter.drawPath(outline);
}

void SpaceSwitcherView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done at every showing and not just once, so typing goes to the search field each time the
    // card appears.
    m_search->setFocus(Qt::OtherFocusReason);
}

} // namespace ovl
