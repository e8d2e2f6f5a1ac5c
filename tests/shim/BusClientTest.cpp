// The runtime library's own bus client against a real dbus-daemon of the test's own:
// it signs in, asks and is answered, hears only what its match rules and the bus let
// through with the sender the bus vouches for, and lets go of a bus that goes away.

#include "BusConnection.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace ovl::shim;
using namespace ovl::test;
using namespace std::chrono_literals;

namespace {

class PrivateBus {
public:
    PrivateBus() : m_daemon({"dbus-daemon", "--session", "--nofork", "--print-address"})
    {
        eventually([&] { return m_daemon.output().find('\n') != std::string::npos; });
        const std::string output = m_daemon.output();
        const auto start = output.find("unix:");
        if (start != std::string::npos)
            m_address = output.substr(start, output.find('\n', start) - start);
    }

    const std::string& address() const { return m_address; }
    void stop() { m_daemon.terminate(); }

    std::unique_ptr<bus::Connection> connect() const
    {
        return bus::Connection::open(m_address, ::connect, 5s);
    }

    // Sends with dbus-send, whose arguments are typed as it spells them.
    void send(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> argv = {"dbus-send", "--session"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ChildProcess sender(argv, {{"DBUS_SESSION_BUS_ADDRESS", m_address}});
        ASSERT_EQ(sender.wait(20s), 0) << sender.output();
    }

private:
    ChildProcess m_daemon;
    std::string m_address;
};

// The next message from anyone but the bus itself (which greets each connection with
// the name it gave it).
std::optional<bus::Message> nextMessage(bus::Connection& connection, std::chrono::milliseconds timeout = 15s)
{
    std::optional<bus::Message> message;
    eventually(
        [&] {
            connection.readAvailable();
            do
                message = connection.pop();
            while (message && message->sender == "org.freedesktop.DBus");
            return message.has_value();
        },
        timeout);
    return message;
}

bus::Message busCall(std::string member, std::vector<std::string> arguments = {})
{
    return bus::methodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           std::move(member), arguments);
}

// A socket server that answers the first line of authentication with `answer` (or not
// at all when it is empty), for the sign-in failures a real bus gives no easy way to.
class FakeServer {
public:
    explicit FakeServer(std::string answer)
        : m_path(testing::TempDir() + "ovl-bus-" + std::to_string(getpid()))
    {
        ::unlink(m_path.c_str());
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", m_path.c_str());
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        m_thread = std::thread([this, answer] {
            const int peer = ::accept(m_listener, nullptr, nullptr);
            char buffer[256];
            if (peer >= 0 && ::read(peer, buffer, sizeof buffer) > 0 && !answer.empty())
                (void)!::write(peer, answer.data(), answer.size());
            while (!m_done.load())
                std::this_thread::sleep_for(10ms);
            ::close(peer);
        });
    }
    ~FakeServer()
    {
        m_done.store(true);
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
        ::unlink(m_path.c_str());
    }
    std::string address() const { return "unix:path=" + m_path; }

private:
    std::string m_path;
    int m_listener = -1;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace

TEST(BusClientTest, SignsInAsksAndIsAnswered)
{
    PrivateBus daemon;
    ASSERT_FALSE(daemon.address().empty());
    const auto connection = daemon.connect();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->uniqueName().rfind(":", 0), 0u) << connection->uniqueName();

    // An answer with an array of strings, and one with a string.
    const auto names = connection->call(busCall("ListNames"), 5s);
    ASSERT_TRUE(names);
    const auto list = bus::ArgumentReader(*names).stringArray();
    ASSERT_TRUE(list);
    EXPECT_NE(std::find(list->begin(), list->end(), connection->uniqueName()), list->end());
    const auto owner = connection->call(busCall("GetNameOwner", {"org.freedesktop.DBus"}), 5s);
    ASSERT_TRUE(owner);
    EXPECT_EQ(bus::ArgumentReader(*owner).string(), "org.freedesktop.DBus");
    EXPECT_EQ(owner->sender, "org.freedesktop.DBus");

