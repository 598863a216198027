/*
 * Registers the shared window and web view commands over a fake backend and compares their answers
 * as text. The common table finds the target window, checks that it exists and lists windows and
 * web views itself; other queries go to the hooks as a command and a label. The fake echoes both,
 * so each answer shows what the table passed on.
 */
#include "shell/commands/window_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbelwick {
namespace {

using Json = nlohmann::json;

// A backend with the windows "main" and "report" that answers what it is asked with the
// command's number and the window's label, and changes no window.
class RecordingHooks final : public WindowCommandHooks {
public:
    // Also the source of the web view list: each window is reported with one web view of the same
    // label.
    std::vector<std::string> window_labels() const override { return { "main", "report" }; }
    bool has_window(std::string_view label) const override { return label == "main" || label == "report"; }
    // A command the backend does not answer is not registered at all, which is why set_title ends
    // as "unregistered" below.
    bool answers(WindowCommand command) const override { return command != WindowCommand::SetTitle; }
    Result<Json> answer(WindowCommand command, std::string const& label, CommandInvocation const&) override
    {
        // The number is the enumerator's value, so adding a command in the middle of the
        // enumeration changes the expected answers.
        return Json { static_cast<int>(command), label };
    }
};

Result<Json> call(
    CommandRegistry const& registry, std::string_view group, std::string_view command, Json args)
{
    CommandHandler const* handler = registry.find(group, command);
    // Turned into an error so that the table below can expect it like any other message.
    if (!handler)
        return Error { "unregistered" };
    PageCall const page { .command = "plugin:" + std::string(group) + "|" + std::string(command),
        .args = std::move(args),
        .window_label = "main",
        .webview_label = "main" };
    std::vector<CommandGrant> const grants;
    return (*handler)(CommandInvocation { page, group, command, grants });
}

TEST(WindowCommands, OneTableForEveryBackend)
{
    // Declared before the registry, whose handlers call back into it.
    RecordingHooks hooks;
    CommandRegistry registry;
    register_window_commands(registry, hooks);

    struct Case {
        char const* group;
        char const* command;
        Json args;
        // The JSON text of a success or the message of an error; null where the call must fail but
        // the wording does not matter.
        char const* answer;
    };
    // Without a label the calling window is meant, so title answers for main, while a label
    // argument takes its place, as in is_visible for report. An unknown label is refused before
    // the hooks are asked, and activity_name fails although the hooks claim to answer it.
    Case const cases[] = {
        { "window", "title", Json::object(), R"([0,"main"])" },
        { "window", "is_visible", { { "label", "report" } }, R"([24,"report"])" },
        { "webview", "webview_size", Json::object(), R"([42,"main"])" },
        { "window", "get_all_windows", Json::object(), R"(["main","report"])" },
        { "webview", "get_all_webviews", Json::object(),
            R"([{"label":"main","windowLabel":"main"},{"label":"report","windowLabel":"report"}])" },
        { "window", "theme", { { "label", "gone" } }, "window `gone` not found" },
        { "window", "title", { { "label", 7 } }, nullptr },
        { "window", "activity_name", Json::object(), "activity_name is not supported on this platform" },
        { "window", "set_title", { { "value", "x" } }, "unregistered" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "|" + c.command);
        Result<Json> const answer = call(registry, c.group, c.command, c.args);
        if (!c.answer) {
            EXPECT_FALSE(answer) << "a label that is no string";
            continue;
        }
        // The dump is compact and has its object keys sorted, so the expected strings must be
        // written that way.
        EXPECT_EQ(answer ? answer->dump() : answer.error().message, c.answer);
    }
}

// Reads the argument directly, without a registry: a string such as "yes" is refused and not taken
// for true.
TEST(WindowCommands, ASettingTakesABooleanValue)
{
    PageCall const page { .command = "plugin:window|set_resizable", .args = { { "value", "yes" } } };
    std::vector<CommandGrant> const grants;
    Result<bool> const value
        = bool_argument(CommandInvocation { page, "window", "set_resizable", grants }, "value");
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().message,
        "invalid argument `value` of command plugin:window|set_resizable: expected a boolean");
}

}
}
