#pragma once

#include "ui/foundation/Callout.h"

#include <QColor>
#include <QString>

#include <optional>

namespace ovl {

// The tinted box of the inspector's status cards: a callout (an optional symbol in the
// tint's colour beside the card's own content) on the tint's full soft fill, without a
// border. It spans the width it is given; the content keeps to the leading edge.
class Note : public Callout {
    Q_OBJECT

public:
    enum class Tint { blue, orange };

    struct Colors {
        QColor symbol;
        QColor fill;
    };
    static Colors colors(Tint tint, ColorScheme scheme = currentColorScheme());

    // Takes `content` over; no symbol leaves no room for one.
    Note(std::optional<QString> symbol, Tint tint, QWidget* content, QWidget* parent = nullptr);

    const std::optional<QString>& symbol() const { return m_symbol; }
    Tint tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_symbol;
    Tint m_tint;
};

} // namespace ovl
