#pragma once

#include "model/lock/Uuid.h"

#include <QCoro/QCoroTask>

#include <QDBusArgument>
#include <QDBusContext>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace ovl {

class AppState;
struct SpaceSet;

// How a Set is offered to callers outside Ombrivel: its id, name and emoji.
struct SpaceSetEntity {
    QString id;
    QString name;
    QString emoji;

    static SpaceSetEntity from(const SpaceSet& set);
    // The entity's title: the emoji, a blank and the name.
    QString title() const { return emoji + QLatin1Char(' ') + name; }
    bool operator==(const SpaceSetEntity&) const = default;
};

QDBusArgument& operator<<(QDBusArgument& argument, const SpaceSetEntity& entity);
const QDBusArgument& operator>>(const QDBusArgument& argument, SpaceSetEntity& entity);

// The texts under which each intent is offered to the desktop and to scripts.
struct IntentDescription {
    std::string_view method;
    std::string_view title;
    std::string_view description;
    // Followed by the Set's title; empty for an intent without a Set.
    std::string_view summaryPrefix;
};
const std::array<IntentDescription, 5>& intentCatalogue();

// The Set intents on the session bus, at /com/quillfen/Ombrivel/Intents, interface
// com.quillfen.Ombrivel.Intents1. Each passes the Set's id to the Set operation of the
// state, which looks the Set up: the id of a Set that is gone changes nothing and still
// answers with an empty reply; text that is no id at all changes nothing and answers
// an InvalidArgs error. Focusing and opening answer
// once the Set's last Space was opened; the others answer at once. Nothing here raises
// a window. The session bus is the user's own, so callers are the user's programs.
class SetIntents : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quillfen.Ombrivel.Intents1")

public:
    static constexpr const char* kObjectPath = "/com/quillfen/Ombrivel/Intents";
    static constexpr const char* kInterface = "com.quillfen.Ombrivel.Intents1";

    explicit SetIntents(AppState& state, QObject* parent = nullptr);
    // Reaches the state only when a call comes, as ServiceProvider does.
    explicit SetIntents(std::function<AppState&()> state, QObject* parent = nullptr);

    // Exports the object on the session bus; false without a bus or when taken.
    bool registerOnSessionBus();

    // The Sets with one of the ids, in display order; unknown ids are left out.
    static QList<SpaceSetEntity> entities(const AppState& state, const std::vector<Uuid>& ids);
    // Every Set, in display order.
    static QList<SpaceSetEntity> suggestedEntities(const AppState& state);

public slots:
    Q_SCRIPTABLE void FocusOnSpaceSet(const QString& id);
    Q_SCRIPTABLE void StopFocusingOnSpaceSet();
    Q_SCRIPTABLE void OpenSpaceSet(const QString& id);
    Q_SCRIPTABLE void QuitSpaceSet(const QString& id);
    // The focus filter: a Set's id while the focus mode is on, "" when it ends.
    Q_SCRIPTABLE void ApplySpaceSetFocusFilter(const QString& id);
    Q_SCRIPTABLE QList<ovl::SpaceSetEntity> SpaceSets();
    Q_SCRIPTABLE QList<ovl::SpaceSetEntity> SpaceSetsWithIDs(const QStringList& ids);
    // The catalogue: method, title, description and parameter summary of each intent.
    Q_SCRIPTABLE QList<QStringList> Describe();

private:
    // The Set id in `id`; without one, a bus caller is answered with an error.
    std::optional<Uuid> setIDOrRefusal(const QString& id);
    // Holds the caller's answer until `work` has ended and its saves are written.
    void replyWhenDone(QCoro::Task<> work);

    std::function<AppState&()> m_state;
};

} // namespace ovl

Q_DECLARE_METATYPE(ovl::SpaceSetEntity)
