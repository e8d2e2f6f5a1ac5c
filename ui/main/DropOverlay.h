#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QWidget>

namespace ovl {

// What the window shows while a file is dragged over it: a dashed, tinted card that
// invites the drop. It takes no clicks and no drops; they reach the window beneath.
class DropOverlay : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    static constexpr int kInset = 14;

    explicit DropOverlay(QWidget* parent = nullptr);

    static QString title() { return QStringLiteral("Drop to make a Space"); }
    static QString detail()
    {
        return QStringLiteral("Apps become a new copy. Backups come back as they were.");
    }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ovl
