#pragma once

#include "builder/AppInfo.h"
#include "ui/foundation/SchemeAware.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;

namespace ovl {

class AppCatalog;

// A small capsule with a coloured dot and a name, in the tint of that colour.
class NameChip : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    NameChip(const QString& name, const QString& colorHex, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    QString colorHex() const { return m_colorHex; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QFont chipFont();

    QString m_name;
    QString m_colorHex;
};

// The picture of what Ombrivel does: one app, an arrow, and three named copies of it
// in their colours with a badge each, then room for more. The app is the first popular
// app installed; with none, Ombrivel's own icon stands in. Read by assistive
// technology as one picture with one description.
class MultiCloneIllustration : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    // The copies shown: the first three names a new Space is offered.
    struct Copy {
        QString name;
        QString colorHex;
    };
    static std::vector<Copy> copies();

    // Sizes in points that follow from the icon size.
    struct Geometry {
        qreal icon;              // the app and copy icons
        qreal sourceColumnWidth; // the app's column, name included
        qreal arrowDrop;         // how far the arrow sits below the top
        qreal moreSide;          // the dashed square standing for more copies
        qreal moreCornerRadius;

        bool operator==(const Geometry&) const = default;
    };
    static Geometry geometry(qreal iconSize);

    // The app the picture shows; nothing when no popular app is installed.
    static std::optional<AppInfo> sourceApp(const AppCatalog& catalog);
    // The name under the app.
    static QString sourceName(const std::optional<AppInfo>& app);
    // What assistive technology reads for the whole picture.
    static QString description(const std::optional<AppInfo>& app);

    explicit MultiCloneIllustration(AppCatalog& catalog, qreal iconSize = 54, QWidget* parent = nullptr);

    qreal iconSize() const { return m_iconSize; }
    // The app shown now.
    const std::optional<AppInfo>& shownApp() const { return m_app; }

private:
    void applyColors() override;
    // Lays the picture out afresh for the app the catalogue lists first.
    void rebuild();
    QWidget* sourceColumn(const Geometry& sizes);
    QWidget* copyColumn(const Copy& copy, const Geometry& sizes);
    QWidget* moreColumn(const Geometry& sizes);

    AppCatalog& m_catalog;
    qreal m_iconSize;
    std::optional<AppInfo> m_app;
    QHBoxLayout* m_row;
};

} // namespace ovl
