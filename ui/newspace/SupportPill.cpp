/*
 * Takes text, colours and dot together from AppPickerRules::pill, so they always match; the gray
 * style lasts only until the constructor calls setSupport.
 */
#include "ui/newspace/SupportPill.h"

#include "ui/newspace/AppPickerRules.h"

namespace ovl {

SupportPill::SupportPill(const SupportLevel& support, QWidget* parent) : Pill({}, PillStyle::gray(), parent)
{
    setSupport(support);
}

void SupportPill::setSupport(const SupportLevel& support)
{
    m_support = support;
    const AppPickerRules::Pill look = AppPickerRules::pill(support);
    setText(look.text);
    setPillStyle(look.style);
    setDot(look.dot);
}

} // namespace ovl
