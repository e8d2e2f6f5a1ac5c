#include "BusNames.h"

#include "ProcessGate.h"
#include "RealDBus.h"
#include "ShimState.h"
#include "ShimText.h"

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

using namespace ovl::shim;

namespace {

constexpr const char* kBus = "org.freedesktop.DBus";
constexpr int kQuestionTimeout = 2000; // milliseconds

bool available()
{
    return real_dbus_connection_send_with_reply_and_block && real_dbus_message_get_type &&
           real_dbus_message_get_destination && real_dbus_message_set_destination &&
           real_dbus_message_get_sender && real_dbus_message_set_sender && real_dbus_message_get_path &&
           real_dbus_message_get_interface && real_dbus_message_get_member &&
           real_dbus_message_get_reply_serial && real_dbus_message_set_reply_serial &&
           real_dbus_message_get_no_reply && real_dbus_message_set_no_reply &&
           real_dbus_message_get_auto_start && real_dbus_message_set_auto_start &&
           real_dbus_message_has_signature && real_dbus_message_copy && real_dbus_message_new &&
           real_dbus_message_new_method_call && real_dbus_message_append_args && real_dbus_message_get_args &&
           real_dbus_message_unref && real_dbus_message_iter_init && real_dbus_message_iter_init_append &&
           real_dbus_message_iter_get_arg_type && real_dbus_message_iter_get_basic &&
           real_dbus_message_iter_next && real_dbus_message_iter_recurse &&
           real_dbus_message_iter_append_basic && real_dbus_message_iter_open_container &&
           real_dbus_message_iter_close_container && real_dbus_error_init && real_dbus_error_free;
}

// Set while the library asks the bus itself: libdbus sends the question through the
// library's own entry points, and it must go out as written.
thread_local bool tAskingBus = false;

bool appliesHere()
{
    return !tAskingBus && separatesBusNames();
}

// The names this process knows as its app's own in the Space: those it claimed or
// asked about in the Space's form, and those it saw listed in it.
// Names found to be none of the app's are not asked about again for a while.
class AppNames {
public:
    void add(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        m_names.insert(name);
        m_shared.erase(name);
    }
    bool contains(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        return m_names.count(name) != 0;
    }
    void foundShared(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        m_shared[name] = std::chrono::steady_clock::now();
    }
    bool recentlyFoundShared(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_shared.find(name);
        return found != m_shared.end() && std::chrono::steady_clock::now() - found->second < kSharedFor;
    }

private:
    static constexpr auto kSharedFor = std::chrono::seconds(10);
    std::mutex m_mutex;
    std::set<std::string> m_names;
    std::map<std::string, std::chrono::steady_clock::time_point> m_shared;
};

AppNames& appNames()
{
    static auto* names = new AppNames;
    return *names;
}

bool isMember(DBusMessage* message, const char* member)
{
    const char* name = real_dbus_message_get_member.get()(message);
    return name && std::strcmp(name, member) == 0;
}

bool isCallToBus(DBusMessage* message)
{
    const char* destination = real_dbus_message_get_destination.get()(message);
    return real_dbus_message_get_type.get()(message) == DBUS_MESSAGE_TYPE_METHOD_CALL && destination &&
           std::strcmp(destination, kBus) == 0;
}

// A question to the bus on the app's connection; its reply, owned, or nothing.
DBusMessage* askBus(DBusConnection* connection, const char* member, const std::string& name)
{
    DBusMessage* question =
        real_dbus_message_new_method_call.get()(kBus, "/org/freedesktop/DBus", kBus, member);
    if (!question)
        return nullptr;
    const char* text = name.c_str();
    DBusMessage* reply = nullptr;
    if (real_dbus_message_append_args.get()(question, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) {
        DBusError error;
        real_dbus_error_init.get()(&error);
        const bool asking = tAskingBus;
        tAskingBus = true;
        reply = real_dbus_connection_send_with_reply_and_block.get()(connection, question, kQuestionTimeout,
                                                                     &error);
        tAskingBus = asking;
        real_dbus_error_free.get()(&error);
    }
    real_dbus_message_unref.get()(question);
    return reply;
}

bool hasOwner(DBusConnection* connection, const std::string& name)
{
    DBusMessage* reply = askBus(connection, "NameHasOwner", name);
    if (!reply)
        return false;
    dbus_bool_t owned = FALSE;
    DBusError error;
    real_dbus_error_init.get()(&error);
    if (!real_dbus_message_get_args.get()(reply, &error, DBUS_TYPE_BOOLEAN, &owned, DBUS_TYPE_INVALID))
        owned = FALSE;
    real_dbus_error_free.get()(&error);
    real_dbus_message_unref.get()(reply);
    return owned;
}

std::string programNameOf(pid_t pid)
{
    char link[PATH_MAX];
    const std::string path = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = readlink(path.c_str(), link, sizeof link - 1);
    if (length <= 0)
        return {};
    const std::string_view target(link, static_cast<std::size_t>(length));
    const auto slash = target.rfind('/');
    return std::string(slash == std::string_view::npos ? target : target.substr(slash + 1));
}

// Whether another process of the same program holds `name` outside the Space: the
// original app (its names are plain), found by the program its owner runs, and not a
// program the copy's app started (which claims its names as given).
bool heldBySameProgram(DBusConnection* connection, const std::string& name)
{
    DBusMessage* reply = askBus(connection, "GetConnectionUnixProcessID", name);
    if (!reply)
        return false;
    dbus_uint32_t pid = 0;
    DBusError error;
    real_dbus_error_init.get()(&error);
    if (!real_dbus_message_get_args.get()(reply, &error, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID))
        pid = 0;
    real_dbus_error_free.get()(&error);
    real_dbus_message_unref.get()(reply);
    static const std::string ownProgram = programNameOf(getpid());
    return pid != 0 && static_cast<pid_t>(pid) != getpid() && !ownProgram.empty() &&
           programNameOf(static_cast<pid_t>(pid)) == ownProgram &&
           !isStartedByThisApp(static_cast<pid_t>(pid));
}

// Whether a question about the app's `name` is asked in the Space's form `spaced`: a
// name the copy knows as its own, one a process of the Space holds, or one the
// original holds (the copy must not find the original as its running instance).
bool askedInSpace(DBusConnection* connection, const std::string& name, const std::string& spaced)
{
    if (appNames().contains(name))
        return true;
    if (appNames().recentlyFoundShared(name))
        return false;
    if (hasOwner(connection, spaced) || heldBySameProgram(connection, name)) {
        appNames().add(name);
        return true;
    }
    appNames().foundShared(name);
    return false;
}

// Whether a message to the well-known name `name` goes to its Space's form `spaced`:
// for the app's own names, also those it calls before it claims or asks about them
// (a second start handing a link to the running instance), found as for questions.
bool calledInSpace(DBusConnection* connection, DBusMessage* message, const std::string& name,
                   const std::string& spaced)
{
    if (appNames().contains(name))
        return true;
    return real_dbus_message_get_type.get()(message) == DBUS_MESSAGE_TYPE_METHOD_CALL &&
           askedInSpace(connection, name, spaced);
}

// The first argument of a call to the bus, when it is a bus name.
const char* firstName(DBusMessage* message)
{
    DBusMessageIter args;
    if (!real_dbus_message_iter_init.get()(message, &args) ||
        real_dbus_message_iter_get_arg_type.get()(&args) != DBUS_TYPE_STRING)
        return nullptr;
    const char* name = nullptr;
    real_dbus_message_iter_get_basic.get()(&args, &name);
    return name;
}

bool copyBasicArguments(DBusMessageIter* from, DBusMessageIter* to)
{
    while (real_dbus_message_iter_next.get()(from)) {
        const int type = real_dbus_message_iter_get_arg_type.get()(from);
        if (type != DBUS_TYPE_UINT32 && type != DBUS_TYPE_STRING)
            return false; // no call to the bus about a name carries more
        DBusBasicValue value;
        real_dbus_message_iter_get_basic.get()(from, &value);
        if (!real_dbus_message_iter_append_basic.get()(to, type, &value))
            return false;
    }
    return true;
}

// The call to the bus with `name` in place of its first argument; owned, or nothing.
DBusMessage* withFirstName(DBusMessage* message, const std::string& name)
{
    DBusMessage* copy = real_dbus_message_new_method_call.get()(
        kBus, real_dbus_message_get_path.get()(message), real_dbus_message_get_interface.get()(message),
        real_dbus_message_get_member.get()(message));
    if (!copy)
        return nullptr;
    real_dbus_message_set_no_reply.get()(copy, real_dbus_message_get_no_reply.get()(message));
    real_dbus_message_set_auto_start.get()(copy, real_dbus_message_get_auto_start.get()(message));
    DBusMessageIter from;
    DBusMessageIter to;
    real_dbus_message_iter_init.get()(message, &from);
    real_dbus_message_iter_init_append.get()(copy, &to);
    const char* text = name.c_str();
    if (!real_dbus_message_iter_append_basic.get()(&to, DBUS_TYPE_STRING, &text) ||
        !copyBasicArguments(&from, &to)) {
        real_dbus_message_unref.get()(copy);
        return nullptr;
    }
    return copy;
}

DBusMessage* callToBusInSpace(DBusConnection* connection, DBusMessage* message)
{
    const char* given = firstName(message);
    if (!given)
        return nullptr;
    const std::string name(given);
    const std::string spaced = spaceBusName(name, gShortID);
    if (spaced.empty())
        return nullptr;
    if (isMember(message, "RequestName") || isMember(message, "ReleaseName")) {
        appNames().add(name);
        return withFirstName(message, spaced);
    }
    for (const char* question :
         {"NameHasOwner", "GetNameOwner", "StartServiceByName", "GetConnectionUnixProcessID",
          "GetConnectionUnixUser", "GetConnectionCredentials"})
        if (isMember(message, question))
            return askedInSpace(connection, name, spaced) ? withFirstName(message, spaced) : nullptr;
    return nullptr;
}

} // namespace

namespace ovl::shim {

void rememberAppBusName(const std::string& name)
{
    appNames().add(name);
}

bool isAppBusName(const std::string& name)
{
    return appNames().contains(name);
}

void rememberSharedBusName(const std::string& name)
{
    appNames().foundShared(name);
}

bool isRecentlySharedBusName(const std::string& name)
{
    return appNames().recentlyFoundShared(name);
}

bool separatesBusNames()
{
    return gActive && gNative && !gShortID.empty();
}

std::string programName(int pid)
{
    return programNameOf(pid);
}

DBusMessage* withSpaceBusNames(DBusConnection* connection, DBusMessage* message)
{
    if (!message || !appliesHere() || !available())
        return nullptr;
    if (isCallToBus(message))
        return callToBusInSpace(connection, message);
    const char* destination = real_dbus_message_get_destination.get()(message);
    if (!destination)
        return nullptr;
    const std::string spaced = spaceBusName(destination, gShortID);
    if (spaced.empty() || !calledInSpace(connection, message, destination, spaced))
        return nullptr;
    DBusMessage* copy = spaced.empty() ? nullptr : real_dbus_message_copy.get()(message);
    if (copy && !real_dbus_message_set_destination.get()(copy, spaced.c_str())) {
        real_dbus_message_unref.get()(copy);
        return nullptr;
    }
    return copy;
}

bool listsBusNames(DBusMessage* message)
{
    return message && appliesHere() && available() && isCallToBus(message) && isMember(message, "ListNames");
}

DBusMessage* namesForCopy(DBusConnection* connection, DBusMessage* reply)
{
    if (!reply || real_dbus_message_get_type.get()(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
        !real_dbus_message_has_signature.get()(reply, "as"))
        return reply;
    std::vector<std::string> names;
    DBusMessageIter args;
    DBusMessageIter list;
    real_dbus_message_iter_init.get()(reply, &args);
    real_dbus_message_iter_recurse.get()(&args, &list);
    for (; real_dbus_message_iter_get_arg_type.get()(&list) == DBUS_TYPE_STRING;
         real_dbus_message_iter_next.get()(&list)) {
        const char* text = nullptr;
        real_dbus_message_iter_get_basic.get()(&list, &text);
        const BusNameReading reading = readBusName(text ? text : "", gShortID);
        if (reading.space == BusNameSpace::Other)
            continue;
        std::string name(reading.appName);
        if (reading.space == BusNameSpace::This) {
            appNames().add(name);
        } else if (!spaceBusName(name, gShortID).empty() && !appNames().recentlyFoundShared(name)) {
            if (heldBySameProgram(connection, name))
                continue;
            appNames().foundShared(name);
        }
        names.push_back(std::move(name));
    }
    DBusMessage* edited = real_dbus_message_new.get()(DBUS_MESSAGE_TYPE_METHOD_RETURN);
    if (!edited)
        return reply;
    real_dbus_message_set_reply_serial.get()(edited, real_dbus_message_get_reply_serial.get()(reply));
    if (const char* sender = real_dbus_message_get_sender.get()(reply))
        real_dbus_message_set_sender.get()(edited, sender);
    if (const char* destination = real_dbus_message_get_destination.get()(reply))
        real_dbus_message_set_destination.get()(edited, destination);
    DBusMessageIter out;
    DBusMessageIter array;
    real_dbus_message_iter_init_append.get()(edited, &out);
    bool built = real_dbus_message_iter_open_container.get()(&out, DBUS_TYPE_ARRAY, "s", &array);
    for (const std::string& name : names) {
        const char* text = name.c_str();
        built = built && real_dbus_message_iter_append_basic.get()(&array, DBUS_TYPE_STRING, &text);
    }
    built = real_dbus_message_iter_close_container.get()(&out, &array) && built;
    if (!built) {
        real_dbus_message_unref.get()(edited);
        return reply;
    }
    real_dbus_message_unref.get()(reply);
    return edited;
}

} // namespace ovl::shim
