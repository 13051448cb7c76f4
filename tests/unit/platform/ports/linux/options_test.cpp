// tests/unit/platform/ports/linux/options_test.cpp -- the command line and the choice of the window
// scale, as the entry point and the SDL backend use them

#include "platform/ports/linux/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::StartOptions;
using Action = StartOptions::Action;

// The test compares scale in Run rows and errorStart in Error rows; elsewhere they hold 0 and ""
// as fillers.
struct ParseCase {
    std::vector<const char*> args;  // after the program's name
    const char* variable;           // NUBIRATEO_SCALE, null when unset
    Action action;
    // In a Run row, 0 means that neither the option nor a non-empty variable gave a scale.
    // ChooseScale below takes the same 0 as leave to use the desktop's factor.
    int scale;
    const char* errorStart;  // what the message begins with, for errors
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a row. A null variable
// becomes a word, because streaming a null char pointer is undefined.
void PrintTo(const ParseCase& c, std::ostream* os) {
    for (const char* a : c.args) *os << "'" << a << "' ";
    *os << "NUBIRATEO_SCALE=" << (c.variable ? c.variable : "(unset)");
}

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, GivesTheActionScaleAndMessage) {
    const ParseCase& c = GetParam();
    // The vector has no closing null pointer, unlike main's argv, so the count passed with it is
    // what marks the end of the arguments.
    std::vector<const char*> argv = {"nubirateo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    StartOptions got = platform::ParseStartOptions(static_cast<int>(argv.size()), argv.data(), c.variable);
    EXPECT_EQ(got.action, c.action);
    if (c.action == Action::Run) {
        EXPECT_EQ(got.scale, c.scale);
    }
    if (c.action == Action::Error) {
        // rfind with position 0 can match nowhere but at the start, which makes this a starts-with
        // test.
        EXPECT_EQ(got.error.rfind(c.errorStart, 0), 0u) << got.error;
        EXPECT_EQ(got.error.find('\n'), std::string::npos) << "one line";
    }
}

// Arguments count from left to right: --scale 0 before --help is an error, --help before --scale 0
// is Help, and of two scales, 2 then 3, the last is kept. Scales 1 to 4 pass; 0, 5 and 9 do not,
// nor does a 2 written as 2.0, after a space or with leading zeros. The line break inside a value
// has to come out as '?' to keep the message on one line.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Parse,
    ::testing::Values(
        ParseCase{{}, nullptr, Action::Run, 0, ""},
        ParseCase{{"--scale", "1"}, nullptr, Action::Run, 1, ""},
        ParseCase{{"--scale", "4"}, nullptr, Action::Run, 4, ""},
        ParseCase{{"--scale", "2", "--scale", "3"}, nullptr, Action::Run, 3, ""},
        ParseCase{{}, "3", Action::Run, 3, ""},
        ParseCase{{}, "", Action::Run, 0, ""},
        ParseCase{{"--scale", "2"}, "4", Action::Run, 2, ""},
        ParseCase{{"--scale", "2"}, "nonsense", Action::Run, 2, ""},  // the option wins, the variable is not read
        ParseCase{{"--help"}, nullptr, Action::Help, 0, ""},
        ParseCase{{"--scale", "0", "--help"}, nullptr, Action::Error, 0, "--scale '0'"},
        ParseCase{{"--help", "--scale", "0"}, "x", Action::Help, 0, ""},
        ParseCase{{"--scale", "0"}, nullptr, Action::Error, 0, "--scale '0'"},
        ParseCase{{"--scale", "x"}, nullptr, Action::Error, 0, "--scale 'x'"},
        ParseCase{{"--scale", "9"}, nullptr, Action::Error, 0, "--scale '9'"},
        ParseCase{{"--scale", "-2"}, nullptr, Action::Error, 0, "--scale '-2'"},
        ParseCase{{"--scale", "2.0"}, nullptr, Action::Error, 0, "--scale '2.0'"},
        ParseCase{{"--scale", " 2"}, nullptr, Action::Error, 0, "--scale ' 2'"},
        ParseCase{{"--scale", ""}, nullptr, Action::Error, 0, "--scale ''"},
        ParseCase{{"--scale", "0000000002"}, nullptr, Action::Error, 0, "--scale '0000000002'"},
        ParseCase{{"--scale", "2\n3"}, nullptr, Action::Error, 0, "--scale '2?3'"},
        ParseCase{{"--scale"}, nullptr, Action::Error, 0, "--scale needs a value"},
        ParseCase{{"--scale=2"}, nullptr, Action::Error, 0, "unknown argument '--scale=2'"},
        ParseCase{{"-h"}, nullptr, Action::Error, 0, "unknown argument '-h'"},
        ParseCase{{"stage5"}, nullptr, Action::Error, 0, "unknown argument 'stage5'"},
        ParseCase{{}, "5", Action::Error, 0, "NUBIRATEO_SCALE is '5'"},
        ParseCase{{}, "two", Action::Error, 0, "NUBIRATEO_SCALE is 'two'"}));

