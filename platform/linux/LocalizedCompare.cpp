/*
 * Builds a collator that ignores case and compares runs of digits as numbers, so "file2" sorts
 * before "File10".
 */
#include "platform/LocalizedCompare.h"

#include <QLocale>

namespace ovl::platform {

QCollator localizedStandardCollator()
{
    QLocale locale;
    // The C locale has no language rules to sort by.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

} // namespace ovl::platform
