#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QLineEdit;

namespace ovl {

// The digits of a PIN: a row of dots that fill as digits come, a hidden field that
// takes the keyboard (typing, pasting, input methods), and a keypad. It keeps at most
// eight ASCII digits and submits once the known length is reached; it judges nothing
// else.
class PinEntry : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    static constexpr int kMaxDigits = 8;

    // `length` none while a new PIN is chosen.
    PinEntry(const QColor& tint, std::optional<int> length, QWidget* parent = nullptr);

    // The first eight ASCII digits of `text`, in order.
    static QString sanitized(const QString& text);
    // How many dots show for `entered` digits.
    static int dotCount(std::optional<int> length, int entered)
    {
        return std::max(length.value_or(4), entered);
    }

    QString digits() const;
    void setDigits(const QString& digits);
    void clear() { setDigits({}); }
    void setLength(std::optional<int> length);
    std::optional<int> length() const { return m_length; }
    QLineEdit* field() const { return m_field; }
    // A keypad key: "0"…"9" or "Delete".
    QWidget* key(const QString& name) const;

    // Gives the keyboard to the hidden field.
    void focusEntry();

signals:
    void digitsChanged(const QString& digits);
    // The digits reached the PIN's length.
    void submitted();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void textEdited();
    void press(const QString& key);

    QColor m_tint;
    std::optional<int> m_length;
    QLineEdit* m_field;
    QWidget* m_dots;
    QWidget* m_keypad;
};

} // namespace ovl
