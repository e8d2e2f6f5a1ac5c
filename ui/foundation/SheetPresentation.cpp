#include "ui/foundation/SheetPresentation.h"

#include "platform/WindowSystem.h"
#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/Palette.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

namespace ovl {

namespace {

QRectF panelRect(const QWidget& dialog)
{
    return QRectF(dialog.rect())
        .adjusted(kSheetShadowMargin, kSheetShadowMargin, -kSheetShadowMargin, -kSheetShadowMargin);
}

// A soft shadow falling a little below the panel, built from rings that grow fainter
// outwards.
void paintShadow(QPainter& painter, const QRectF& panel)
{
    painter.setPen(Qt::NoPen);
    const int alpha = currentColorScheme() == ColorScheme::Dark ? 14 : 7;
    for (int spread = kSheetShadowMargin - 2; spread > 0; spread -= 2) {
        QPainterPath ring;
        ring.addRoundedRect(panel.adjusted(-spread, -spread + 4, spread, spread + 2),
                            kSheetCornerRadius + spread, kSheetCornerRadius + spread);
        painter.fillPath(ring, QColor(0, 0, 0, alpha));
    }
}

void paintPanel(QWidget& dialog)
{
    QPainter painter(&dialog);
    if (!dialog.testAttribute(Qt::WA_TranslucentBackground)) {
        // Nothing shows through the window: the panel is all of it, square, framed.
        painter.fillRect(dialog.rect(), Palette::windowBackground());
        painter.setPen(QPen(Palette::border(), 1));
        painter.drawRect(QRectF(dialog.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect(dialog);
    paintShadow(painter, panel);
    QPainterPath outline;
    outline.addRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), kSheetCornerRadius, kSheetCornerRadius);
    painter.fillPath(outline, Palette::windowBackground());
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(outline);
}

// Keeps a dialog framed, centred over its window and the window dimmed while it
// shows. Lives as long as the dialog.
class SheetFrame : public QObject {
public:
    SheetFrame(QDialog& dialog, QWidget* window) : QObject(&dialog), m_dialog(dialog), m_window(window)
    {
        dialog.installEventFilter(this);
    }

    ~SheetFrame() override { undim(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_dialog)
            return false;
        switch (event->type()) {
        case QEvent::Paint:
            // Under the dialog's own painting and its children.
            paintPanel(m_dialog);
            break;
        case QEvent::Show:
            centre();
            dim();
            break;
        case QEvent::Hide:
            undim();
            break;
        case QEvent::Resize:
            // A sheet that grows or shrinks with its step stays in the middle.
            if (m_dialog.isVisible())
                centre();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void centre()
    {
        QRect area;
        if (m_window)
            area = m_window->geometry();
        else if (const QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        if (area.isValid())
            m_dialog.move(area.center() - m_dialog.rect().center());
    }

    void dim()
    {
        if (m_window && !m_dimmer)
            m_dimmer = new SheetDimmer(*m_window);
    }

    void undim()
    {
        if (m_dimmer)
            m_dimmer->deleteLater();
        // Gone at once for whoever looks next, even before the deletion runs.
        if (m_dimmer)
            m_dimmer->hide();
        m_dimmer.clear();
    }

    QDialog& m_dialog;
    QPointer<QWidget> m_window;
    QPointer<SheetDimmer> m_dimmer;
};

// The panel keeps its content's size: the shadow's margin is added around it.
void growByShadow(QDialog& dialog)
{
    const int extra = 2 * kSheetShadowMargin;
    if (dialog.minimumWidth() == dialog.maximumWidth())
        dialog.setFixedWidth(dialog.minimumWidth() + extra);
    if (dialog.minimumHeight() == dialog.maximumHeight())
        dialog.setFixedHeight(dialog.minimumHeight() + extra);
    dialog.setContentsMargins(kSheetShadowMargin, kSheetShadowMargin, kSheetShadowMargin, kSheetShadowMargin);
}

} // namespace

SheetDimmer::SheetDimmer(QWidget& window) : QWidget(&window)
{
    setObjectName(QStringLiteral("sheetDimmer"));
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window.rect());
    window.installEventFilter(this);
    raise();
    show();
}

void SheetDimmer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, currentColorScheme() == ColorScheme::Dark ? 110 : 70));
}

bool SheetDimmer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // A child added to the window later (a page shown meanwhile) stays under the veil.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded)
        raise();
    return false;
}

void presentAsSheet(QDialog& dialog, QWidget* host)
{
    QWidget* window = host ? host->window() : nullptr;
    dialog.setWindowFlag(Qt::FramelessWindowHint);
    if (window)
        dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoFillBackground(false);
    // The corners outside the rounded panel and the shadow's margin show what lies
    // beneath; the panel itself is painted opaque. Where nothing can show through (an
    // X server without a compositing manager paints it black), the panel fills the
    // window, square, without a shadow.
    if (platform::translucentWindowsShow()) {
        dialog.setAttribute(Qt::WA_TranslucentBackground);
        growByShadow(dialog);
    }
    new SheetFrame(dialog, window);
}

SheetDimmer* sheetDimmer(const QWidget& window)
{
    for (auto* dimmer : window.findChildren<SheetDimmer*>(Qt::FindDirectChildrenOnly))
        if (dimmer->isVisible())
            return dimmer;
    return nullptr;
}

} // namespace ovl
