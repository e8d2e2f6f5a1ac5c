#include "ui/sidebar/SetRow.h"

#include "ui/sidebar/SidebarIcons.h"
#include "ui/sidebar/SidebarLists.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>

namespace ovl {

namespace {

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// Only plain text is a Set's or a Space's drag; files are for the window's drop.
bool carriesText(const QMimeData* data)
{
    return data && data->hasText() && !data->hasUrls();
}

} // namespace

SetRow::SetRow(const SpaceSet& set, Drop drop, QWidget* parent)
    : SidebarRow(fromStd(set.name), new SetTileIcon(fromStd(set.emoji), fromStd(set.colorHex), kIconSize),
                 parent),
      m_set(set), m_drop(std::move(drop))
{
    setAcceptDrops(true);
}

void SetRow::setSet(const SpaceSet& set)
{
    if (set == m_set)
        return;
    m_set = set;
    setTitle(fromStd(set.name));
    static_cast<SetTileIcon*>(icon())->setLook(fromStd(set.emoji), fromStd(set.colorHex));
}

QString SetRow::dragText() const
{
    return setDragText(m_set.id);
}

void SetRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->position().toPoint();
    SidebarRow::mousePressEvent(event);
}

void SetRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
        SidebarRow::mouseMoveEvent(event);
        return;
    }
    // A drag is no click.
    setDown(false);
    auto* mime = new QMimeData;
    mime->setText(dragText());
    SetTileIcon tile(fromStd(m_set.emoji), fromStd(m_set.colorHex), 30);
    tile.setAttribute(Qt::WA_DontShowOnScreen);
    QPixmap image(tile.size() * devicePixelRatioF());
    image.setDevicePixelRatio(devicePixelRatioF());
    image.fill(Qt::transparent);
    tile.render(&image, {}, {}, QWidget::DrawChildren);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(image);
    drag->setHotSpot({15, 15});
    s_dragging = true;
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    s_dragging = false;
    emit dragEnded();
}

void SetRow::dragEnterEvent(QDragEnterEvent* event)
{
    // No highlight while a drag hovers: the row only answers whether it could take it.
    if (carriesText(event->mimeData())) {
        m_draggedText = event->mimeData()->text();
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void SetRow::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_draggedText.clear();
    SidebarRow::dragLeaveEvent(event);
}

void SetRow::dragMoveEvent(QDragMoveEvent* event)
{
    if (carriesText(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SetRow::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (!mime || !mime->hasText() || mime->hasUrls() || !m_drop) {
        event->ignore();
        return;
    }
    // The Set is copied: the drop may rebuild the sidebar, this row with it.
    const Drop drop = m_drop;
    // Some programs hand their data over once, when the drag enters.
    const QString text = mime->text().isEmpty() ? m_draggedText : mime->text();
    m_draggedText.clear();
    const QStringList texts{text};
    if (drop(texts))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace ovl
