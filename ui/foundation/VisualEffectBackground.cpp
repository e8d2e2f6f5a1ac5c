/*
 * Paints a widget as one flat rectangle whose colour depends on its material and the colour
 * scheme. fill() maps the material to one of three palette colours, and paintEvent calls it afresh
 * on each paint, so no colour is stored that could go stale.
 */
#include "ui/foundation/VisualEffectBackground.h"

#include "ui/foundation/Palette.h"

#include <QPainter>

namespace ovl {

VisualEffectBackground::VisualEffectBackground(Material material, Blending blending, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_material(material), m_blending(blending)
{
}

void VisualEffectBackground::setMaterial(Material material)
{
    m_material = material;
    update();
}

void VisualEffectBackground::setBlending(Blending blending)
{
    // Without blur the blending changes nothing that is drawn; it is kept for callers.
    m_blending = blending;
}

QColor VisualEffectBackground::fill(Material material, ColorScheme scheme)
{
    switch (material) {
    case Material::titlebar:
    case Material::sidebar:
    case Material::headerView:
    case Material::underWindowBackground:
    case Material::underPageBackground:
        return Palette::subtleFill(scheme);
    case Material::selection:
        return Palette::accentSoft(scheme);
    case Material::menu:
    case Material::popover:
    case Material::sheet:
    case Material::windowBackground:
    case Material::hudWindow:
    case Material::fullScreenUI:
    case Material::toolTip:
    case Material::contentBackground:
        break;
    }
    // Reached through the cases that break, such as popover, the constructor's default. With no
    // default label in the switch, a compiler that checks enums can warn of a material added
    // without a colour.
    return Palette::windowBackground(scheme);
}

void VisualEffectBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), fill(m_material));
}

} // namespace ovl
