#pragma once

#include "builder/IconStyle.h"
#include "ui/foundation/SquareImageView.h"

namespace ovl {

// The Dock icon a Space of the app at `sourcePath` would get in `style`, before the
// Space exists.
class SpaceIconPreview : public SquareImageView {
    Q_OBJECT

public:
    explicit SpaceIconPreview(qreal size = 32, QWidget* parent = nullptr);

    void setSourcePath(const QString& path);
    // Named apart from QWidget::setStyle, which sets the widget's toolkit style.
    void setIconStyle(const IconStyle& style);
    QString sourcePath() const { return m_sourcePath; }
    IconStyle iconStyle() const { return m_style; }

    QImage image(qreal devicePixelRatio) const override;

private:
    QString m_sourcePath;
    IconStyle m_style;
};

} // namespace ovl
