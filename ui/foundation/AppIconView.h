#pragma once

#include "ui/foundation/SquareImageView.h"

namespace ovl {

// The icon of an app bundle as the file manager shows it, `size` points square.
class AppIconView : public SquareImageView {
    Q_OBJECT

public:
    explicit AppIconView(const QString& path = {}, qreal size = 32, QWidget* parent = nullptr);

    void setPath(const QString& path);
    QString path() const { return m_path; }

    QImage image(qreal devicePixelRatio) const override;

private:
    QString m_path;
};

} // namespace ovl
