#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QAbstractButton>
#include <QTimer>
#include <QVariantAnimation>

namespace ovl {

// The round button that opens a stopped Space or quits a running one: the Space's
// colour with a white play symbol, or grey with a dark stop symbol; a spinner and no
// clicks while busy. What a click does is the caller's (connect to clicked()).
class PlayStopButton : public SchemeAware<QAbstractButton> {
    Q_OBJECT

public:
    // What the button is drawn with in one state; lengths in points.
    struct Look {
        QColor fill;
        QColor border;      // transparent when none
        const char* symbol; // nullptr while the spinner shows
        QColor symbolColor;
        qreal symbolPoints;
        qreal symbolShift;  // rightwards
        qreal spinnerScale; // of the small spinner, 16 points across
        qreal scale;
        qreal shadowBlur;
        QColor shadow; // transparent when none
        QString help;
    };

    static constexpr qreal kSpinnerPoints = 16;

    explicit PlayStopButton(qreal size, QWidget* parent = nullptr);

    void setRunning(bool running);
    void setBusy(bool busy);
    void setColorHex(const QString& colorHex);
    bool isRunning() const { return m_running; }
    bool isBusy() const { return m_busy; }
    bool isHovering() const { return m_hovering; }
    QString colorHex() const { return m_colorHex; }
    qreal diameter() const { return m_size; }

    static Look look(bool running, bool busy, bool hovering, const QString& colorHex, qreal size,
                     ColorScheme scheme = currentColorScheme());
    static QString helpText(bool running)
    {
        return running ? QStringLiteral("Quit") : QStringLiteral("Open");
    }
    // The room kept around the circle for its hover growth and its shadow.
    static int margin(qreal size);

    // The circle itself, in the widget's coordinates.
    QRectF circleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovering(bool hovering);
    void refresh();

    qreal m_size;
    bool m_running = false;
    bool m_busy = false;
    bool m_hovering = false;
    QString m_colorHex;
    QVariantAnimation m_hoverScale;
    QTimer m_spinner;
    int m_spinnerStep = 0;
};

} // namespace ovl