    // An error answer is no answer.
    EXPECT_FALSE(connection->call(busCall("GetNameOwner", {"com.example.Nobody"}), 5s));
}

TEST(BusClientTest, HearsOnlyWhatItsRulesLetThroughWithTheSenderTheBusNames)
{
    PrivateBus daemon;
    const auto listener = daemon.connect();
    const auto owner = daemon.connect();
    const auto other = daemon.connect();
    ASSERT_TRUE(listener && owner && other);
    listener->addMatch(
        "type='signal',sender='com.example.Saver',interface='com.example.Saver',member='Active'");
    // RequestName(name, flags): the flags, no flags, after the name.
    bus::Message request = busCall("RequestName", {"com.example.Saver"});
    request.body.resize((request.body.size() + 3) / 4 * 4 + 4, '\0');
    request.signature = "su";
    const auto took = owner->call(request, 5s);
    ASSERT_TRUE(took);
    // The rule is in place once the bus has answered anything asked after it.
    ASSERT_TRUE(listener->call(busCall("GetId"), 5s));

    // Someone else saying so is not routed here (the bus has handled it once it answers
    // the next call); the owner's word is.
    other->send(bus::signal("/", "com.example.Saver", "Active", {"from someone else"}));
    ASSERT_TRUE(other->call(busCall("GetId"), 5s));
    owner->send(bus::signal("/", "com.example.Saver", "Active", {"from the owner"}));
    auto heard = nextMessage(*listener);
    ASSERT_TRUE(heard);
    EXPECT_TRUE(heard->isSignal("com.example.Saver", "Active"));
    EXPECT_EQ(heard->sender, owner->uniqueName());
    EXPECT_TRUE(heard->destination.empty());
    EXPECT_EQ(bus::ArgumentReader(*heard).string(), "from the owner");

    // A signal addressed to the connection itself passes no rule: it arrives with its
    // destination and its true sender, for the reader to judge, typed as sent.
    daemon.send({"--type=signal", "--dest=" + listener->uniqueName(), "/", "com.example.Saver.Active",
                 "boolean:true", "array:string:a,b"});
    heard = nextMessage(*listener);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->destination, listener->uniqueName());
    EXPECT_NE(heard->sender, owner->uniqueName());
    bus::ArgumentReader arguments(*heard);
    EXPECT_EQ(arguments.boolean(), true);
    EXPECT_EQ(arguments.stringArray(), (std::vector<std::string>{"a", "b"}));
    bus::ArgumentReader mistyped(*heard);
    EXPECT_FALSE(mistyped.string()) << "a boolean is not read as a string";
    EXPECT_FALSE(mistyped.boolean()) << "nor anything after a failed read";
    ASSERT_TRUE(listener->call(busCall("GetId"), 5s));
    EXPECT_FALSE(nextMessage(*listener, 0ms)) << "nothing else arrived";
}

TEST(BusClientTest, LetsGoOfABusThatGoesAway)
{
    // The test itself would end with SIGPIPE if the client wrote to a closed socket
    // without care; ignoring nothing here keeps that visible.
    ASSERT_NE(std::signal(SIGPIPE, SIG_DFL), SIG_ERR);
    PrivateBus daemon;
    const auto connection = daemon.connect();
    ASSERT_TRUE(connection);
    daemon.stop();
    EXPECT_TRUE(eventually([&] { return !connection->readAvailable(); }));
    EXPECT_FALSE(connection->connected());
    EXPECT_FALSE(connection->send(bus::signal("/", "com.example.Any", "Thing")));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(connection->call(busCall("GetId"), 5s));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s) << "a closed connection is not waited on";
}

TEST(BusClientTest, ABusThatRefusesOrNeverAnswersIsNoConnection)
{
    for (const char* answer : {"REJECTED EXTERNAL\r\n", "ERROR\r\n", ""}) {
        SCOPED_TRACE(answer);
        FakeServer server(answer);
        const auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE(bus::Connection::open(server.address(), ::connect, 300ms));
        EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    }
    EXPECT_FALSE(bus::Connection::open("tcp:host=localhost,port=1", ::connect, 300ms)) << "only Unix sockets";
}

TEST(BusClientTest, AddressesNameUnixSocketsInOrder)
{
    const auto sockets = bus::busSockets("tcp:host=x,port=1;unix:abstract=/tmp/dbus-A,guid=1;"
                                         "unix:path=/run/user/1000/b%2cus,guid=2");
    ASSERT_EQ(sockets.size(), 2u);
    EXPECT_EQ(sockets[0].address.sun_path[0], '\0');
    EXPECT_EQ(std::string(sockets[0].address.sun_path + 1, 11), "/tmp/dbus-A");
    EXPECT_EQ(sockets[0].length, socklen_t(offsetof(sockaddr_un, sun_path) + 1 + 11));
    EXPECT_STREQ(sockets[1].address.sun_path, "/run/user/1000/b,us");
}
