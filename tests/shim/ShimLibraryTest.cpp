#include "ChildProcess.h"
#include "GTestSupport.h"

#include "shim/PreloadFacts.h"

#include "platform/ProgramFiles.h"

#include <dlfcn.h>
#include <sstream>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

// The entry point and the functions the library stands in front of; nothing else.
const std::vector<std::string> kExported = {
    "OVLShimStart",
    "adw_application_new",
    "bind",
    "connect",
    "dbus_connection_send",
    "dbus_connection_send_with_reply",
    "dbus_connection_send_with_reply_and_block",
    "dbus_pending_call_steal_reply",
    "g_application_new",
    "g_application_register",
    "g_application_run",
    "g_application_send_notification",
    "g_application_set_application_id",
    "g_bus_own_name",
    "g_bus_own_name_on_connection",
    "g_bus_own_name_on_connection_with_closures",
    "g_bus_own_name_with_closures",
    "g_dbus_connection_call",
    "g_dbus_connection_call_finish",
    "g_dbus_connection_call_sync",
    "g_dbus_proxy_call",
    "g_dbus_proxy_call_finish",
    "g_dbus_proxy_call_sync",
    "g_dbus_proxy_new",
    "g_dbus_proxy_new_for_bus",
    "g_dbus_proxy_new_for_bus_sync",
    "g_dbus_proxy_new_sync",
    "gtk_application_new",
    "secret_item_create",
    "secret_item_get_attributes",
    "secret_item_set_attributes",
    "secret_item_set_attributes_sync",
    "secret_password_clearv",
    "secret_password_lookupv",
    "secret_password_search_finish",
    "secret_password_searchv",
    "secret_password_storev",
    "secret_password_storev_binary",
    "secret_retrievable_get_attributes",
    "secret_service_clear",
    "secret_service_lookup",
    "secret_service_lookup_finish",
    "secret_service_search",
    "secret_service_search_finish",
    "secret_service_search_sync",
    "secret_service_store",
    "unlink",
    "xcb_poll_for_event",
    "xcb_poll_for_queued_event",
    "xcb_wait_for_event",
};

// The body exports what the preloaded part hands on to it: the same entry points, less
// the X event functions (whose events the preloaded part hands over) and with the
// body's own start.
std::vector<std::string> bodyExports()
{
    std::vector<std::string> exported = {"OVLShimBodyKeepsEvent", "OVLShimBodyRun", "OVLShimBodyStart2"};
    for (const std::string& name : kExported)
        if (name != "OVLShimStart" && !name.starts_with("xcb_"))
            exported.push_back(name);
    return exported;
}

fs::path bodyFile()
{
    return platform::runtimeLibraryFile().parent_path() / "libOVLShimBody.so";
}

TEST(ShimLibraryTest, SitsWhereTheProgramLooksForIt)
{
    const fs::path library = platform::runtimeLibraryFile();
    EXPECT_EQ(library.filename(), "libOVLShim.so");
    EXPECT_EQ(library.parent_path().filename(), "ombrivel");
    for (const fs::path& file : {library, bodyFile()}) {
        SCOPED_TRACE(file.string());
        EXPECT_TRUE(fs::is_regular_file(file));
        // Stripped: no symbol table and no debugging information in what copies map.
        auto sections = test::runCommand({"readelf", "-S", "-W", file.string()});
        ASSERT_EQ(sections.status, 0) << sections.output;
        for (const char* section : {".symtab", ".debug_info", ".debug_line"})
            EXPECT_EQ(sections.output.find(section), std::string::npos) << section;
        EXPECT_NE(sections.output.find(".gnu_debuglink"), std::string::npos) << "debuggers find it beside";
    }
}

TEST(ShimLibraryTest, ExportsOnlyItsEntryPointsAndNoCxxRuntime)
{
    const struct {
        fs::path file;
        std::vector<std::string> exported;
    } parts[] = {{platform::runtimeLibraryFile(), kExported}, {bodyFile(), bodyExports()}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.file.string());
        auto symbols =
            test::runCommand({"nm", "-D", "--defined-only", "--format=just-symbols", part.file.string()});
        ASSERT_EQ(symbols.status, 0) << symbols.output;
        EXPECT_EQ(lines(symbols.output), part.exported);

        auto dynamic = test::runCommand({"readelf", "-d", part.file.string()});
        ASSERT_EQ(dynamic.status, 0) << dynamic.output;
        EXPECT_EQ(dynamic.output.find("libstdc++"), std::string::npos) << dynamic.output;
        EXPECT_EQ(dynamic.output.find("libgcc_s"), std::string::npos) << dynamic.output;
        // Everything else is opened when a feature needs it; ICU included, though the
        // lock's secret check uses it. libm is not needed at all: every program would
        // map it at start for the library's sake.
        for (const char* opened : {"libicu", "libxcb", "libcairo", "libdbus", "libpam", "libm.so"})
            EXPECT_EQ(dynamic.output.find(opened), std::string::npos) << opened << "\n" << dynamic.output;
    }
    // What every program of a copy maps holds none of the C++ runtime either (its
    // exceptions, unwinder and name demangler come to some hundred kilobytes).
    auto preloaded = test::runCommand({"readelf", "-S", "-W", platform::runtimeLibraryFile().string()});
    ASSERT_EQ(preloaded.status, 0) << preloaded.output;
    EXPECT_EQ(preloaded.output.find(".gcc_except_table"), std::string::npos) << preloaded.output;
}

// The body takes only the facts of the preloaded part it was built with; the preloaded
// part then takes it as missing (LibraryStartTest shows what follows).
TEST(ShimLibraryTest, TheBodyStartsOnlyWithFactsOfItsOwnInterface)
{
    void* body = dlopen(bodyFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(body, nullptr) << dlerror();
    const auto start = reinterpret_cast<shim::BodyStart>(dlsym(body, shim::kBodyStartSymbol));
    ASSERT_NE(start, nullptr);
    shim::PreloadFacts facts;
    facts.spaceID = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
    facts.interface = shim::kPreloadInterface + 1;
    EXPECT_FALSE(start(&facts));
    facts.interface = shim::kPreloadInterface;
    EXPECT_TRUE(start(&facts));
}

// Copies live in folders whose names have blanks; the loader must still take the
// library by its bare name through the library path.
TEST(ShimLibraryTest, PreloadsFromAFolderWithBlanks)
{
    test::TestEnvironment env;
    const fs::path frameworks = env.makeFolder("Slack \u00b7 Work.app/Contents/Frameworks");
    fs::copy_file(platform::runtimeLibraryFile(), frameworks / "libOVLShim.so");
    test::ChildProcess child({"/bin/sh", "-c", "grep -c libOVLShim /proc/$$/maps"},
                             {{"LD_LIBRARY_PATH", frameworks.string()}, {"LD_PRELOAD", "libOVLShim.so"}});
    ASSERT_EQ(child.wait(std::chrono::seconds(10)), 0) << child.output();
    EXPECT_EQ(child.output().find("cannot be preloaded"), std::string::npos) << child.output();
    EXPECT_GT(std::stoi(child.output()), 0) << "the library is mapped into the process";
}

} // namespace
