#include "shell/bridge/call_pipeline.h"

#include "settings/authority.h"
#include "shell/commands/core_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orbelwick {
namespace {

constexpr std::string_view run_key = "rK8.w&Bq0Z[Tn2*v]Xc!";
constexpr std::string_view start_page = "http://orbelwick.localhost/index.html";
constexpr std::string_view linux_start_page = "orbelwick://localhost/index.html";
constexpr std::string_view hosted_page = "https://attendance.orbelwick.com/login";

class NullSink : public EventSink {
public:
    void deliver(EventDelivery const&) override { }
};

// The real authority and the real core registry, as a backend builds them; a window
// command answers the window's title the way a backend would.
class CallPipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto built = build_authority();
        ASSERT_TRUE(built.has_value()) << built.error().message;
        authority = std::move(built).value();
        CommandRegistry registry = make_core_registry(orbelwick_app_info(),
            PathEnvironment {
                .style = PathStyle::Posix, .current_dir = "/home/user", .base_directories = {} },
            std::make_shared<EventBus>(sink));
        registry.set("window", "title", [](CommandInvocation const& call) -> Result<nlohmann::json> {
            return nlohmann::json("Orbelwick in " + std::string(call.call.window_label));
        });
        pipeline = std::make_unique<CallPipeline>(*authority, std::string(run_key), std::move(registry));
    }

    std::optional<CallAnswer> call(std::string_view command, std::string_view page_url = start_page,
        std::string_view window = "main", std::string_view key = run_key)
    {
        return pipeline->handle(PageCall {
            .command = std::string(command),
            .args = nlohmann::json::object(),
            .window_label = std::string(window),
            .webview_label = std::string(window),
            .page_url = std::string(page_url),
            .invocation_key = std::string(key),
        });
    }

    static std::string error_of(std::optional<CallAnswer> const& answer)
    {
        if (!answer)
            return "<no answer>";
        if (answer->kind != CallAnswer::Kind::Error)
            return "<value " + answer->payload.dump() + ">";
        return answer->payload.get<std::string>();
    }

    NullSink sink;
    std::unique_ptr<Authority> authority;
    std::unique_ptr<CallPipeline> pipeline;
};

TEST_F(CallPipelineTest, TheStartPageInMainMayAskForTheTitle)
{
    for (std::string_view page : { start_page, linux_start_page }) {
        auto answer = call("plugin:window|title", page);
        ASSERT_TRUE(answer.has_value());
        ASSERT_EQ(answer->kind, CallAnswer::Kind::Value) << page << ": " << error_of(answer);
        EXPECT_EQ(answer->payload, "Orbelwick in main");
    }
}

TEST_F(CallPipelineTest, RefusesCommandsOutsideTheDefaultSetsWithTheAclMessage)
{
    EXPECT_EQ(
        error_of(call("plugin:window|set_title")), "Command plugin:window|set_title not allowed by ACL");
    EXPECT_EQ(error_of(call("plugin:log|log")), "Command plugin:log|log not allowed by ACL");
    EXPECT_EQ(error_of(call("plugin:webview|print")), "Command plugin:webview|print not allowed by ACL");
}

TEST_F(CallPipelineTest, RemotePagesAreRefusedEveryCommand)
{
    for (auto const& [key, grants] : authority->allowed_commands())
        EXPECT_EQ(error_of(call(key, hosted_page)), "Command " + key + " not allowed by ACL") << key;
    // Hosts that only look like the app origin are remote too.
    for (std::string_view page : { "http://evil.localhost/", "http://orbelwick.localhost.evil.com/",
             "https://orbelwick.localhost@evil.com/", "orbelwick://evil/" }) {
        EXPECT_EQ(
            error_of(call("plugin:window|title", page)), "Command plugin:window|title not allowed by ACL")
            << page;
    }
}

