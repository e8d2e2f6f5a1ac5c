#pragma once

#include "ui/foundation/SchemeAware.h"
#include <QColor>

#include <optional>
#include <QWidget>

namespace ovl {

// The title and explanation of a settings row: the title, and below it the detail
// when there is one. Both wrap to the width they are given.
class RowText : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    explicit RowText(const QString& title = {}, std::optional<QString> detail = std::nullopt,
                     QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setDetail(std::optional<QString> detail);
    // The detail's colour; without one, the secondary text colour of the palette.
    void setDetailColor(std::optional<QColor> color);

    QString title() const { return m_title; }
    std::optional<QString> detail() const { return m_detail; }

    // An empty detail takes no line of its own.
    static bool showsDetail(const std::optional<QString>& detail) { return detail && !detail->isEmpty(); }
    static QFont titleFont();
    static QFont detailFont();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect titleRect(int width) const;
    QRect detailRect(int width) const;

    QString m_title;
    std::optional<QString> m_detail;
    std::optional<QColor> m_detailColor;
};

} // namespace ovl
