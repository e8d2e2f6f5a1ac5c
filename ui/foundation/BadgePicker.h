#pragma once

#include "model/SpaceBadge.h"

#include <QStringList>
#include <QWidget>

class QButtonGroup;

namespace ovl {

class EmojiGrid;

// The picker of a Space's badge: "Letter", "Emoji" or "None", and while the badge is
// an emoji, a grid of emoji to choose from. The caller owns the badge: it sets it,
// and every choice is reported through badgeChanged (and shown at once).
class BadgePicker : public QWidget {
    Q_OBJECT

public:
    explicit BadgePicker(QWidget* parent = nullptr);

    void setBadge(const SpaceBadge& badge);
    SpaceBadge badge() const { return m_badge; }
    // The Space's name; the picker does not draw it.
    void setName(const QString& name) { m_name = name; }
    QString name() const { return m_name; }
    void setColorHex(const QString& colorHex);

    // The emoji offered, in order.
    static const QStringList& emoji();
    static QString kindTitle(SpaceBadge::Kind kind);
    // The segment a badge selects.
    static SpaceBadge::Kind selectedKind(const SpaceBadge& badge) { return badge.kind; }
    // The badge after choosing a segment: an emoji badge stays as it is, another
    // becomes the first emoji.
    static SpaceBadge badgeAfterChoosing(SpaceBadge::Kind kind, const SpaceBadge& current);
    // Whether a tile shows as chosen: the badge is exactly that emoji.
    static bool isTileSelected(const SpaceBadge& badge, const QString& emoji);

    QButtonGroup* segments() const { return m_segments; }
    EmojiGrid* grid() const { return m_grid; }

signals:
    void badgeChanged(const SpaceBadge& badge);

private:
    void choose(const SpaceBadge& badge);
    void refresh();

    SpaceBadge m_badge;
    QString m_name;
    QString m_colorHex;
    QButtonGroup* m_segments;
    EmojiGrid* m_grid;
};

} // namespace ovl
