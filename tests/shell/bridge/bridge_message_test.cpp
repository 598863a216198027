#include "shell/bridge/bridge_script.h"

#include "shell/commands/core_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace orbelwick {
namespace {

// A well-formed call whose arguments are `args` (JSON text).
std::string call_with_args(std::string const& args)
{
    return R"({"cmd":"plugin:app|name","key":"k","doc":"d","id":1,"args":)" + args + "}";
}

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(BridgeMessageBounds, NestingUpToTheLimitIsReadAndDeeperIsDropped)
{
    // The call object is the first level, so its arguments may nest one level less.
    std::size_t const deepest_args = deepest_bridge_message_nesting - 1;
    auto const deepest = parse_bridge_message(call_with_args(nested_arrays(deepest_args)));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->command, "plugin:app|name");
    EXPECT_FALSE(parse_bridge_message(call_with_args(nested_arrays(deepest_args + 1))));

    std::string objects;
    for (std::size_t i = 0; i < deepest_args + 1; ++i)
        objects += R"({"a":)";
    objects += "0" + std::string(deepest_args + 1, '}');
    EXPECT_FALSE(parse_bridge_message(call_with_args(objects)));
}

TEST(BridgeMessageBounds, HundredThousandLevelsAreDroppedWithoutACrash)
{
    constexpr std::size_t depth = 100'000;
    EXPECT_FALSE(parse_bridge_message(call_with_args(nested_arrays(depth))));
    // Unclosed, and behind a key the shell would check only after parsing.
    EXPECT_FALSE(parse_bridge_message(R"({"key":"k","args":)" + std::string(depth, '[')));
    EXPECT_FALSE(parse_bridge_message(std::string(depth, '{')));
}

TEST(BridgeMessageBounds, BracketsInsideStringsDoNotCount)
{
    std::string const brackets(5000, '[');
    auto const message = parse_bridge_message(call_with_args(R"({"text":")" + brackets + R"(\"[{"})"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->args["text"], brackets + "\"[{");

    struct Case {
        std::string_view text;
        std::size_t limit;
        bool within;
    };
    // clang-format off
    constexpr Case cases[] = {
        { "",                       0, true },
        { "1",                      0, true },
        { "[]",                     0, false },
        { "[]",                     1, true },
        { "[[]]",                   1, false },
        { "[{}, {}, []]",           2, true },
        { R"(["[[[", "\"[[["])",    1, true },
        { R"(["\\", [[]]])",        2, false },
        { R"(["\\"], [[]])",        2, true },
        // Closing what was never opened cannot buy depth later on.
        { "]]]][[[",                2, false },
    };
    // clang-format on
    for (auto const& c : cases)
        EXPECT_EQ(json_nesting_within(c.text, c.limit), c.within) << c.text << " within " << c.limit;
}

TEST(BridgeMessageBounds, MessagesOverOneMebibyteAreDropped)
{
    std::string const frame = call_with_args(R"({"text":""})");
    std::string const filler(longest_bridge_message - frame.size(), 'x');
    std::string const largest = call_with_args(R"({"text":")" + filler + R"("})");
    ASSERT_EQ(largest.size(), longest_bridge_message);
    auto const read = parse_bridge_message(largest);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->args["text"].get_ref<std::string const&>().size(), filler.size());

    std::string const too_large = call_with_args(R"({"text":")" + filler + R"(x"})");
    EXPECT_FALSE(parse_bridge_message(too_large));
}

TEST(PostedBridgeMessage, TheKeyAndTheLengthItAllowsAreCheckedBeforeAnythingIsParsed)
{
    auto const authority = build_authority();
    ASSERT_TRUE(authority.has_value());
    CallPipeline const pipeline(
        **authority, InvocationKeys { .marked = "marked-key", .unmarked = "other-key" }, CommandRegistry {});
    // A posted call (key first) with arguments that make it exactly `length` bytes long.
    auto const posted = [](std::string_view key, std::size_t length) {
        std::string const frame
            = R"({"key":")" + std::string(key) + R"(","doc":"d","id":1,"cmd":"c","args":""})";
        return frame.substr(0, frame.size() - 2) + std::string(length - frame.size(), 'x') + "\"}";
    };
    struct Case {
        std::string text;
        bool read;
    };
    std::size_t const shell_longest = shell_page_bounds.longest_message;
    std::size_t const other_longest = other_page_bounds.longest_message;
    Case const cases[] = {
        { posted("marked-key", shell_longest), true },
        { posted("marked-key", shell_longest + 1), false },
        { posted("other-key", other_longest), true },
        { posted("other-key", other_longest + 1), false },
        // A key of no document, or one that is not the first member, is never read further.
        { posted("another-key", 100), false },
        { posted("marked-ke", 100), false },
        { R"({"doc":"d","key":"marked-key","id":1,"cmd":"c"})", false },
        { R"({"key":"marked-key\u0022","doc":"d","id":1,"cmd":"c"})", false },
        { R"({"key":"marked-key)", false },
        // Past the key, the message must still be a well-formed call.
        { R"({"key":"other-key","doc":"d","cmd":"c"})", false },
    };
    for (Case const& c : cases)
        EXPECT_EQ(read_posted_bridge_message(c.text, pipeline).has_value(), c.read) << c.text.substr(0, 80);

    auto const message = read_posted_bridge_message(posted("other-key", 100), pipeline);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->invocation_key, "other-key");
    EXPECT_EQ(message->command, "c");
}

}
}
