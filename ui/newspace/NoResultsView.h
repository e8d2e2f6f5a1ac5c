#pragma once

#include "ui/foundation/SchemeAware.h"

#include <QWidget>

namespace ovl {

// What a search that found nothing shows in place of the results: a large magnifying
// glass, "No Results for “<query>”" and a hint, centred in 260 points of height.
class NoResultsView : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    explicit NoResultsView(const QString& query, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString detail() const { return m_detail; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_detail;
};

} // namespace ovl
