// The `window` and `webview` command groups, named once for both backends: which commands
// there are, which window each acts on, and the answers that need no toolkit. A backend
// answers each command about one of its windows through its hooks.
#pragma once

#include "base/result.h"
#include "shell/bridge/call_pipeline.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {

// The commands about one window (its `label` argument, else the calling window).
enum class WindowCommand {
    // window: what it is.
    Title,
    ScaleFactor,
    InnerPosition,
    InnerSize,
    OuterPosition,
    OuterSize,
    CurrentMonitor,
    PrimaryMonitor,
    AvailableMonitors,
    MonitorFromPoint,
    CursorPosition,
    Theme,
    InternalToggleMaximize,
    IsAlwaysOnTop,
    IsClosable,
    IsDecorated,
    IsEnabled,
    IsFocused,
    IsFullscreen,
    IsMaximizable,
    IsMaximized,
    IsMinimizable,
    IsMinimized,
    IsResizable,
    IsVisible,
    // window: changes to it (the program grants none of them to any page).
    SetTitle,
    Show,
    Hide,
    Close,
    Minimize,
    Unminimize,
    Maximize,
    Unmaximize,
    SetFocus,
    SetResizable,
    SetDecorations,
    SetAlwaysOnTop,
    SetMaximizable,
    SetMinimizable,
    SetClosable,
    SetFullscreen,
    // webview: the window's one web view, of the window's label.
    WebviewPosition,
    WebviewSize,
    InternalToggleDevtools,
};

class WindowCommandHooks {
public:
    virtual ~WindowCommandHooks() = default;

    // The labels of the open windows, in the order they were made.
    virtual std::vector<std::string> window_labels() const = 0;
    // Whether a window labelled `label` is open.
    virtual bool has_window(std::string_view label) const = 0;
    // Whether the backend answers `command`; one it does not stays unregistered.
    virtual bool answers(WindowCommand command) const = 0;
    // The answer to `command` about the open window `label`.
    virtual Result<nlohmann::json> answer(
        WindowCommand command, std::string const& label, CommandInvocation const& call)
        = 0;
};

// Sets the `window` and `webview` handlers: `get_all_windows` and `get_all_webviews` from the
// open windows (each holds one web view of its own label), the commands of other platforms
// (`activity_name`, `scene_identifier`) "not supported on this platform", and every command
// the hooks answer, "window `<label>` not found" for a window that is not open. `hooks` must
// outlive the registry.
void register_window_commands(CommandRegistry& registry, WindowCommandHooks& hooks);

// The `value` boolean of a command's arguments.
Result<bool> bool_argument(CommandInvocation const& call, std::string_view name);

}
