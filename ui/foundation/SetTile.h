#pragma once

#include <QWidget>

namespace ovl {

// A Set's emoji on a rounded tile in the Set's colour, lighter at the top. Kept out
// of accessibility: the Set's name always stands beside it.
class SetTile : public QWidget {
    Q_OBJECT

public:
    SetTile(const QString& emoji, const QString& colorHex, qreal size, QWidget* parent = nullptr);

    void setEmoji(const QString& emoji);
    void setColorHex(const QString& colorHex);
    QString emoji() const { return m_emoji; }
    QString colorHex() const { return m_colorHex; }
    // Turns the tile about its centre, as the Sets page fans three of them; the view
    // grows to hold the turned corners.
    void setRotation(qreal degrees);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_emoji;
    QString m_colorHex;
    qreal m_size;
    qreal m_rotation = 0;
    // Around the tile, for a turned one's corners.
    qreal m_margin = 0;
};

} // namespace ovl
