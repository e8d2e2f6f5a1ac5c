#pragma once

#include <QString>

#include <cstddef>

namespace ovl {

// What the menu-bar item shows: the count after the icon, how strongly the icon is
// drawn, and the text that names its state to the pointer and to screen readers.
struct StatusButton {
    // The count after the icon, with its leading blank; empty for none.
    QString title;
    // 0.6 while some Space is being built, else 1.
    double alpha = 1.0;
    QString toolTip;
    QString accessibilityLabel = QStringLiteral("Ombrivel");
    QString accessibilityValue;

    bool operator==(const StatusButton&) const = default;

    // The item for `running` running Spaces; `building` while some build runs;
    // `showsCount` the preference that puts the count after the icon.
    static StatusButton make(std::size_t running, bool building, bool showsCount);
};

} // namespace ovl