TEST_F(CallPipelineTest, OnlyTheWindowLabelledMainIsGranted)
{
    for (std::string_view window : { "Main", "MAIN", "main ", "main2", "other", "" }) {
        EXPECT_EQ(error_of(call("plugin:window|title", start_page, window)),
            "Command plugin:window|title not allowed by ACL")
            << "window \"" << window << "\"";
    }
}

TEST_F(CallPipelineTest, ComparesCommandKeysExactly)
{
    // Refused keys are named in the message exactly as sent.
    constexpr std::string_view refused[] = {
        "plugin:window|title ",
        "plugin:window|Title",
        "plugin:Window|title",
        "plugin:window",
        "plugin:window|",
        "plugin:window|title|extra",
        "plugin:",
        "plugin:|title",
        "plugin:nothing|title",
    };
    for (std::string_view key : refused)
        EXPECT_EQ(error_of(call(key)), "Command " + std::string(key) + " not allowed by ACL") << key;
}

TEST_F(CallPipelineTest, NonPluginCommandsAreNotFoundLocallyAndRefusedRemotely)
{
    EXPECT_EQ(error_of(call("foo")), "Command foo not found");
    EXPECT_EQ(error_of(call("plugins:window|title")), "Command plugins:window|title not found");
    EXPECT_EQ(error_of(call("")), "Command  not found");
    EXPECT_EQ(error_of(call("foo", hosted_page)), "Command foo not allowed by ACL");
    EXPECT_EQ(error_of(call("foo", "http://evil.localhost/")), "Command foo not allowed by ACL");
}

TEST_F(CallPipelineTest, AWrongInvocationKeyGetsNoAnswerAtAll)
{
    std::string const wrong_last = std::string(run_key.substr(0, run_key.size() - 1)) + "?";
    for (std::string_view key : { std::string_view {}, std::string_view(wrong_last), run_key.substr(1),
             std::string_view("rK8.w&Bq0Z[Tn2*v]Xc!!"), std::string_view("RK8.w&Bq0Z[Tn2*v]Xc!") }) {
        EXPECT_FALSE(call("plugin:window|title", start_page, "main", key).has_value()) << key;
        EXPECT_FALSE(call("plugin:window|set_title", hosted_page, "main", key).has_value()) << key;
        EXPECT_FALSE(call(channel_data_fetch_command, hosted_page, "other", key).has_value()) << key;
    }
    // A pipeline that was given no key drops everything, key-less calls included.
    CallPipeline const keyless(*authority, "", CommandRegistry {});
    EXPECT_FALSE(keyless
                     .handle(PageCall { .command = "plugin:window|title",
                         .window_label = "main",
                         .webview_label = "main",
                         .page_url = std::string(start_page) })
                     .has_value());

    EXPECT_TRUE(keys_equal_constant_time(run_key, run_key));
    EXPECT_FALSE(keys_equal_constant_time(run_key, ""));
    EXPECT_FALSE(keys_equal_constant_time("", run_key));
    EXPECT_TRUE(keys_equal_constant_time("", ""));
}

TEST_F(CallPipelineTest, TheChannelDataFetchIsNeverRefused)
{
    for (std::string_view page : { start_page, hosted_page, std::string_view("http://evil.localhost/") }) {
        for (std::string_view window : { "main", "other" }) {
            std::string const error = error_of(call(channel_data_fetch_command, page, window));
            EXPECT_EQ(error.find("not allowed by ACL"), std::string::npos)
                << page << " " << window << ": " << error;
            EXPECT_EQ(error.find("not found"), std::string::npos) << error;
        }
    }
}

