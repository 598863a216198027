#include "shell/bridge/call_pipeline.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_targets.h"
#include "settings/authority.h"
#include "shell/bridge/bridge_script.h"
#include "shell/commands/core_registry.h"

#include <array>
#include <memory>
#include <string>

namespace orbelwick::fuzz {

namespace {

constexpr std::string_view run_key = "rT5]x!a0Qe.Lz^2w{9Mb";

class DiscardingSink : public EventSink {
public:
    void deliver(EventDelivery const&) override { }
};

Authority const& program_authority()
{
    static auto const authority = build_authority();
    fuzz_check(authority.has_value(), "the program's authority does not build");
    return **authority;
}

}

// The first byte picks the calling page (as the backend knows it, never from the message)
// and whether the call carries this run's key or the one written in the message; the rest
// is the text a page posts to the bridge.
int call_pipeline(std::uint8_t const* data, std::size_t size)
{
    struct Page {
        std::string_view url;
        bool local;
    };
    static std::array<Page, 5> const pages { {
        { "orbelwick://localhost/index.html", true },
        { "http://orbelwick.localhost/index.html", true },
        { "https://orbelwick.localhost:8443/x", true },
        { "https://attendance.orbelwick.com/login", false },
        { "http://evil.localhost/", false },
    } };
    if (size == 0)
        return 0;
    std::string_view const page_url = pages[(data[0] & 0x0F) % pages.size()].url;
    bool const local = pages[(data[0] & 0x0F) % pages.size()].local;
    bool const key_from_run = (data[0] & 0x10) != 0;
    std::string_view const window_label = (data[0] & 0x20) != 0 ? "Main" : "main";

    auto const message = parse_bridge_message(text_of(data + 1, size - 1));
    if (!message)
        return 0;
    PageCall const call { message->command, message->args, std::string(window_label), "main",
        std::string(page_url), key_from_run ? std::string(run_key) : message->invocation_key };

    // A registry of its own per input: event listeners added by one input never pile up.
    DiscardingSink sink;
    auto events = std::make_shared<EventBus>(sink);
    CallPipeline const pipeline(program_authority(), std::string(run_key),
        make_core_registry(
            orbelwick_app_info(), PathEnvironment { PathStyle::Posix, "/home/user", {} }, events));

    auto const answer = pipeline.handle(call);
    if (call.invocation_key != run_key) {
        fuzz_check(!answer, "a call with another key was answered");
        return 0;
    }
    fuzz_check(answer.has_value(), "a call with the run's key was dropped");
    if (answer->kind == CallAnswer::Kind::Error)
        fuzz_check(answer->payload.is_string(), "an error answer that is not a message string");

    bool const channel_fetch = call.command == channel_data_fetch_command;
    if (!local && !channel_fetch) {
        // No grant is remote: every call of a remote page is refused, whatever it names.
        fuzz_check(
            answer->kind == CallAnswer::Kind::Error && answer->payload == not_allowed_message(call.command),
            "a remote page's call was not refused by the ACL");
    }
    if (local && window_label != "main" && call.command.starts_with(plugin_command_prefix)) {
        fuzz_check(
            answer->kind == CallAnswer::Kind::Error && answer->payload == not_allowed_message(call.command),
            "a plugin call from a window other than main was admitted");
    }
    if (local && !channel_fetch && !call.command.starts_with(plugin_command_prefix)) {
        fuzz_check(answer->kind == CallAnswer::Kind::Error
                && answer->payload == command_not_found_message(call.command),
            "a local non-plugin call was not answered \"not found\"");
    }

    // The answer goes back into the page as a script: whatever the call held, the script is
    // printable ASCII, so no text of the call can break out of its string literals.
    std::string const script = answer_script(message->document_id, message->call_id, *answer);
    for (char c : script)
        fuzz_check(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F,
            "an answer script with a byte outside printable ASCII");

    // WebView2 gets the same answer as a JSON message, which must read back as what was sent.
    auto const posted = nlohmann::json::parse(
        answer_message(message->document_id, message->call_id, *answer), nullptr, false);
    fuzz_check(posted.is_object(), "an answer message that is no JSON object");
    fuzz_check(
        posted.value("id", nlohmann::json()) == message->call_id, "an answer message with another call id");
    fuzz_check(posted.value("ok", nlohmann::json()) == (answer->kind == CallAnswer::Kind::Value),
        "an answer message that settles the wrong way");
    if (is_utf8(message->document_id))
        fuzz_check(posted.value("doc", nlohmann::json()) == message->document_id,
            "an answer message for another document");
    return 0;
}

}
