// The small program the runtime-library benchmark (bench_shim) starts, with and without the library:
// a GLib program using libsecret, as the copies of many apps are.
//
//   start                      returns at once
//   lookup SERVICE COUNT [SUFFIX]
//                              COUNT lookups of one secret; prints microseconds per call.
//                              With SUFFIX, the schema's name and the account carry it, as
//                              a copy's items do (the service names its own)
//   lookup-any COUNT           the same without naming the service
//   store SERVICE SECRET       stores one secret
//   rss                        prints its resident memory in KiB

#include <libsecret/secret.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

const SecretSchema* benchSchema(const std::string& suffix = {})
{
    static SecretSchema* schema =
        secret_schema_new(("com.example.Bench" + suffix).c_str(), SECRET_SCHEMA_NONE, "service",
                          SECRET_SCHEMA_ATTRIBUTE_STRING, "account", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return schema;
}

int lookups(const char* service, int count, const std::string& suffix = {})
{
    const SecretSchema* schema = benchSchema(suffix);
    const std::string account = "bench" + suffix;
    const auto start = std::chrono::steady_clock::now();
    int found = 0;
    for (int i = 0; i < count; ++i) {
        gchar* secret = service ? secret_password_lookup_sync(schema, nullptr, nullptr, "service", service,
                                                              "account", account.c_str(), nullptr)
                                : secret_password_lookup_sync(schema, nullptr, nullptr, "account",
                                                              account.c_str(), nullptr);
        found += secret != nullptr;
        secret_password_free(secret);
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    std::printf("%.1f %d\n", spent.count() / count, found);
    return found == count ? 0 : 3;
}

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "start";
    if (mode == "start")
        return 0;
    if (mode == "lookup" && argc > 3)
        return lookups(argv[2], std::atoi(argv[3]), argc > 4 ? argv[4] : "");
    if (mode == "lookup-any" && argc > 2)
        return lookups(nullptr, std::atoi(argv[2]));
    if (mode == "store" && argc > 3)
        return secret_password_store_sync(benchSchema(), SECRET_COLLECTION_DEFAULT, "bench", argv[3], nullptr,
                                          nullptr, "service", argv[2], "account", "bench", nullptr)
                   ? 0
                   : 3;
    if (mode == "rss") {
        std::printf("%ld\n", residentKiB());
        return 0;
    }
    return 64;
}
