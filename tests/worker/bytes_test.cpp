/*
 * Checks how byte counts and floats become short text: decimal units in steps of 1000, at most one
 * decimal place, and no influence from the process locale.
 */
#include "worker/base/bytes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

namespace pixhaul::worker {
namespace {

// The unit is chosen from the unrounded count: 999'999 is below a million, so it stays in KB and
// 999.999 then rounds up to "1000 KB". There is no step above GB, hence "5000 GB".
TEST(FormatBytes, ChoosesTheUnitBeforeRounding) {
    struct Case {
        std::int64_t n;
        const char* want;
    } cases[] = {
        {0, "0 bytes"},        {999, "999 bytes"},      {-5, "-5 bytes"},
        {1000, "1 KB"},        {1500, "1.5 KB"},        {999'999, "1000 KB"},
        {1'234'567, "1.2 MB"}, {2'000'000'000, "2 GB"}, {5'000'000'000'000, "5000 GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(FormatBytes(c.n), c.want);
    }
}

// The total alone picks the unit: 1'500 of 1'000'000'000 is 0.0000015 GB, which shows as 0.
TEST(FormatBytesOf, SharesTheUnitOfTheTotal) {
    struct Case {
        std::int64_t done, total;
        const char* want;
    } cases[] = {
        {500'000, 2'500'000, "0.5 of 2.5 MB"},
        {0, 800, "0 of 800 bytes"},
        {1'500, 1'000'000'000, "0 of 1 GB"},
        {2'500'000'000, 2'500'000'000, "2.5 of 2.5 GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
        EXPECT_EQ(FormatBytesOf(c.done, c.total), c.want);
    }
}

TEST(TrimFloat, DropsOnlyATrailingPointZero) {
    EXPECT_EQ(trimFloat(10.0), "10");
    // Rounding comes before trimming: 10.04 becomes 10.0 and then 10.
    EXPECT_EQ(trimFloat(10.04), "10");
    EXPECT_EQ(trimFloat(0.25), "0.2");  // nearest, ties as the standard formatting rounds
    EXPECT_EQ(trimFloat(100.06), "100.1");
}

// The window's toolkit may switch the process to the user's locale; a decimal comma there
// must not leak into the wording.
TEST(FormatBytes, IgnoresTheProcessLocale) {
    const char* chosen = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!chosen) GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(FormatBytes(1500), "1.5 KB");
    // Puts the setting back for tests that run later in this process. The check above is an
    // EXPECT, so a failure still reaches this line.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace pixhaul::worker
