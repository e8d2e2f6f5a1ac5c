#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QAbstractButton>
#include <QWidget>

namespace ovl {

// The clickable heading of a disclosure group: a chevron that points right while
// collapsed and down while expanded, then the label.
class DisclosureHeader : public SchemeAware<QAbstractButton> {
    Q_OBJECT

public:
    explicit DisclosureHeader(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A labelled group whose content shows only while it is expanded. The caller owns
// the expanded state: it sets it, and a click on the heading reports the new one.
class DisclosureGroup : public QWidget {
    Q_OBJECT

public:
    DisclosureGroup(const QString& label, QWidget* content, QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_header->isChecked(); }
    DisclosureHeader* header() const { return m_header; }
    QWidget* content() const { return m_content; }

signals:
    void expandedChanged(bool expanded);

private:
    DisclosureHeader* m_header;
    QWidget* m_content;
};

} // namespace ovl