TEST_F(CallPipelineTest, DispatchReportsUnknownPluginsAndCommands)
{
    // An authority that admits anything, so dispatch itself is reached.
    auto glob = [](std::string_view text) { return GlobPattern::compile(text).value(); };
    CommandTable allowed;
    for (std::string_view key :
        { "plugin:nothing|x", "plugin:window|nothing", "plugin:window", "plugin:window|title|x" })
        allowed[std::string(key)]
            = { CommandGrant { .origin = LocalGrantOrigin {}, .windows = { glob("*") } } };
    Authority const open(PermissionCatalogue({}), std::move(allowed), {}, {}, {}, AppPermissions::Off);
    CallPipeline const open_pipeline(open, std::string(run_key),
        make_core_registry(orbelwick_app_info(), {}, std::make_shared<EventBus>(sink)));
    auto dispatch = [&](std::string_view key) {
        return error_of(open_pipeline.handle(PageCall { .command = std::string(key),
            .window_label = "main",
            .webview_label = "main",
            .page_url = std::string(start_page),
            .invocation_key = std::string(run_key) }));
    };
    EXPECT_EQ(dispatch("plugin:nothing|x"), "plugin nothing not found");
    EXPECT_EQ(dispatch("plugin:window|nothing"), "Command nothing not found");
    EXPECT_EQ(dispatch("plugin:window"), "Command  not found");
    // Pieces after a second "|" are ignored: this reaches window's title handler, which
    // this registry leaves unsupported.
    EXPECT_EQ(
        dispatch("plugin:window|title|x"), "command plugin:window|title is not supported by this shell");
}

TEST_F(CallPipelineTest, AppPermissionsFlagChecksLocalNonPluginCommands)
{
    Authority const strict(PermissionCatalogue({}), {}, {}, {}, {}, AppPermissions::On);
    CallPipeline const strict_pipeline(strict, std::string(run_key), CommandRegistry {});
    auto answer = strict_pipeline.handle(PageCall { .command = "foo",
        .window_label = "main",
        .webview_label = "main",
        .page_url = std::string(start_page),
        .invocation_key = std::string(run_key) });
    EXPECT_EQ(error_of(answer), "Command foo not allowed by ACL");
}

TEST_F(CallPipelineTest, HandlersGetTheAdmittingGrantsAndTheirErrorsReachThePage)
{
    CommandRegistry registry;
    std::size_t grants_seen = 99;
    registry.set("window", "title", [&](CommandInvocation const& invocation) -> Result<nlohmann::json> {
        grants_seen = invocation.grants.size();
        EXPECT_EQ(invocation.plugin, "window");
        EXPECT_EQ(invocation.command, "title");
        return Error { "no window here" };
    });
    registry.set("window", "inner_size", [](CommandInvocation const&) -> Result<nlohmann::json> {
        throw std::runtime_error("secret detail");
    });
    CallPipeline const failing_pipeline(*authority, std::string(run_key), std::move(registry));
    auto send = [&](std::string_view key) {
        return error_of(failing_pipeline.handle(PageCall { .command = std::string(key),
            .window_label = "main",
            .webview_label = "main",
            .page_url = std::string(start_page),
            .invocation_key = std::string(run_key) }));
    };
    EXPECT_EQ(send("plugin:window|title"), "no window here");
    EXPECT_EQ(grants_seen, 1u);
    // An exception never shows its text to a page.
    EXPECT_EQ(send("plugin:window|inner_size"), "Command plugin:window|inner_size failed");
}

