/*
 * Builds small styled widgets for settings pages: labels, link buttons, a busy bar and switch
 * rows. They are created without a parent, so the caller has to place them in a layout or delete
 * them. Colours are fixed when a widget is made; after a scheme change TintedLabels::refresh(),
 * tintLinkButton() and setWindowColors() apply the new ones to what they cover.
 */
#include "ui/foundation/SettingsRows.h"

#include "ui/foundation/CardRow.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/Switch.h"
#include "ui/foundation/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace ovl {

namespace {

void setTextColor(QLabel& label, const QColor& color)
{
    // Works on a copy of the label's own palette, so its other colours stay as they were.
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

} // namespace

QLabel* TintedLabels::make(const QString& text, qreal points, QFont::Weight weight, PaletteColor color,
                           bool wraps)
{
    QLabel* label = settings_rows::plainLabel(text, points, weight, color(currentColorScheme()), wraps);
    // Stores the colour function, not the colour it gave, so refresh() can ask again for another
    // scheme. The QPointer turns null when the label is deleted elsewhere, which is why refresh()
    // tests it.
    m_labels.emplace_back(label, color);
    return label;
}

void TintedLabels::refresh() const
{
    for (const auto& [label, color] : m_labels)
        if (label)
            setTextColor(*label, color(currentColorScheme()));
}

namespace settings_rows {

QLabel* plainLabel(const QString& text, qreal points, QFont::Weight weight, const QColor& color, bool wraps)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Drawing::systemFont(points, weight));
    setTextColor(*label, color);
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
    icon->setPixmap(symbolPixmap(symbol, points, color, holder->devicePixelRatioF()));
    row->addWidget(icon);
    auto* label = plainLabel(text, points, weight, color);
    label->setObjectName(QStringLiteral("text"));
    row->addWidget(label);
    // Takes up the spare width, so that icon and text stay together at the start of the row.
    row->addStretch();
    return holder;
}

void setWindowColors(QWidget& content)
{
    QPalette colors = content.palette();
    colors.setColor(QPalette::Window, Palette::windowBackground());
    colors.setColor(QPalette::WindowText, Palette::text());
    content.setPalette(colors);
    // Without this a child widget leaves its background to its parent, and the Window colour set
    // above would not be painted.
    content.setAutoFillBackground(true);
}

QWidget* busyIndicator()
{
    auto* bar = new QProgressBar;
    // A minimum and maximum of 0 put QProgressBar in its busy state, which shows movement instead
    // of a share done.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(16, 6);
    return bar;
}

QPushButton* linkButton(const QString& text, qreal points)
{
    auto* button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Drawing::systemFont(points, QFont::Normal));
    tintLinkButton(*button);
    return button;
}

void tintLinkButton(QPushButton& button)
{
    // The accent, greyed while the button is disabled, on no fill of its own.
    button.setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 0; text-align: left; }"
                       "QPushButton:disabled { color: %2; }")
            .arg(Palette::accent().name(), Palette::secondaryText().name()));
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
    // Connected after setChecked(), so the initial state does not call set. Later changes do,
    // including those made in code. The switch is also the context object, so the connection ends
    // with it.
    QObject::connect(toggle, &QAbstractButton::toggled, toggle, std::move(set));
    row->addContent(toggle);
    return row;
}

} // namespace settings_rows

} // namespace ovl
