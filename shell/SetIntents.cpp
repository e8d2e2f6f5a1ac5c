/*
 * Offers the Set operations and the list of Sets to callers on the session bus. A method that
 * takes one Set's id parses it first, passes it to the state's Set commands and, where these
 * return a task, gives that task to replyWhenDone, which holds the bus reply until the work has
 * ended and its saves are written. Quitting a Set is not waited for, and the queries answer
 * straight from the state. The constructor registers the custom types with Qt's D-Bus type system,
 * which must happen before a call can carry them.
 */
#include "shell/SetIntents.h"

#include "state/AppState.h"
#include "state/SetCommands.h"
#include "ui/sets/FocusFilterDialog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>

#include <algorithm>

namespace ovl {

namespace {

QString qs(std::string_view text)
{
    // A string_view need not end in a null character, so the length goes along with the pointer.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<Uuid> parseID(const QString& text)
{
    return Uuid::parse(text.toStdString());
}

// Answers the held call once the work ends and what it saved is on the disk, so a
// script may read the registry next; the work runs on by itself meanwhile.
QCoro::Task<> answerAfter(QCoro::Task<> work, AppState& state, QDBusConnection connection, QDBusMessage call)
{
    // Task, connection and message are taken by value, so they live in the coroutine's frame after
    // the slot has returned. The state is only referenced and must outlive the wait.
    co_await std::move(work);
    state.whenSavesWritten(&state, [connection, call] { connection.send(call.createReply()); });
}

// A task that is already finished, for a call that has only its saves to wait for.
QCoro::Task<> nothingToWaitFor()
{
    co_return;
}

} // namespace

SpaceSetEntity SpaceSetEntity::from(const SpaceSet& set)
{
    return {QString::fromStdString(set.id.toString()), QString::fromStdString(set.name),
            QString::fromStdString(set.emoji)};
}

QDBusArgument& operator<<(QDBusArgument& argument, const SpaceSetEntity& entity)
{
    // The three strings travel as one D-Bus structure, (sss). Reading must take the fields in the
    // order they are written here; a changed order would swap texts without any type error.
    argument.beginStructure();
    argument << entity.id << entity.name << entity.emoji;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SpaceSetEntity& entity)
{
    argument.beginStructure();
    argument >> entity.id >> entity.name >> entity.emoji;
    argument.endStructure();
    return argument;
}

const std::array<IntentDescription, 5>& intentCatalogue()
{
    // The first text of each row must match a slot's name, since Describe hands it to callers as
    // the method to call. The views point at static text, so they stay valid as long as the
    // program runs.
    static const std::array<IntentDescription, 5> catalogue = {{
        {"FocusOnSpaceSet", "Focus on Space Set",
         "Opens every Space in the Set, and leaves, mutes or quits the other Spaces, as the Set says.",
         "Focus on "},
        {"StopFocusingOnSpaceSet", "Stop Focusing on a Space Set",
         "Spaces muted for the Set you\u2019re focused on can alert you again. Nothing quits or opens.", ""},
        {"OpenSpaceSet", "Open Space Set", "Opens every Space in the Set, or brings them forward.", "Open "},
        {"QuitSpaceSet", "Quit Space Set", "Quits every Space in the Set. Their logins and data stay.",
         "Quit "},
        {"ApplySpaceSetFocusFilter", kFocusFilterTitle, kFocusFilterDescription, ""},
    }};
    return catalogue;
}

SetIntents::SetIntents(AppState& state, QObject* parent)
    : SetIntents([&state]() -> AppState& { return state; }, parent)
{
}

SetIntents::SetIntents(std::function<AppState&()> state, QObject* parent)
    : QObject(parent), m_state(std::move(state))
{
    qDBusRegisterMetaType<SpaceSetEntity>();
    // A list type needs a registration of its own; the element's does not cover it.
    qDBusRegisterMetaType<QList<SpaceSetEntity>>();
    // Without it the bus leaves Describe out of what it dispatches.
    qDBusRegisterMetaType<QList<QStringList>>();
}

bool SetIntents::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() &&
           bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportScriptableSlots);
}

