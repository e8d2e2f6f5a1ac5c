#pragma once

#include "ui/foundation/ColorScheme.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace ovl {

class CardRow;

// Plain-text labels of a view that stays up while the colour scheme may change: each
// keeps a palette colour by name and takes it again at refresh().
class TintedLabels {
public:
    using PaletteColor = QColor (*)(ColorScheme);

    QLabel* make(const QString& text, qreal points, QFont::Weight weight, PaletteColor color,
                 bool wraps = false);
    // Colours every label still there for the scheme drawn now.
    void refresh() const;

private:
    std::vector<std::pair<QPointer<QLabel>, PaletteColor>> m_labels;
};

// Pieces the settings pages share.
namespace settings_rows {

// A label that shows its text as it stands, never as markup: texts from the network
// and from users pass through these.
QLabel* plainLabel(const QString& text, qreal points, QFont::Weight weight, const QColor& color,
                   bool wraps = false);

// A symbol followed by its text, both in one colour; the text label is named "text".
QWidget* symbolLabel(std::string_view symbol, const QString& text, qreal points, QFont::Weight weight,
                     const QColor& color);

// Gives a window's content the window background and the primary text colour of the
// scheme drawn now.
void setWindowColors(QWidget& content);

// A small endless progress indicator.
QWidget* busyIndicator();

// A button drawn as a link: its text in the accent colour, no frame, a pointing hand.
QPushButton* linkButton(const QString& text, qreal points);
// Gives a link button the colours of the scheme drawn now.
void tintLinkButton(QPushButton& button);

// A row of a title, its detail in the secondary colour, and a switch named after the
// title that calls `set` when the user flips it.
CardRow* switchRow(const QString& title, const std::optional<QString>& detail, bool on,
                   std::function<void(bool)> set, bool divider);

} // namespace settings_rows

} // namespace ovl
