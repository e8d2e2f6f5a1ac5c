#pragma once

#include <QList>
#include <QWidget>

namespace ovl {

// Views in as many equal columns as the width holds, each column at least
// `minimumColumnWidth` wide, filled row by row from the leading edge; every view is
// stretched to its column, and a row is as tall as its tallest view.
class AdaptiveGrid : public QWidget {
    Q_OBJECT

public:
    explicit AdaptiveGrid(int minimumColumnWidth, int spacing, QWidget* parent = nullptr);

    // The grid takes the view over.
    void addView(QWidget* view);
    const QList<QWidget*>& views() const { return m_views; }

    int columns(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnWidth(int width) const;
    // The height of each row at `width`.
    QList<int> rowHeights(int width) const;
    void placeViews();

    int m_minimumColumnWidth;
    int m_spacing;
    QList<QWidget*> m_views;
};

} // namespace ovl