QList<SpaceSetEntity> SetIntents::entities(const AppState& state, const std::vector<Uuid>& ids)
{
    // Sorts a copy, so the state's own order stays as it is. The stable sort keeps Sets that
    // compare equal in the state's order.
    std::vector<SpaceSet> sorted = state.sets();
    std::stable_sort(sorted.begin(), sorted.end(), &AppState::setSortComparator);
    QList<SpaceSetEntity> result;
    // Walking the Sets rather than the ids gives display order and drops repeats: ids B, A, B
    // answer with A, B.
    for (const SpaceSet& set : sorted)
        if (std::find(ids.begin(), ids.end(), set.id) != ids.end())
            result.append(SpaceSetEntity::from(set));
    return result;
}

QList<SpaceSetEntity> SetIntents::suggestedEntities(const AppState& state)
{
    std::vector<Uuid> every;
    for (const SpaceSet& set : state.sets())
        every.push_back(set.id);
    return entities(state, every);
}

void SetIntents::replyWhenDone(QCoro::Task<> work)
{
    // Outside a bus call (a direct call from Ombrivel itself) there is nobody to answer.
    if (!calledFromDBus())
        return;
    // Must be set before the slot returns, or Qt would send its own empty reply then and the
    // caller would go on before the work has ended.
    setDelayedReply(true);
    // connection() and message() are valid only while the bus call is being handled, so they are
    // copied into the coroutine now.
    answerAfter(std::move(work), m_state(), connection(), message());
}

std::optional<Uuid> SetIntents::setIDOrRefusal(const QString& id)
{
    const auto setID = parseID(id);
    // Only text that doesn't parse is refused; whether the Set exists is not checked here. The
    // error is the call's answer, so callers of this method must not reply again after an empty
    // result.
    if (!setID && calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs,
                       QStringLiteral("\u201c%1\u201d isn\u2019t the id of a Space Set.").arg(id));
    return setID;
}

void SetIntents::FocusOnSpaceSet(const QString& id)
{
    if (const auto setID = setIDOrRefusal(id))
        replyWhenDone(m_state().setCommands().focusSet(*setID, SetFocus::Source::Manual));
}

void SetIntents::StopFocusingOnSpaceSet()
{
    m_state().setCommands().endFocus();
    // Nothing is awaited from endFocus, so the reply waits only for the saves.
    replyWhenDone(nothingToWaitFor());
}

void SetIntents::OpenSpaceSet(const QString& id)
{
    if (const auto setID = setIDOrRefusal(id))
        replyWhenDone(m_state().setCommands().openSet(*setID));
}

void SetIntents::QuitSpaceSet(const QString& id)
{
    // No reply is held here: the caller is answered when the slot returns, whether or not the
    // copies have quit by then.
    if (const auto setID = setIDOrRefusal(id))
        m_state().setCommands().quitSet(*setID);
}

void SetIntents::ApplySpaceSetFocusFilter(const QString& id)
{
    // No Set chosen ends a focus the filter started; text that is no Set's id at all is
    // not a choice and changes nothing.
    if (id.isEmpty()) {
        // The empty string is handled before parsing, which would otherwise refuse it as an
        // invalid id.
        replyWhenDone(m_state().setCommands().applyFocusFilter(std::nullopt));
        return;
    }
    if (const auto setID = setIDOrRefusal(id))
        replyWhenDone(m_state().setCommands().applyFocusFilter(*setID));
}

QList<SpaceSetEntity> SetIntents::SpaceSets()
{
    return suggestedEntities(m_state());
}

QList<SpaceSetEntity> SetIntents::SpaceSetsWithIDs(const QStringList& ids)
{
    std::vector<Uuid> parsed;
    // Text that is no id is skipped without an error, so "abc" beside one valid id still answers
    // with that id's Set, if there is one.
    for (const QString& text : ids)
        if (const auto id = parseID(text))
            parsed.push_back(*id);
    return entities(m_state(), parsed);
}

QList<QStringList> SetIntents::Describe()
{
    // Each row is a list of four texts in a fixed order, which callers have to read by position.
    QList<QStringList> rows;
    for (const IntentDescription& intent : intentCatalogue())
        rows.append({qs(intent.method), qs(intent.title), qs(intent.description), qs(intent.summaryPrefix)});
    return rows;
}

} // namespace ovl
