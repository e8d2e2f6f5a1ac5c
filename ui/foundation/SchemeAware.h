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

} // namespace ovl
