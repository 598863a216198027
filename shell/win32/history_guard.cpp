#include "shell/win32/history_guard.h"

#include "settings/json_text.h"
#include "shell/win32/wide_text.h"

#include <string>
#include <vector>

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using DevToolsMethodHandler
    = Callback<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler, HRESULT, LPCWSTR>;
using Json = nlohmann::json;

// The member `name` of `object` when it has that type (get_ptr: nothing is thrown or copied).
template<typename Value> Value const* member(Json const& object, char const* name)
{
    if (!object.is_object())
        return nullptr;
    auto const found = object.find(name);
    return found == object.end() ? nullptr : found->template get_ptr<Value const*>();
}

// The entry `direction` leads to from the current one, passing over start pages.
std::optional<std::int64_t> target_entry(
    Json::array_t const& entries, std::size_t current, HistoryDirection direction)
{
    bool const back = direction == HistoryDirection::Back;
    std::vector<HistoryEntryKind> kinds;
    std::vector<std::int64_t> ids;
    for (std::size_t i = current; back ? i > 0 : i + 1 < entries.size();) {
        i = back ? i - 1 : i + 1;
        auto const* url = member<Json::string_t>(entries[i], "url");
        auto const* id = member<Json::number_integer_t>(entries[i], "id");
        if (!url || !id)
            return std::nullopt;
        kinds.push_back(history_entry_kind(*url));
        ids.push_back(*id);
    }
    std::optional<std::size_t> const steps = history_steps(kinds);
    if (!steps)
        return std::nullopt;
    return ids[*steps - 1];
}

bool call_method(ComPtr<ICoreWebView2> const& webview, wchar_t const* method, std::wstring const& parameters,
    std::function<void(HRESULT, LPCWSTR)> answered)
{
    if (!webview)
        return false;
    auto handler = DevToolsMethodHandler::make(iid_devtools_method_completed_handler,
        [answered = std::move(answered)](HRESULT result, LPCWSTR json) {
            if (answered)
                answered(result, json);
            return S_OK;
        });
    return SUCCEEDED(webview->CallDevToolsProtocolMethod(method, parameters.c_str(), handler.get()));
}

}

HistoryTargets history_targets_of(std::string_view navigation_history_json)
{
    Json const history = parse_json_text(navigation_history_json, nullptr, false);
    auto const* current = member<Json::number_integer_t>(history, "currentIndex");
    auto const* entries = member<Json::array_t>(history, "entries");
    if (!current || !entries || *current < 0 || static_cast<std::size_t>(*current) >= entries->size())
        return {};
    auto const index = static_cast<std::size_t>(*current);
    return HistoryTargets {
        .back_entry = target_entry(*entries, index, HistoryDirection::Back),
        .forward_entry = target_entry(*entries, index, HistoryDirection::Forward),
    };
}

bool read_history(ComPtr<ICoreWebView2> const& webview, std::function<void(HistoryTargets const&)> answered)
{
    return call_method(webview, L"Page.getNavigationHistory", L"{}",
        [answered = std::move(answered)](HRESULT result, LPCWSTR json) {
            answered(SUCCEEDED(result) && json ? history_targets_of(to_utf8(json)) : HistoryTargets {});
        });
}

void go_to_history_entry(ComPtr<ICoreWebView2> const& webview, std::int64_t entry)
{
    go_to_history_entry(webview, entry, nullptr);
}

void go_to_history_entry(
    ComPtr<ICoreWebView2> const& webview, std::int64_t entry, std::function<void()> on_failure)
{
    // std::to_string: the wide formatting functions would add their own printf to the program.
    bool const asked = call_method(webview, L"Page.navigateToHistoryEntry",
        to_wide("{\"entryId\":" + std::to_string(entry) + "}"), [on_failure](HRESULT result, LPCWSTR) {
            if (FAILED(result) && on_failure)
                on_failure();
        });
    if (!asked && on_failure)
        on_failure();
}

void go_through_history(ComPtr<ICoreWebView2> const& webview, HistoryDirection direction)
{
    if (!webview)
        return;
    // Without the protocol, the runtime's own step, which the navigation guard still judges.
    // The protocol may fail at once or only in its answer (the DeveloperToolsAvailability
    // policy turns it off): either way the key still works.
    auto runtime_step = [webview, direction] {
        if (direction == HistoryDirection::Back)
            webview->GoBack();
        else
            webview->GoForward();
    };
    bool const asked = call_method(webview, L"Page.getNavigationHistory", L"{}",
        [webview, direction, runtime_step](HRESULT result, LPCWSTR json) {
            if (FAILED(result) || !json)
                return runtime_step();
            HistoryTargets const targets = history_targets_of(to_utf8(json));
            std::optional<std::int64_t> const entry
                = direction == HistoryDirection::Back ? targets.back_entry : targets.forward_entry;
            if (entry)
                go_to_history_entry(webview, *entry, runtime_step);
        });
    if (!asked)
        runtime_step();
}

}
