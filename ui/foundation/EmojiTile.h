#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QAbstractButton>

namespace ovl {

// One emoji of the badge picker, 30 points square: on a tint of the Space's colour
// with a ring in it when chosen, on the faint fill otherwise.
class EmojiTile : public SchemeAware<QAbstractButton> {
    Q_OBJECT

public:
    static constexpr int kSide = 30;

    explicit EmojiTile(const QString& emoji, QWidget* parent = nullptr);

    QString emoji() const { return m_emoji; }
    void setColorHex(const QString& colorHex);
    void setSelected(bool selected) { setChecked(selected); }
    bool isSelected() const { return isChecked(); }

    static QString accessibilityLabel(const QString& emoji) { return QStringLiteral("Emoji ") + emoji; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The picker, not the click, changes what is selected.
    void nextCheckState() override {}

private:
    QString m_emoji;
    QString m_colorHex;
};

} // namespace ovl
