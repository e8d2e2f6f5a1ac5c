// How long encoding and decoding a registry-sized list of 1,000 Spaces takes,
// from records to pretty-printed sorted JSON text and back.

#include "BenchSpaces.h"
#include "model/lock/Json.h"
#include "model/Space.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace ovl;
using Clock = bench::BenchClock;
using bench::millisecondsSince;

// Each run encodes the same list to text and decodes that text again, timing the two halves
// separately. The fastest run of each half is reported, since other work on the machine can only
// slow a run down. A round trip that changes the list ends the program with status 1, before any
// figures are printed.
int main()
{
    constexpr int kCount = 1000, kRuns = 20;
    const std::vector<Space> spaces = bench::makeSpaces(kCount);
    // Starts far above any real time in milliseconds, so the first run replaces it.
    double encodeBest = 1e9, decodeBest = 1e9;
    std::size_t bytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto start = Clock::now();
        nlohmann::json list = nlohmann::json::array();
        for (const Space& space : spaces)
            list.push_back(withSortedKeys(space.toJson()));
        const std::string text = list.dump(2);
        encodeBest = std::min(encodeBest, millisecondsSince(start));
        bytes = text.size();

        // Restarted here so that decoding is not charged for the encoding before it.
        start = Clock::now();
        const Json parsed = Json::parse(text);
        std::vector<Space> decoded =
            decodeArray(parsed, {}, [](const Json& v, const CodingPath& p) { return Space::fromJson(v, p); });
        // Taken before the comparison below, which would otherwise count as decoding time.
        decodeBest = std::min(decodeBest, millisecondsSince(start));
        if (decoded != spaces) {
            std::fprintf(stderr, "decoded Spaces differ from the encoded ones\n");
            return 1;
        }
    }
    std::printf("Spaces: %d, JSON: %zu bytes, best of %d runs\n", kCount, bytes, kRuns);
    std::printf("encode (records to pretty sorted text): %.2f ms\n", encodeBest);
    std::printf("decode (text to records):               %.2f ms\n", decodeBest);
    return 0;
}
