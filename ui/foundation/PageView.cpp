#include "ui/foundation/PageView.h"

#include "ui/foundation/PageHeader.h"
#include "ui/foundation/Palette.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace ovl {

namespace {

// Holds the column at its width, in the middle of whatever width the scroll area
// gives, and asks for the height the column needs at that width.
class CentredColumn : public QWidget {
public:
    CentredColumn(QWidget* column, QWidget* parent) : QWidget(parent), m_column(column)
    {
        m_column->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        m_column->installEventFilter(this);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return columnHeight(PageView::columnSpan(width).width); }
    QSize sizeHint() const override
    {
        return {PageView::kMaxColumnWidth, heightForWidth(PageView::kMaxColumnWidth)};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The page's content changed what it needs: the scroll area asks again.
        if (watched == m_column && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    int columnHeight(int width) const
    {
        const int height = m_column->heightForWidth(width);
        return height >= 0 ? height : m_column->sizeHint().height();
    }

    void place()
    {
        const PageView::Span span = PageView::columnSpan(width());
        m_column->setGeometry(span.x, 0, span.width, std::max(height(), columnHeight(span.width)));
    }

    QWidget* m_column;
};

} // namespace

PageView::Span PageView::columnSpan(int width)
{
    const int column = std::clamp(width, 0, kMaxColumnWidth);
    return {(std::max(width, 0) - column) / 2, column};
}

PageView::PageView(AppPage page, PageContentFactory makeContent, QWidget* parent)
    : SchemeColored<QScrollArea>(parent), m_page(page), m_makeContent(std::move(makeContent)),
      m_column(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);

    // The header keeps room around its tile for the tile's shadow; the column's
    // padding gives that room back, so the tile and the content line up.
    auto* layout = new QVBoxLayout(m_column);
    const int room = PageHeader::kShadowRoom;
    layout->setContentsMargins(kColumnPadding.left() - room, kColumnPadding.top() - room,
                               kColumnPadding.right() - room, kColumnPadding.bottom());
    layout->setSpacing(kSpacing);
    setWidget(new CentredColumn(m_column, this));
    applyColors();
    showPage();
}

PageView::~PageView() = default;

void PageView::setPage(AppPage page)
{
    if (page == m_page)
        return;
    m_page = page;
    showPage();
}

void PageView::showPage()
{
    // What the previous page held goes with it; the new one starts from nothing. It
    // goes later, as the change may come from inside it.
    for (QWidget* old : {static_cast<QWidget*>(m_header), m_contentHolder}) {
        if (!old)
            continue;
        old->hide();
        old->deleteLater();
    }
    auto* layout = static_cast<QVBoxLayout*>(m_column->layout());
    while (layout->count() > 0)
        delete layout->takeAt(0);

    m_header = new PageHeader(m_page, std::nullopt, m_column);
    layout->addWidget(m_header);
    m_content = m_makeContent ? m_makeContent(m_page) : nullptr;
    if (!m_content)
        m_content = new QWidget;
    // The content lines up with the header's tile, inside the room the header keeps
    // for the tile's shadow.
    m_contentHolder = new QWidget(m_column);
    auto* inset = new QVBoxLayout(m_contentHolder);
    const int room = PageHeader::kShadowRoom;
    inset->setContentsMargins(room, 0, room, 0);
    inset->addWidget(m_content);
    layout->addWidget(m_contentHolder);
    // The page keeps to the top. A stretch does that, not an alignment of the layout:
    // an aligned layout is never taller than its size hint, which is measured at the
    // widest column, so text that wraps more at a narrower width would be cut short.
    layout->addStretch(1);
}

void PageView::applyColors()
{
    // Behind the column, also where the scroll area shows nothing.
    for (QWidget* surface : {static_cast<QWidget*>(this), viewport()}) {
        QPalette colors = surface->palette();
        colors.setColor(QPalette::Window, Palette::windowBackground());
        colors.setColor(QPalette::Base, Palette::windowBackground());
        surface->setPalette(colors);
        surface->setAutoFillBackground(true);
    }
}

} // namespace ovl
