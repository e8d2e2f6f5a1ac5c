#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QColor>
#include <QWidget>

namespace ovl {

// The background of panels that float over the desktop. This desktop has no blur of
// what lies behind a window, so the material is painted as a solid fill of the
// palette that follows light and dark.
class VisualEffectBackground : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    // The materials, numbered as the panels' designs name them.
    enum class Material {
        titlebar = 3,
        selection = 4,
        menu = 5,
        popover = 6,
        sidebar = 7,
        headerView = 10,
        sheet = 11,
        windowBackground = 12,
        hudWindow = 13,
        fullScreenUI = 15,
        toolTip = 17,
        contentBackground = 18,
        underWindowBackground = 21,
        underPageBackground = 22,
    };
    // Whether the material blends with what is behind the window or within it.
    enum class Blending { behindWindow = 0, withinWindow = 1 };

    explicit VisualEffectBackground(Material material = Material::popover,
                                    Blending blending = Blending::behindWindow, QWidget* parent = nullptr);

    void setMaterial(Material material);
    void setBlending(Blending blending);
    Material material() const { return m_material; }
    Blending blending() const { return m_blending; }

    // The fill that stands in for a material.
    static QColor fill(Material material, ColorScheme scheme = currentColorScheme());

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Material m_material;
    Blending m_blending;
};

} // namespace ovl
