#pragma once

#include <QList>
#include <QWidget>

namespace ovl {

class EmojiTile;

// The tiles of the badge picker in rows: as many 30-point columns, 6 apart, as the
// width holds, filled from the leading edge.
class EmojiGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 6;

    explicit EmojiGrid(const QStringList& emoji, QWidget* parent = nullptr);

    const QList<EmojiTile*>& tiles() const { return m_tiles; }

    static int columns(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void emojiClicked(const QString& emoji);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTiles();

    QList<EmojiTile*> m_tiles;
};

} // namespace ovl
