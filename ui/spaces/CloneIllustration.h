#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QWidget>

#include <array>

namespace ovl {

class AppCatalog;

// One app fanned into three copies named Work, Personal and Client, each with its
// colour's badge and a name chip: the first recommended app of the catalogue, or a
// plain tile while it has none.
class CloneIllustration : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    CloneIllustration(AppCatalog& catalog, qreal iconSize, QWidget* parent = nullptr);

    struct Copy {
        const char* name;
        const char* colorHex;
    };
    static const std::array<Copy, 3>& copies();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppCatalog& m_catalog;
    qreal m_iconSize;
};

} // namespace ovl