// What a call is answered, by the key it carried (which says what kind of document the
// shell made of its sender) and the URL the backend reports for the sending web view.
TEST_F(CallPipelineTest, TheSendingDocumentsKindAndUrlDecideTogether)
{
    constexpr std::string_view unmarked_key = "uN4.q&Wz7[Pk1*m]Fd!x";
    enum class Key { Marked, Unmarked, Foreign };
    enum class Answer { Value, Refused, Dropped };
    struct Case {
        Key key;
        std::string_view page_url;
        Answer answer;
    };
    // clang-format off
    constexpr Case cases[] = {
        // The shell's own pages: admitted only with the marked key and a local URL.
        { Key::Marked,   "orbelwick://localhost/index.html",          Answer::Value },
        { Key::Marked,   "http://orbelwick.localhost/index.html",     Answer::Value },
        { Key::Marked,   "https://attendance.orbelwick.com/login",    Answer::Refused },
        { Key::Marked,   "http://orbelwick.localhost.evil.com/",      Answer::Refused },
        { Key::Marked,   "",                                          Answer::Refused },
        // Any other document is remote, whatever URL its web view shows, the app origin's
        // own (a navigation's target, or a loopback server under that name) included.
        { Key::Unmarked, "orbelwick://localhost/index.html",          Answer::Refused },
        { Key::Unmarked, "http://orbelwick.localhost/index.html",     Answer::Refused },
        { Key::Unmarked, "http://orbelwick.localhost:47832/",         Answer::Refused },
        { Key::Unmarked, "https://attendance.orbelwick.com/login",    Answer::Refused },
        { Key::Unmarked, "",                                          Answer::Refused },
        // A key of no document of this run: no answer at all.
        { Key::Foreign,  "orbelwick://localhost/index.html",          Answer::Dropped },
        { Key::Foreign,  "https://attendance.orbelwick.com/login",    Answer::Dropped },
    };
    // clang-format on
    CallPipeline const two_keys(*authority,
        InvocationKeys { .marked = std::string(run_key), .unmarked = std::string(unmarked_key) },
        make_core_registry(orbelwick_app_info(), {}, std::make_shared<EventBus>(sink)));
    for (auto const& c : cases) {
        std::string_view const key = c.key == Key::Marked ? run_key
            : c.key == Key::Unmarked                      ? unmarked_key
                                                          : std::string_view("fK2.w&Bq0Z[Tn2*v]Xc!");
        auto const answer = two_keys.handle(PageCall {
            .command = "plugin:app|name",
            .window_label = "main",
            .webview_label = "main",
            .page_url = std::string(c.page_url),
            .invocation_key = std::string(key),
        });
        SCOPED_TRACE(std::string(key) + " from \"" + std::string(c.page_url) + "\"");
        switch (c.answer) {
        case Answer::Value:
            ASSERT_TRUE(answer.has_value());
            EXPECT_EQ(answer->kind, CallAnswer::Kind::Value) << error_of(answer);
            EXPECT_EQ(answer->payload, "Orbelwick");
            break;
        case Answer::Refused:
            EXPECT_EQ(error_of(answer), "Command plugin:app|name not allowed by ACL");
            break;
        case Answer::Dropped:
            EXPECT_FALSE(answer.has_value());
            break;
        }
    }

    // Keys that cannot tell documents apart drop every call.
    for (InvocationKeys const& keys :
        { InvocationKeys { .marked = "", .unmarked = std::string(unmarked_key) },
            InvocationKeys { .marked = std::string(run_key), .unmarked = std::string(run_key) } }) {
        CallPipeline const broken(*authority, keys, CommandRegistry {});
        for (std::string_view key : { std::string_view(), run_key, unmarked_key }) {
            EXPECT_FALSE(broken
                             .handle(PageCall { .command = "plugin:app|name",
                                 .window_label = "main",
                                 .webview_label = "main",
                                 .page_url = std::string(linux_start_page),
                                 .invocation_key = std::string(key) })
                             .has_value())
                << key;
        }
    }
}

TEST_F(CallPipelineTest, AnswersManyCallsAtOnce)
{
    constexpr int thread_count = 8;
    constexpr int rounds = 100;
    std::atomic<int> right { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                bool const remote = (t + r) % 2 == 1;
                auto answer = call("plugin:app|name", remote ? hosted_page : start_page);
                bool const ok = answer
                    && (remote ? answer->payload == "Command plugin:app|name not allowed by ACL"
                               : answer->kind == CallAnswer::Kind::Value && answer->payload == "Orbelwick");
                right += ok ? 1 : 0;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(right.load(), thread_count * rounds);
}

}
}
