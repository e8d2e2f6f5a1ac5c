#pragma once

#include "builder/SupportLevel.h"
#include "ui/foundation/Pill.h"

namespace ovl {

// How well an app can be copied, as a pill: "Ready", "Beta" or "Not supported".
class SupportPill : public Pill {
    Q_OBJECT

public:
    explicit SupportPill(const SupportLevel& support = SupportLevel::ready(), QWidget* parent = nullptr);

    void setSupport(const SupportLevel& support);
    const SupportLevel& support() const { return m_support; }

private:
    SupportLevel m_support = SupportLevel::ready();
};

} // namespace ovl
