#pragma once

#include "builder/AppInfo.h"
#include "builder/IconStyle.h"
#include "ui/foundation/SchemeAware.h"

#include <QWidget>

class QLabel;

namespace ovl {

class DockShelf;
class ElidedLabel;
class SpaceIconPreview;

// How the copy will look before it exists: the original app and the copy side by
// side in a mock Dock under the copy's name, and a mock alert naming the Space.
// Holds nothing of its own and starts no work; the caller sets what to show again
// whenever the name, colour, badge or ring changes.
class DockPreview : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    static constexpr int kWidth = 250;

    explicit DockPreview(QWidget* parent = nullptr);

    // `name` as it reads in captions (the caller's placeholder when nothing is typed).
    void setPreview(const AppInfo& app, const IconStyle& style, const QString& name, const QString& colorHex);

    // "<app> · <name>" above the Dock.
    QString nameLabelText() const;
    // "· <name>" in the alert, in the Space's ink colour.
    QString alertSpaceText() const;
    QColor alertSpaceColor() const;

private:
    void applyColors() override;

    QString m_colorHex;
    QLabel* m_nameTag;
    DockShelf* m_shelf;
    QLabel* m_caption;
    SpaceIconPreview* m_alertIcon;
    ElidedLabel* m_alertApp;
    QLabel* m_alertSpace;
    QLabel* m_alertTime;
    QLabel* m_alertText;
};

// The mock Dock: the original's icon at 56 points and the copy's at 64, raised a
// little, each over a dot, on a frosted shelf.
class DockShelf : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    explicit DockShelf(QWidget* parent = nullptr);

    void setIcons(const QString& appPath, const IconStyle& style);
    const IconStyle& iconStyle() const { return m_style; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_appPath;
    IconStyle m_style;
};

} // namespace ovl
