#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace ovl::test {

// Records the links Ombrivel hands to the desktop (web, file and mail links) instead
// of opening them, for as long as it exists.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    OpenedLinks();
    ~OpenedLinks() override;

    QList<QUrl> links;

public slots:
    void open(const QUrl& url) { links.append(url); }
};

} // namespace ovl::test
