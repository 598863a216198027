/*
 * Checks the text form in which device answers are kept: one line for each answer, with origin,
 * device and answer parted by single spaces. Writing and reading must round-trip, and the reader
 * judges each line alone, so a damaged line costs that answer and not its neighbours.
 */
#include "shell/desktop/permission_record.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

TEST(PermissionRecord, AnswersComeBackAsWritten)
{
    std::vector<KeptDeviceAnswer> const answers {
        { "https://attendance.example", Device::Notifications, true },
        { "https://attendance.example", Device::Camera, false },
        { "https://attendance.example:8443", Device::Location, true },
        { "https://attendance.example:8443", Device::Microphone, false },
    };
    // The vectors compare in order, so the round trip must keep the sequence as well as the
    // values. An origin with port 8443 stays apart from the same host without a port.
    EXPECT_EQ(parse_permission_record(serialize_permission_record(answers)), answers);
    EXPECT_TRUE(parse_permission_record("").empty());
}

TEST(PermissionRecord, WhatCannotBeReadIsLeftOutLineByLine)
{
    std::string const good = "https://attendance.example notifications allow\n";
    struct Case {
        char const* what;
        // A std::string, because the row of zero bytes needs an explicit length; a plain C string
        // would end at the first zero.
        std::string line;
    };
    Case const bad[] = {
        { "cut short in the answer", "https://attendance.example camera allo" },
        { "cut short in the device", "https://attendance.example cam" },
        { "cut short in the origin", "https://attenda" },
        { "unknown device", "https://attendance.example screen allow" },
        { "unknown answer", "https://attendance.example camera maybe" },
        { "a URL, not an origin", "https://attendance.example/login camera allow" },
        { "the default port spelt out", "https://attendance.example:443 camera allow" },
        { "not a web origin", "file:///home camera allow" },
        { "extra field", "https://attendance.example camera allow now" },
        { "two spaces", "https://attendance.example  camera allow" },
        { "zeros a crash left", std::string("\0\0\0\0", 4) },
    };
    for (Case const& c : bad) {
        // The bad line sits between two good ones: a count of 2 proves both that it was dropped
        // and that reading went on after it. The good lines are identical, so repeated answers are
        // not merged here.
        auto const answers = parse_permission_record(good + c.line + "\n" + good);
        EXPECT_EQ(answers.size(), 2u) << c.what;
    }
    // Windows line ends and comments.
    EXPECT_EQ(parse_permission_record("# kept\r\nhttps://attendance.example camera block\r\n").size(), 1u);
    // The last line without its line end still counts.
    EXPECT_EQ(parse_permission_record("https://attendance.example camera block").size(), 1u);
}

}
}
