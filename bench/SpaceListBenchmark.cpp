// How long encoding and decoding a registry-sized list of 1,000 Spaces takes,
// from records to pretty-printed sorted JSON text and back.

#include "model/Space.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace ovl;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<Space> makeSpaces(int count)
{
    std::vector<Space> spaces;
    spaces.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Space space;
        space.id = Uuid::random();
        space.name = "Space " + std::to_string(i);
        space.colorHex = "3B8FD9";
        space.badge = i % 3 == 0 ? SpaceBadge::emoji("\U0001F680") : SpaceBadge::letter();
        space.showsRing = true;
        space.source = {"com.example.app" + std::to_string(i % 20), "App " + std::to_string(i % 20),
                        "/Applications/App.app", "1.2.3"};
        space.engine = AppEngine(i % 3);
        space.options.extraArguments = {"--profile", std::to_string(i)};
        if (i % 2 == 0)
            space.hotKey = KeyCombo{18, 0x900, "1"};
        space.createdAt = Date(std::chrono::seconds(1700000000 + i));
        space.lastOpenedAt = Date(std::chrono::seconds(1700100000 + i));
        space.sortIndex = i;
        space.folderName = "App-Space-" + std::to_string(i);
        space.cliSlug = "space-" + std::to_string(i);
        space.build = BuildInfo{"/Applications/Ombrivel/App.app", "1.2.3|123|1700000000|4096", "1.2.3",
                                Date(std::chrono::seconds(1700000500)), 6};
        if (i % 4 == 0) {
            space.lock = SpaceLock();
            space.lock->method = SpaceLock::Method::Pin;
            space.lock->passcode = SpaceLock::Passcode{
                "c2FsdHNhbHRzYWx0c2FsdA==", "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g=", 210000};
            space.lock->pinLength = 6;
        }
        spaces.push_back(std::move(space));
    }
    return spaces;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main()
{
    constexpr int count = 1000, runs = 20;
    const std::vector<Space> spaces = makeSpaces(count);
    double encodeBest = 1e9, decodeBest = 1e9;
    std::size_t bytes = 0;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        nlohmann::json list = nlohmann::json::array();
        for (const Space& space : spaces)
            list.push_back(withSortedKeys(space.toJson()));
        const std::string text = list.dump(2);
        encodeBest = std::min(encodeBest, millisecondsSince(start));
        bytes = text.size();

        start = Clock::now();
        const Json parsed = Json::parse(text);
        std::vector<Space> decoded =
            decodeArray(parsed, {}, [](const Json& v, const CodingPath& p) { return Space::fromJson(v, p); });
        decodeBest = std::min(decodeBest, millisecondsSince(start));
        if (decoded != spaces) {
            std::fprintf(stderr, "decoded Spaces differ from the encoded ones\n");
            return 1;
        }
    }
    std::printf("Spaces: %d, JSON: %zu bytes, best of %d runs\n", count, bytes, runs);
    std::printf("encode (records to pretty sorted text): %.2f ms\n", encodeBest);
    std::printf("decode (text to records):               %.2f ms\n", decodeBest);
    return 0;
}
