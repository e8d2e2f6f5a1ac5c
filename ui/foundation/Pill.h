#pragma once

#include "ui/foundation/PillStyle.h"
#include "ui/foundation/SchemeAware.h"

#include <optional>
#include <QWidget>

namespace ovl {

// A small capsule label for a state such as "Muted" or "Locked": an optional dot,
// an optional symbol, then the text on one line, cut with an ellipsis when short of
// room.
class Pill : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    enum class Part { dot, symbol, text };

    explicit Pill(const QString& text = {}, PillStyle style = PillStyle::gray(), QWidget* parent = nullptr);

    void setText(const QString& text);
    void setPillStyle(const PillStyle& style);
    void setDot(bool dot);
    void setSymbol(std::optional<QString> symbol);
    QString text() const { return m_text; }
    PillStyle pillStyle() const { return m_style; }

    // What the pill shows, leading to trailing.
    static QList<Part> parts(bool dot, bool hasSymbol);
    static QFont textFont();
    // Each part's rectangle for a pill of `width` (its preferred width when 0).
    QList<std::pair<Part, QRectF>> layoutParts(qreal width = 0) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QString m_text;
    PillStyle m_style;
    bool m_dot = false;
    std::optional<QString> m_symbol;
};

} // namespace ovl
