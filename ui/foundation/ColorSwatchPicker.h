#pragma once

#include <optional>
#include <QList>
#include <QWidget>

namespace ovl {

class ColorSwatch;

// The picker of a Space's colour: one swatch per preset colour, in the presets'
// order. The caller owns the colour: it sets the selection, and a click reports the
// preset's colour text through selectionChanged (and shows it chosen).
class ColorSwatchPicker : public QWidget {
    Q_OBJECT

public:
    explicit ColorSwatchPicker(qreal swatchSize = 22, QWidget* parent = nullptr);
    // The swatches in rows of `columns`, each column `columnWidth` wide, for a column
    // too narrow for one row.
    ColorSwatchPicker(qreal swatchSize, int columns, int columnWidth, QWidget* parent = nullptr);

    void setSelection(const QString& colorHex);
    QString selection() const { return m_selection; }
    const QList<ColorSwatch*>& swatches() const { return m_swatches; }

    // Whether a preset is the selection: its colour text, ignoring case.
    static bool isSelected(const QString& selection, const QString& presetHex);
    // The index of the preset the selection names, if any.
    static std::optional<qsizetype> selectedIndex(const QString& selection);

signals:
    void selectionChanged(const QString& colorHex);

private:
    void addSwatches(qreal swatchSize);
    void choose(qsizetype index);
    void select(const QString& colorHex, bool animated);

    QString m_selection;
    QList<ColorSwatch*> m_swatches;
};

} // namespace ovl
