#include "ui/main/PageContents.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <QLabel>

namespace ovl {

namespace {

// A page whose content is not part of Ombrivel yet: its header alone, and a line that
// says so rather than an empty column.
QWidget* placeholder()
{
    auto* label = new QLabel(QStringLiteral("There is nothing to set on this page yet."));
    label->setObjectName(QStringLiteral("pagePlaceholder"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(Drawing::systemFont(13, QFont::Normal));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

QWidget* makePageContent(AppPage page, const MainViewContext& context)
{
    (void)context;
    switch (page) {
    case AppPage::updates:
    case AppPage::sets:
    case AppPage::lock:
    case AppPage::shortcuts:
    case AppPage::notifications:
    case AppPage::links:
    case AppPage::terminal:
    case AppPage::backups:
    case AppPage::automation:
    case AppPage::storage:
    case AppPage::general:
    case AppPage::spaces:
        break;
    }
    return placeholder();
}

} // namespace ovl
