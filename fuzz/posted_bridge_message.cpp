#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_targets.h"
#include "settings/authority.h"
#include "shell/bridge/bridge_script.h"
#include "shell/bridge/call_pipeline.h"

#include <array>
#include <string>

namespace orbelwick::fuzz {

namespace {

constexpr std::string_view marked_key = "mK2.a&Zq9Y[Rn4*w]Vd!";
constexpr std::string_view other_key = "oP7:b^Lr1X{Sm3?e}Uc#";

Authority const& program_authority()
{
    static auto const authority = build_authority();
    fuzz_check(authority.has_value(), "the program's authority does not build");
    return **authority;
}

}

// The first byte picks the key written in front of the rest (the shell's pages', another
// document's, one of no document, or none), as the posting half writes it; the rest is
// whatever the page made of the call. A message is read only with a key of the run, and
// never longer than its document may post; another document's call is only ever refused.
int posted_bridge_message(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static std::array<std::string_view, 4> const keys { marked_key, other_key, "not-a-key", "" };
    std::string_view const key = keys[data[0] % keys.size()];
    std::string text;
    if (!key.empty())
        text = R"({"key":")" + std::string(key) + "\",";
    text.append(text_of(data + 1, size - 1));

    static CallPipeline const pipeline(program_authority(),
        InvocationKeys { .marked = std::string(marked_key), .unmarked = std::string(other_key) },
        CommandRegistry {});
    auto const message = read_posted_bridge_message(text, pipeline);
    if (!message)
        return 0;
    fuzz_check(message->invocation_key == marked_key || message->invocation_key == other_key,
        "a message without a key of the run was read");
    fuzz_check(text.starts_with(R"({"key":")" + message->invocation_key + '"'),
        "a message was read by a key other than the one in front");
    bool const other = message->invocation_key == other_key;
    fuzz_check(text.size() <= (other ? other_page_bounds : shell_page_bounds).longest_message,
        "a message longer than its document may post was read");
    if (!other)
        return 0;
    auto const answer = pipeline.handle(PageCall {
        .command = message->command,
        .args = std::move(message->args),
        .window_label = "main",
        .webview_label = "main",
        .page_url = "orbelwick://localhost/index.html",
        .invocation_key = message->invocation_key,
        .document_id = message->document_id,
    });
    fuzz_check(answer.has_value(), "another document's call was dropped");
    if (message->command != channel_data_fetch_command)
        fuzz_check(answer->kind == CallAnswer::Kind::Error
                && answer->payload == not_allowed_message(message->command),
            "another document's call was not refused");
    return 0;
}

}
