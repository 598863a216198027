// The running shell on Windows: the configured windows, their icon and the event loop.
#pragma once

#include "base/exit_status.h"
#include "base/result.h"
#include "shell/win32/handles.h"
#include "shell/win32/native_window.h"
#include "src/context.h"

#include <map>
#include <memory>
#include <string>

namespace orbelwick::win32 {

class Win32App {
public:
    Win32App(AppContext context, std::string invocation_key);
    ~Win32App();
    Win32App(Win32App const&) = delete;
    Win32App& operator=(Win32App const&) = delete;

    // Start-up (the configured windows, in list order), then the event loop. Returns
    // Success when the last window has closed or a quit message arrives, StartupFailure
    // when a window could not be created (after writing "Failed to setup app: ...").
    ExitStatus run();

    // Creates one window from `record` with its web view. A label already in use is
    // refused before anything is made.
    Result<void> create_window(WindowRecord const& record);

private:
    Result<ATOM> window_class_for(WindowRecord const& record);
    Result<void> create_webview(NativeWindow& window);
    void on_window_destroyed(std::string const& label);

    AppContext m_context;
    std::string m_invocation_key;
    IconHandle m_default_icon;
    std::map<std::wstring, WindowClass> m_classes;
    std::map<std::string, std::unique_ptr<NativeWindow>> m_windows;
    bool m_shutting_down { false };
};

// Ends the loop of the calling thread: every window closed, or WM_QUIT taken. Always
// Success: nothing in this program keeps the process from ending.
ExitStatus run_event_loop();

}
