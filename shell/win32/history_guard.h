// The web view's history on WebView2, held to the history rule (shell/desktop/history_rule.h) for
// the program's own Back and Forward (keys and menu). WebView2 has no call that lists the
// history, so it is read through the DevTools protocol (Page.getNavigationHistory, which
// works whether or not the user may open the developer tools) and Back and Forward go straight
// to the nearest site page (Page.navigateToHistoryEntry), passing over start pages as the
// Linux shell does. Every history navigation, these and the runtime's own (the mouse's
// Back and Forward buttons, a page's history.back()), is judged once more when it starts
// (navigation_policy.h).
#pragma once

#include "shell/desktop/history_rule.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace orbelwick::win32 {

// Where Back and Forward lead: the history entry each goes to (passing over start pages),
// if any.
struct HistoryTargets {
    std::optional<std::int64_t> back_entry;
    std::optional<std::int64_t> forward_entry;
};

// The targets in Page.getNavigationHistory's answer; none for an answer that is not one.
HistoryTargets history_targets_of(std::string_view navigation_history_json);

// Reads `webview`'s history; `answered` runs later, from the runtime's completion (with no
// targets when the history cannot be read). False when the question could not be asked
// (then `answered` never runs).
bool read_history(
    ComPtr<webview2::ICoreWebView2> const& webview, std::function<void(HistoryTargets const&)> answered);

// Goes to history entry `entry` of `webview`.
void go_to_history_entry(ComPtr<webview2::ICoreWebView2> const& webview, std::int64_t entry);
// The same; `on_failure` runs when the protocol refuses the step, at once or in its answer.
void go_to_history_entry(
    ComPtr<webview2::ICoreWebView2> const& webview, std::int64_t entry, std::function<void()> on_failure);

// One step of the program's Back or Forward: to the nearest site page in `direction`; nothing
// when there is none. Where the DevTools protocol fails (at once or in its answer), the
// runtime's own GoBack or GoForward.
void go_through_history(ComPtr<webview2::ICoreWebView2> const& webview, HistoryDirection direction);

}
