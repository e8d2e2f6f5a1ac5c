#pragma once

#include "ui/foundation/ColorScheme.h"

#include <QEvent>

namespace ovl {

// A view base that repaints when the colours of the scheme may have changed, so a
// view that asks the palette at every paint follows a switch between light and dark.
template <class Base> class SchemeAware : public Base {
public:
    using Base::Base;

protected:
    void changeEvent(QEvent* event) override
    {
        if (isColorSchemeChange(*event))
            this->update();
        Base::changeEvent(event);
    }
};

// A view base for views that keep colours (in a palette, a style sheet, an icon):
// applyColors() runs whenever the colours of the scheme may have changed, and the view
// repaints. The view calls it once itself when made.
template <class Base> class SchemeColored : public SchemeAware<Base> {
public:
    using SchemeAware<Base>::SchemeAware;

protected:
    virtual void applyColors() = 0;

    void changeEvent(QEvent* event) override
    {
        // Setting the view's own palette or style sheet is one more such change, which
        // finds nothing new.
        if (!m_applyingColors && isColorSchemeChange(*event)) {
            m_applyingColors = true;
            applyColors();
            m_applyingColors = false;
        }
        SchemeAware<Base>::changeEvent(event);
    }

private:
    bool m_applyingColors = false;
};

} // namespace ovl