TEST(Parse, LongValuesAreCutInTheMessage) {
    // Too large for an int, and far longer than the 120 characters allowed below, so the message
    // cannot quote it whole.
    std::string value(5000, '7');
    const char* argv[] = {"nubirateo", "--scale", value.c_str()};
    StartOptions got = platform::ParseStartOptions(3, argv, nullptr);
    ASSERT_EQ(got.action, Action::Error);
    EXPECT_LT(got.error.size(), 120u) << got.error;
}

// A GDK_SCALE that reads as 1 or more decides alone, so "1" with 192 dpi stays 1. Otherwise
// Xft.dpi is divided by 96 and rounded down: 191.9 gives 1, 288 gives 3. Both ways stop at 4, and
// unusable text gives 1.
TEST(Scale, DesktopFactorFromGdkScaleThenXftDpi) {
    struct Case {
        const char* gdkScale;
        const char* xftDpi;
        int expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, 1}, {"2", nullptr, 2},   {"3", "96", 3},      {"9", nullptr, 4},
        {"0", "192", 2},       {"x", "192", 2},     {"", "192", 2},      {nullptr, "96", 1},
        {nullptr, "144", 1},   {nullptr, "191.9", 1}, {nullptr, "192", 2}, {nullptr, "288", 3},
        {nullptr, "1000", 4},  {nullptr, "junk", 1}, {nullptr, "-192", 1}, {"1", "192", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::DesktopScale(c.gdkScale, c.xftDpi), c.expected)
            << "GDK_SCALE " << (c.gdkScale ? c.gdkScale : "unset") << ", Xft.dpi " << (c.xftDpi ? c.xftDpi : "unset");
    }
}

// With 0 requested, the factor steps down until 640 x 480 times it fits the usable area. On 2560 x
// 1600, factor 4 needs 1920 rows, too many, while 3 needs 1920 x 1440 and fits. A desktop factor
// of 0 still gives 1.
TEST(Scale, TheDesktopFactorIsLoweredUntilTheWindowFitsTheAskedOneIsNot) {
    struct Case {
        int requested, desktop, usableWidth, usableHeight, expected;
    };
    const Case cases[] = {
        {0, 2, 1920, 1080, 2},  // 1280 x 960 fits
        {0, 3, 1920, 1080, 2},  // 1920 x 1440 is too tall
        {0, 4, 3840, 2160, 4},  // 2560 x 1920 fits
        {0, 4, 2560, 1600, 3},
        {0, 2, 1024, 768, 1},
        {0, 2, 0, 0, 2},        // screen size unknown: as the desktop says
        {0, 0, 1920, 1080, 1},
        {3, 1, 1024, 768, 3},   // asked for: as asked, even beyond the screen
        {1, 4, 3840, 2160, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ChooseScale(c.requested, c.desktop, c.usableWidth, c.usableHeight, 640, 480), c.expected)
            << "requested " << c.requested << ", desktop " << c.desktop << ", screen " << c.usableWidth << " x "
            << c.usableHeight;
    }
}

}  // namespace
