// Command groups `window` and `webview` on Windows: answered from the real windows and web
// views, shaped as on every backend (shell/commands/window_shapes.h).
#pragma once

#include "shell/bridge/call_pipeline.h"

namespace orbelwick::win32 {

class Win32App;

// Replaces the registry's `window` queries and `webview` handlers with Win32 ones. Every
// command acts on the window named by the optional `label` argument, else on the calling
// window. Sizes and positions are physical pixels; monitors carry their device name.
// Commands of other platforms (`activity_name`, `scene_identifier`) answer "<command> is
// not supported on this platform". `app` must outlive the registry.
void register_win32_commands(CommandRegistry& registry, Win32App& app);

}
