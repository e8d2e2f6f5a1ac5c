#pragma once

#include "model/lock/Uuid.h"
#include "ui/sets/SetMenu.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace ovl {

class SetEditorDialog;

// Presents the Set editor over the host window while the navigation state holds a
// request: a fresh sheet for each request, gone when the request is withdrawn.
class SetEditorPresenter : public QObject {
    Q_OBJECT

public:
    SetEditorPresenter(SetActions actions, QWidget& host, QObject* parent = nullptr);

    SetEditorDialog* sheet() const;

private:
    void follow();

    SetActions m_actions;
    QWidget& m_host;
    QPointer<SetEditorDialog> m_sheet;
    std::optional<Uuid> m_shownID;
};

} // namespace ovl
