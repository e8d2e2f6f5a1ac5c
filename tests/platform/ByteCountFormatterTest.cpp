/*
 * Compares byte counts with the texts shown for them, for memory in steps of 1024 and for files in
 * steps of 1000.
 */
#include "platform/ByteCountFormatter.h"

#include <gtest/gtest.h>

using ovl::platform::ByteCountFormatter;

TEST(ByteCountFormatterTest, MemoryTexts)
{
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // Kilobytes are shown whole, megabytes with up to one decimal and larger units with up to two,
    // without trailing zeros: 1536 bytes are 1.5 KB and read "2 KB", and 5/4 of a gigabyte reads
    // "1.25 GB".
    const Case cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1023, "1,023 bytes"},
        {1023 * 1024, "1,023 KB"},
        {1024, "1 KB"},
        {1536, "2 KB"},
        {500 * 1024 + 511, "500 KB"},
        {1024 * 1024 - 1, "1 MB"}, // rounding reaches the next unit
        {1024 * 1024, "1 MB"},
        {1024 * 1024 * 3 / 2, "1.5 MB"},
        {150 * 1024 * 1024 + 30 * 1024, "150 MB"},
        {(1ull << 30) * 5 / 4, "1.25 GB"},
        {(1ull << 30) * 2, "2 GB"},
        {(1ull << 40) + (1ull << 40) / 100, "1.01 TB"},
        {UINT64_MAX, "16 EB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ByteCountFormatter::memoryString(bytes), text) << bytes;
}

TEST(ByteCountFormatterTest, FileTexts)
{
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    // The signed count may be negative and then reads as zero. 1023 bytes are 1.023 KB here, hence
    // "1 KB".
    const Case cases[] = {
        {0, "0 bytes"},         {-5, "0 bytes"},
        {1, "1 byte"},          {999, "999 bytes"},
        {1000, "1 KB"},         {1023, "1 KB"},
        {999'499, "999 KB"},    {999'999, "1 MB"}, // rounding reaches the next unit
        {1'500'000, "1.5 MB"},  {2'345'678'901, "2.35 GB"},
        {INT64_MAX, "9.22 EB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ByteCountFormatter::fileString(bytes), text) << bytes;
}
