#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QWidget>

namespace ovl {

// A Set's emoji on a tile of its colour, as the sidebar shows it and drags it.
class SetTileIcon : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    SetTileIcon(const QString& emoji, const QString& colorHex, qreal size, QWidget* parent = nullptr);

    QString emoji() const { return m_emoji; }
    QString colorHex() const { return m_colorHex; }
    void setLook(const QString& emoji, const QString& colorHex);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_emoji;
    QString m_colorHex;
    qreal m_size;
};

// The faint tile with a "+" that heads the "New Set…" row.
class PlusTile : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    explicit PlusTile(qreal size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
};

} // namespace ovl
