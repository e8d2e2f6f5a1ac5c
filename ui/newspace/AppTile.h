#pragma once

#include "builder/AppInfo.h"
#include "ui/foundation/SchemeAware.h"

#include <QAbstractButton>

namespace ovl {

class SupportPill;

// One app of the picker: its icon, name and support pill on a rounded card that
// lights up under the pointer. An app that cannot be copied is drawn faded, shows
// its reason as tooltip and cannot be clicked.
class AppTile : public SchemeAware<QAbstractButton> {
    Q_OBJECT

public:
    static constexpr qreal kIconPoints = 50;
    static constexpr qreal kCornerRadius = 12;

    explicit AppTile(const AppInfo& app, QWidget* parent = nullptr);

    const AppInfo& app() const { return m_app; }
    bool isHovering() const { return m_hovering; }

    // The icon as the tile draws it: greyed and faded for an app that cannot be copied.
    static QImage shownIcon(const QImage& icon, bool canChoose);
    // The name as the tile draws it in `width`: whole on one line, else broken between
    // words onto two, the second cut with an ellipsis only when the name is longer still.
    static QString shownName(const QString& name, qreal width);
    static QFont nameFont();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF iconRect() const;
    QRectF nameRect() const;
    void setHovering(bool hovering);

    AppInfo m_app;
    SupportPill* m_pill;
    bool m_hovering = false;
};

} // namespace ovl
