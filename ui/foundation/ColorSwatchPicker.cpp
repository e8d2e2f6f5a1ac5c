/*
 * Builds a swatch for each preset colour and keeps at most one shown as chosen. A swatch's
 * position in m_swatches equals its preset's index, which links clicks, selectedIndex() and
 * select(). Both setSelection() and a click go through select(), but only the click animates and
 * emits the signal.
 */
#include "ui/foundation/ColorSwatchPicker.h"

#include "model/SpaceColor.h"
#include "ui/foundation/ColorSwatch.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include <algorithm>

namespace ovl {

ColorSwatchPicker::ColorSwatchPicker(qreal swatchSize, QWidget* parent) : QWidget(parent)
{
    addSwatches(swatchSize);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    for (ColorSwatch* swatch : std::as_const(m_swatches))
        row->addWidget(swatch, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

ColorSwatchPicker::ColorSwatchPicker(qreal swatchSize, int columns, int columnWidth, QWidget* parent)
    : QWidget(parent)
{
    addSwatches(swatchSize);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // At least one column, because the loop below divides by this number. With 5 columns, swatch 7
    // lands in row 1, column 2.
    columns = std::max(columns, 1);
    for (qsizetype i = 0; i < m_swatches.size(); ++i)
        grid->addWidget(m_swatches[i], int(i / columns), int(i % columns), Qt::AlignCenter);
    for (int column = 0; column < columns; ++column)
        grid->setColumnMinimumWidth(column, columnWidth);
    // The grid keeps to the leading edge of a wider column.
    grid->setColumnStretch(columns, 1);
}

void ColorSwatchPicker::addSwatches(qreal swatchSize)
{
    const auto& presets = SpaceColor::presets();
    for (qsizetype i = 0; i < static_cast<qsizetype>(presets.size()); ++i) {
        auto* swatch = new ColorSwatch(presets[static_cast<size_t>(i)], swatchSize, this);
        connect(swatch, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        m_swatches << swatch;
    }
}

bool ColorSwatchPicker::isSelected(const QString& selection, const QString& presetHex)
{
    return selection.compare(presetHex, Qt::CaseInsensitive) == 0;
}

// Returns the first match, so if two presets share a colour text, only the earlier one shows as
// chosen. A text that differs from a preset by more than case matches nothing.
std::optional<qsizetype> ColorSwatchPicker::selectedIndex(const QString& selection)
{
    const auto& presets = SpaceColor::presets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (isSelected(selection, QString::fromStdString(presets[i].hex)))
            return static_cast<qsizetype>(i);
    return std::nullopt;
}

void ColorSwatchPicker::setSelection(const QString& colorHex)
{
    select(colorHex, false);
}

void ColorSwatchPicker::select(const QString& colorHex, bool animated)
{
    m_selection = colorHex;
    const std::optional<qsizetype> chosen = selectedIndex(colorHex);
    // An empty optional equals no index, so a colour outside the presets clears every swatch,
    // while m_selection still keeps its text.
    for (qsizetype i = 0; i < m_swatches.size(); ++i)
        m_swatches[i]->setSelected(chosen == i, animated);
}

void ColorSwatchPicker::choose(qsizetype index)
{
    const QString hex = QString::fromStdString(m_swatches[index]->color().hex);
    // The selection is updated before the signal goes out, so a slot that calls selection() gets
    // the new colour.
    select(hex, true);
    emit selectionChanged(hex);
}

} // namespace ovl
