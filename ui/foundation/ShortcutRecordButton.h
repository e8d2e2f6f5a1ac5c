#pragma once

#include "model/KeyCombo.h"
#include "ui/foundation/SchemeAware.h"

#include <QAbstractButton>

#include <optional>

class QLabel;

namespace ovl {

class Keycaps;

// The shortcut recorder's main button: the combination as key caps, the placeholder
// while there is none, or the recording mark and "Press keys…" while it waits for a
// key. Plain (no bezel): a rounded outline, filled grey under the pointer, tinted and
// dashed while recording.
class ShortcutRecordButton : public SchemeColored<QAbstractButton> {
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 6;
    static constexpr int kMinimumWidth = 92;

    explicit ShortcutRecordButton(QString placeholder, QWidget* parent = nullptr);

    void setCombo(const std::optional<KeyCombo>& combo);
    void setRecording(bool recording);
    bool isRecording() const { return m_recording; }
    bool isHovering() const { return m_hovering; }

    // What a screen reader says of the button.
    static QString accessibilityLabel(bool recording, const std::optional<KeyCombo>& combo);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The texts' colours are set on the labels; the fill and outline follow at paint.
    void applyColors() override { refresh(); }
    void refresh();

    QString m_placeholder;
    std::optional<KeyCombo> m_combo;
    bool m_recording = false;
    bool m_hovering = false;
    QLabel* m_mark;
    QLabel* m_text;
    Keycaps* m_keycaps;
    bool m_keyboardFocus = false; // the ring shows only for focus reached by keyboard
};

} // namespace ovl
