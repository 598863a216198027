// What the `window` and `webview` command groups answer, shaped the same on every backend:
// positions and sizes in physical pixels, monitors, the window a command acts on, and the
// errors of commands a backend cannot serve.
#pragma once

#include "base/result.h"
#include "shell/bridge/call_pipeline.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace orbelwick {

// {"x": x, "y": y}
nlohmann::json position_json(int x, int y);
// {"width": width, "height": height}
nlohmann::json size_json(int width, int height);

// One monitor as the backend sees it, in physical pixels.
struct MonitorFacts {
    std::optional<std::string> name;
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
    int work_x { 0 };
    int work_y { 0 };
    int work_width { 0 };
    int work_height { 0 };
    double scale_factor { 1.0 };
};

// {name, position, size, workArea: {position, size}, scaleFactor}; name is null when
// absent.
nlohmann::json monitor_json(MonitorFacts const& monitor);

// {"label": webview_label, "windowLabel": window_label}
nlohmann::json webview_entry_json(std::string_view webview_label, std::string_view window_label);

// The label of the window a command acts on: its optional `label` argument, else the
// calling window.
Result<std::string> target_window_label(CommandInvocation const& call);

// "window `<label>` not found"
std::string window_not_found_message(std::string_view label);

// The answer of the commands of other platforms (`activity_name`, `scene_identifier`):
// "<command> is not supported on this platform".
Result<nlohmann::json> not_supported_on_this_platform(CommandInvocation const& call);

// "developer tools are not enabled in web view `<label>`"
std::string developer_tools_not_enabled_message(std::string_view label);

// The numbers `x` and `y` of `monitor_from_point`'s arguments.
struct PointArguments {
    double x { 0 };
    double y { 0 };
};
Result<PointArguments> point_arguments(CommandInvocation const& call);

}
