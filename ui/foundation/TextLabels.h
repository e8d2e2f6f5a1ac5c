#pragma once

#include <QFont>
#include <QLabel>

namespace ovl {

// A plain-text label in the interface font at `points` and `weight`.
QLabel* textLabel(const QString& text, qreal points, QFont::Weight weight);

// Sets the colour `widget` draws its text in (a label's, a field's), for every state.
void setTextColor(QWidget* widget, const QColor& color);

// One line of text that gives up room when short of it, down to its ellipsis, cut
// where the mode says (at the end, or in the middle for paths and links).
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    // The text as drawn at the label's width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};

// Text that wraps at a width of at most `maxWidth`, and takes no more width than its
// longest line needs, so it can be centred as a block.
class WrappedLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappedLabel(int maxWidth, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int m_maxWidth;
};

} // namespace ovl
