/*
 * Builds the small widgets that settings pages are put together from. Each function returns a new
 * widget created without a parent, so the caller has to place it in a layout or own it some other
 * way.
 */
#include "ui/settings/SettingsRows.h"

#include "ui/foundation/CardRow.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/Switch.h"
#include "ui/foundation/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace ovl::settings_rows {

QLabel* plainLabel(const QString& text, qreal points, QFont::Weight weight, const QColor& color, bool wraps)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setWordWrap(wraps);
    return label;
}

QWidget* symbolLabel(std::string_view symbol, const QString& text, qreal points, QFont::Weight weight,
                     const QColor& color)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* icon = new QLabel;
    // The pixmap keeps the colour and pixel ratio of this moment; a later scheme change needs a
    // new one.
    icon->setPixmap(symbolPixmap(symbol, points, color, holder->devicePixelRatioF()));
    row->addWidget(icon);
    auto* label = plainLabel(text, points, weight, color);
    label->setObjectName(QStringLiteral("text"));
    row->addWidget(label);
    row->addStretch();
    return holder;
}

QWidget* busyIndicator()
{
    auto* bar = new QProgressBar;
    // An equal minimum and maximum put the bar in Qt's busy mode, which shows motion instead of a
    // share done.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(16, 6);
    return bar;
}

CardRow* switchRow(const QString& title, const std::optional<QString>& detail, bool on,
                   std::function<void(bool)> set, bool divider)
{
    auto* row = new CardRow(divider);
    auto* text = new RowText(title, detail);
    text->setDetailColor(Palette::secondaryText());
    row->addContent(text, 1);
    auto* toggle = new Switch(title);
    toggle->setChecked(on);
    // Connected after setChecked(), so the starting state does not call `set`. With the toggle as
    // context, the connection ends when the switch is destroyed.
    QObject::connect(toggle, &QAbstractButton::toggled, toggle, std::move(set));
    row->addContent(toggle);
    return row;
}

} // namespace ovl::settings_rows
