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
// applyColors() runs whenever the colours of the scheme may have changed. The view
// calls it once itself when made.
template <class Base> class SchemeColored : public Base {
public:
    using Base::Base;

protected:
    virtual void applyColors() = 0;

    void changeEvent(QEvent* event) override
    {
        if (isColorSchemeChange(*event))
            applyColors();
        Base::changeEvent(event);
    }
};

} // namespace ovl
