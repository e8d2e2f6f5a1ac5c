#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

namespace ovl {

// A tinted note box for hints and warnings on pages: an optional symbol in the tint's
// colour beside the note's own content, on a soft fill of the tint with a faint
// border. It always spans the width it is given; the content keeps to the leading side.
class Callout : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    enum class Tint { blue, orange, green, accent };

    static constexpr qreal kCornerRadius = 12;
    static constexpr int kPadding = 12;
    static constexpr int kSymbolColumn = 18;

    // What a tint is drawn with.
    struct Colors {
        QColor symbol; // the symbol, and the border at a low opacity
        QColor fill;
    };
    static Colors colors(Tint tint, ColorScheme scheme = currentColorScheme());

    // Takes `content` over; a symbol of none leaves no room for one.
    Callout(std::optional<QString> symbol, Tint tint, QWidget* content, QWidget* parent = nullptr);

    Tint tint() const { return m_tint; }
    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void applyColors() override;

private:
    std::optional<QString> m_symbol;
    Tint m_tint;
    QLabel* m_symbolLabel = nullptr;
    QWidget* m_content;
};

} // namespace ovl
