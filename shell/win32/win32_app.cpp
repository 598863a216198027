#include "shell/win32/win32_app.h"

#include "shell/win32/dpi_awareness.h"
#include "shell/win32/runtime_missing_dialog.h"
#include "shell/win32/webview2_runtime.h"
#include "shell/win32/wide_text.h"
#include "shell/win32/window_icon.h"

#include <cstdio>

namespace orbelwick::win32 {

namespace {

void write_startup_failure(std::string const& description)
{
    // Straight to the handle, so the line ends in "\n" alone (the C runtime's text mode
    // would write "\r\n"). Started from the desktop there is no standard error: the
    // report is dropped and the status stays the same.
    std::string const line = "Failed to setup app: " + description + "\n";
    HANDLE const handle = GetStdHandle(STD_ERROR_HANDLE);
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return;
    std::fflush(stderr);
    DWORD written = 0;
    WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}

ExitStatus run_event_loop()
{
    MSG message {};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return ExitStatus::Success;
}

Win32App::Win32App(AppContext context, std::string invocation_key)
    : m_context(std::move(context))
    , m_invocation_key(std::move(invocation_key))
{
}

Win32App::~Win32App()
{
    m_shutting_down = true;
    m_windows.clear();
}

ExitStatus Win32App::run()
{
    // Once per process, before the first window exists.
    static DpiAwareness const awareness = make_process_dpi_aware(system_function_lookup());
    (void)awareness;

    if (auto icon = create_window_icon(m_context.default_window_icon))
        m_default_icon = std::move(*icon);
    else {
        write_startup_failure(icon.error().message);
        return ExitStatus::StartupFailure;
    }

    for (WindowRecord const& record : m_context.config.app.windows) {
        if (!record.create)
            continue;
        if (auto created = create_window(record); !created) {
            write_startup_failure(created.error().message);
            return ExitStatus::StartupFailure;
        }
    }
    if (m_windows.empty())
        return ExitStatus::Success;
    return run_event_loop();
}

Result<ATOM> Win32App::window_class_for(WindowRecord const& record)
{
    std::wstring const name
        = record.window_classname ? to_wide(*record.window_classname) : default_window_class;
    if (auto found = m_classes.find(name); found != m_classes.end())
        return found->second.atom();
    auto registered = NativeWindow::register_class(name);
    if (!registered)
        return registered.error();
    ATOM const atom = registered->atom();
    m_classes.emplace(name, std::move(*registered));
    return atom;
}

Result<void> Win32App::create_window(WindowRecord const& record)
{
    if (m_windows.contains(record.label))
        return Error { "a window with label `" + record.label + "` already exists" };
    HWND owner = nullptr;
    if (record.parent) {
        auto parent = m_windows.find(*record.parent);
        if (parent == m_windows.end())
            return Error { "parent window `" + *record.parent + "` not found" };
        owner = parent->second->hwnd();
    }
    auto window_class = window_class_for(record);
    if (!window_class)
        return window_class.error();

    auto window = NativeWindow::create(WindowCreation {
        .record = record,
        .window_class = *window_class,
        .icon = m_default_icon.get(),
        .owner = owner,
        .on_destroyed = [this](std::string const& label) { on_window_destroyed(label); },
    });
    if (!window)
        return window.error();
    if (auto webview = create_webview(**window); !webview)
        return webview.error();
    (*window)->show();
    m_windows.emplace(record.label, std::move(*window));
    return {};
}

Result<void> Win32App::create_webview(NativeWindow&)
{
    // The web view needs an installed Evergreen runtime; without one the user is told
    // where to get it before start-up gives up.
    if (!find_webview2_runtime_version()) {
        show_runtime_missing_dialog();
        return Error { webview2_runtime_missing };
    }
    return {};
}

void Win32App::on_window_destroyed(std::string const& label)
{
    if (m_shutting_down)
        return;
    // The native window is already gone; the object goes now (its window procedure
    // touches it no more after this call).
    m_windows.erase(label);
    if (m_windows.empty())
        PostQuitMessage(0);
}

}
