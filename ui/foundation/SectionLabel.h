#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QWidget>

namespace ovl {

// The caption above a group of controls: its text in upper case, small and
// semibold, in the secondary text colour.
class SectionLabel : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    explicit SectionLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }

    // What is drawn for a caption; the caption itself stays as given.
    static QString shownText(const QString& text) { return text.toUpper(); }
    static QFont captionFont();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace ovl
