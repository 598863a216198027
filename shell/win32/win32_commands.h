// Command groups `window` and `webview` on Windows: answered from the real windows and web
// views, shaped as on every backend (shell/commands/window_shapes.h).
#pragma once

#include "shell/bridge/call_pipeline.h"
#include "shell/commands/window_commands.h"

#include <memory>

namespace orbelwick::win32 {

class Win32App;

// Sets the registry's `window` queries and `webview` handlers (register_window_commands())
// with the answers of Win32 windows: sizes and positions in physical pixels, monitors with
// their device name; no command that changes a window. The hooks returned, and `app`, must
// outlive the registry.
std::unique_ptr<WindowCommandHooks> register_win32_commands(CommandRegistry& registry, Win32App& app);

}
