#pragma once

#include "ui/foundation/ColorScheme.h"

#include <optional>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QMarginsF>
#include <QProxyStyle>
#include <QVariantAnimation>

class QAbstractButton;
class QPainter;

namespace ovl {

// The look of Ombrivel's own push buttons: a rounded shape on the card fill with a
// thin border, or, for the main action of a place (`prominent`), on an accent
// gradient with white text; `large` for big calls to action. Pressed buttons sink a
// little; disabled ones fade.
class AccentButtonStyle : public QProxyStyle {
    Q_OBJECT

public:
    // What a button is drawn with in one state.
    struct Look {
        QFont font;
        QColor label;
        QMarginsF padding;
        qreal cornerRadius;
        QColor fillTop; // the same as fillBottom when the fill is plain
        QColor fillBottom;
        qreal fillOpacity;
        std::optional<QColor> border;
        QColor shadow;
        qreal opacity;
        qreal scale;
    };

    // Room kept around the shape for its shadow and its pressed scaling.
    static constexpr QMarginsF kShadowRoom{2, 1, 2, 3};

    AccentButtonStyle(bool prominent, bool large);

    bool isProminent() const { return m_prominent; }
    bool isLarge() const { return m_large; }

    // `pressed` runs from 0 (released) to 1 (held down); between the two while the
    // press springs in or out.
    static Look look(bool prominent, bool large, bool enabled, qreal pressed,
                     ColorScheme scheme = currentColorScheme());

    // Gives `button` the style; the styles are shared and live as long as the
    // application.
    static void apply(QAbstractButton* button, bool prominent, bool large = false);

    // Draws the shape of a button with `look` into `shape`, the button's rectangle
    // without the room for its shadow: the shadow, the fill and the border.
    static void paintShape(QPainter& painter, const QRectF& shape, const Look& look);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    // The button takes this style in place of the application's, and with it the
    // focus ring the application's style gives every button.
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

private:
    // How far the press of `widget` has come, moving towards `pressed`.
    qreal pressProgress(const QWidget* widget, bool pressed) const;

    bool m_prominent;
    bool m_large;
    mutable QHash<const QWidget*, QVariantAnimation*> m_presses;
};

} // namespace ovl
