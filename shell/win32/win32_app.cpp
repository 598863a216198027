#include "shell/win32/win32_app.h"

#include "content/app_origin.h"
#include "shell/app_info_of.h"
#include "shell/bridge/bridge_script.h"
#include "shell/commands/core_registry.h"
#include "shell/commands/path_folders.h"
#include "shell/desktop/page_window.h"
#include "shell/desktop/start_url.h"
#include "shell/desktop/permission_record.h"
#include "shell/win32/download_notice.h"
#include "shell/win32/dpi_awareness.h"
#include "shell/win32/hosted_site.h"
#include "shell/win32/module_path.h"
#include "shell/win32/ui_tasks.h"
#include "shell/win32/wide_text.h"
#include "shell/win32/win32_commands.h"
#include "shell/win32/window_icon.h"
#include "shell/win32/window_state.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace orbelwick::win32 {

namespace {

std::optional<std::string> known_folder(KNOWNFOLDERID const& id)
{
    PWSTR path = nullptr;
    std::optional<std::string> folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path)
        folder = to_utf8(path);
    CoTaskMemFree(path);
    return folder;
}

// The base directories the `path` group knows, from the user's known folders.
PathEnvironment path_environment(std::string const& identifier)
{
    wchar_t current[MAX_PATH] {};
    std::string current_dir = GetCurrentDirectoryW(MAX_PATH, current) ? to_utf8(current) : "C:\\";
    return path_environment_of(PathStyle::Windows, std::move(current_dir), identifier,
        [](UserFolder folder) -> std::optional<std::string> {
            if (folder == UserFolder::Temp) {
                wchar_t temp[MAX_PATH + 1] {};
                if (!GetTempPathW(MAX_PATH + 1, temp))
                    return std::nullopt;
                return to_utf8(temp);
            }
            if (folder == UserFolder::Resource)
                return to_utf8(parent_folder(executable_path()));
            // The known folder of each of the others, in UserFolder's order.
            static KNOWNFOLDERID const* const known[]
                = { &FOLDERID_Profile, nullptr, &FOLDERID_RoamingAppData, &FOLDERID_RoamingAppData,
                      &FOLDERID_LocalAppData, &FOLDERID_LocalAppData, &FOLDERID_Desktop, &FOLDERID_Documents,
                      &FOLDERID_Downloads, &FOLDERID_Music, &FOLDERID_Pictures, &FOLDERID_Public,
                      &FOLDERID_Templates, &FOLDERID_Videos };
            auto const index = static_cast<std::size_t>(folder);
            if (index >= std::size(known) || !known[index])
                return std::nullopt;
            return known_folder(*known[index]);
        });
}

bool developer_tools_for(WindowRecord const& record)
{
#ifdef NDEBUG
    // Release builds never offer them.
    (void)record;
    return false;
#else
    return record.devtools.value_or(true);
#endif
}

}

void run_event_loop()
{
    MSG message {};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The download notice's keys (Tab between its buttons, Escape, F6) before its buttons'.
        if (DownloadNoticeWindow::take_key_message(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

Win32App::Win32App(AppContext context, std::string invocation_key)
    : m_context(std::move(context))
    , m_invocation_key(std::move(invocation_key))
    , m_events(std::make_shared<EventBus>(*this))
{
    CommandRegistry registry = make_core_registry(
        app_info_of(m_context), path_environment(m_context.config.identity.identifier), m_events);
    m_window_commands = register_win32_commands(registry, *this);
    m_pipeline = std::make_unique<CallPipeline>(*m_context.authority, m_invocation_key, std::move(registry));
    m_app_origin_server = std::make_unique<AppOriginServer>(
        m_context.assets, serving_policy_of(m_context.config.app.security));
    m_permissions = std::make_unique<PermissionRequests>(
        hosted_origin(), [this](HWND owner, DevicePrompt const& prompt) {
            return ask_in_task_dialog(owner, m_context.package_info.name, prompt);
        });
}

Win32App::~Win32App()
{
    m_shutting_down = true;
    // Windows destroyed below must not reach their web views any more.
    for (auto& [label, window] : m_windows) {
        window->set_on_geometry_changed(nullptr);
        window->set_on_activated(nullptr);
        window->set_on_closing(nullptr);
        window->set_on_close_requested(nullptr);
    }
    m_webviews.clear();
    m_windows.clear();
    m_permissions.reset();
    m_environment.reset();
}

Result<ExitStatus> Win32App::run()
{
    // Once per process, before the first window exists.
    static DpiAwareness const awareness = make_process_dpi_aware(system_function_lookup());
    (void)awareness;

    if (auto icon = create_window_icon(m_context.default_window_icon))
        m_default_icon = std::move(*icon);
    else
        return icon.error();

    for (WindowRecord const& record : m_context.config.app.windows) {
        if (!record.create)
            continue;
        if (auto created = create_window(record); !created)
            return created.error();
    }
    if (m_windows.empty())
        return ExitStatus::Success;
    run_event_loop();
    if (m_startup_failure)
        return *m_startup_failure;
    return ExitStatus::Success;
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

NativeWindow* Win32App::find_window(std::string_view label) const
{
    auto const found = m_windows.find(label);
    return found == m_windows.end() ? nullptr : found->second.get();
}

WebView2Host* Win32App::find_webview(std::string_view label) const
{
    auto const found = m_webviews.find(label);
    return found == m_webviews.end() ? nullptr : found->second.get();
}

Result<void> Win32App::create_window(WindowRecord const& record)
{
    auto environment = shared_environment();
    if (!environment)
        return environment.error();
    if (auto admitted
        = (*environment)
              ->admit(record.label, environment_settings_of(record, m_context.config.identity.identifier));
        !admitted)
        return admitted.error();
    return add_window(record, true, [](NativeWindow& window, WebView2Setup setup) {
        return WebView2Host::create(window.hwnd(), window.record(), std::move(setup));
    });
}

Result<void> Win32App::add_window(
    WindowRecord const& record, bool configured, MakeWebView const& make_webview)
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
    auto environment = shared_environment();
    if (!environment)
        return environment.error();

    // A window of the program's own (not private) comes back as the user left it.
    std::shared_ptr<WindowPlacementKeeper> placement;
    WindowRecord placed = record;
    if (configured && !record.incognito) {
        if (auto folder = webview2_data_folder(record, m_context.config.identity.identifier)) {
            m_permissions->keep_in(*folder + L"\\" + to_wide(permission_record_file_name));
            placement = std::make_shared<WindowPlacementKeeper>(
                *folder + L"\\" + to_wide(window_state_file_name), record.label);
            if (auto saved = placement->saved())
                placed.maximized = saved->maximized;
        }
    }
    auto window = NativeWindow::create(WindowCreation {
        .record = placed,
        .window_class = *window_class,
        .icon = m_default_icon.get(),
        .owner = owner,
        .on_destroyed = [this](std::string const& label) { on_window_destroyed(label); },
    });
    if (!window)
        return window.error();
    NativeWindow* native = window->get();
    if (auto saved = placement ? placement->saved() : std::nullopt)
        WindowPlacementKeeper::place(native->hwnd(), *saved);
    WebView2Setup setup = webview_setup(**environment, record, configured);
    setup.close_window = [native] { native->close_now(); };
    setup.end_loading_backdrop = [native] { native->end_loading_backdrop(); };
    std::unique_ptr<WebView2Host> webview = make_webview(*native, std::move(setup));
    WebView2Host* host = webview.get();
    (*window)->set_on_geometry_changed([host, placement, native](bool moved) {
        if (placement)
            placement->follow(native->hwnd());
        if (moved)
            host->moved();
        else
            host->resize();
    });
    (*window)->set_on_activated([host] { host->focus(); });
    (*window)->set_on_closing([host, placement, native] {
        if (placement)
            placement->save(native->hwnd());
        host->close();
    });
    (*window)->set_on_close_requested([host] { host->request_close(); });
    m_webviews.emplace(record.label, std::move(webview));
    m_window_order.push_back(record.label);
    if (configured)
        m_families.opened(record.label);
    (*window)->show();
    m_windows.emplace(record.label, std::move(*window));
    return {};
}

Result<SharedEnvironment*> Win32App::shared_environment()
{
    if (!m_environment) {
        auto entered = enter_webview2_runtime();
        if (!entered)
            return entered.error();
        m_environment = std::move(*entered);
    }
    return m_environment.get();
}

WebView2Setup Win32App::webview_setup(
    SharedEnvironment& environment, WindowRecord const& record, bool configured)
{
    std::string const label = record.label;
    std::string const origin
        = windows_app_origin(record.use_https_scheme ? AppOriginScheme::Https : AppOriginScheme::Http);
    return WebView2Setup {
        .environment = environment,
        .app_origin_server = *m_app_origin_server,
        .app_origin = origin,
        .start_url = start_url_of(record.url, origin),
        .bridge_script = bridge_script(m_invocation_key, BridgeTransport::WebView2),
        .developer_tools = developer_tools_for(record),
        .on_message = [this, label](std::string_view page_url,
                          std::string_view text) { on_page_message(label, page_url, text); },
        .on_document_committed = [this, label] { m_events->document_committed(label, label); },
        .on_drop =
            [this](DropEvent const& drop) {
                if (m_drop_handler)
                    m_drop_handler(drop);
            },
        .on_new_window
        = [this, label](NewWindowRequest request) { open_page_window(label, std::move(request)); },
        .on_permission =
            [this](HWND window, webview2::ICoreWebView2* sender,
                webview2::ICoreWebView2PermissionRequestedEventArgs* args) {
                return m_permissions->answer(window, sender, args);
            },
        .permission_answers = m_permissions.get(),
        // A configured window that cannot be made ends start-up; a page's window just goes.
        .on_failed =
            [this, label, configured](std::string const& error) {
                if (configured) {
                    fail_startup(error);
                } else if (NativeWindow* window = find_window(label)) {
                    DestroyWindow(window->hwnd());
                }
            },
        .program_name = m_context.package_info.name,
    };
}

void Win32App::open_page_window(std::string const& opener_label, NewWindowRequest request)
{
    NativeWindow const* opener = find_window(opener_label);
    WebView2Host const* opener_webview = find_webview(opener_label);
    if (!opener || !opener_webview || m_shutting_down)
        return request.refuse();
    // The runtime counts no input events of the user's: a gesture is one request.
    PageWindowAnswer const answer = m_families.ask_to_open(PageWindowAsk {
        .opener = opener_label,
        .user_gesture = request.user_initiated(),
        .at = std::chrono::steady_clock::now(),
    });
    if (answer.verdict != WindowOpenVerdict::Open)
        return request.refuse();
    WindowRecord record = page_window_record(opener->record(), answer.label);
    // The size and place its page asked for, within the work area of the opener's monitor.
    MONITORINFO monitor { .cbSize = sizeof(MONITORINFO) };
    GetMonitorInfoW(MonitorFromWindow(opener->hwnd(), MONITOR_DEFAULTTONEAREST), &monitor);
    UINT const dpi = std::max<UINT>(dpi_for(opener->hwnd()), 1);
    auto const logical
        = [dpi](LONG physical) { return static_cast<int>(MulDiv(physical, 96, static_cast<int>(dpi))); };
    RECT const& work = monitor.rcWork;
    PageWindowFrame const frame = page_window_frame(request.features(),
        ScreenArea { .x = logical(work.left),
            .y = logical(work.top),
            .width = logical(work.right - work.left),
            .height = logical(work.bottom - work.top) },
        PageWindowFrame { .width = record.width, .height = record.height });
    record.width = frame.width;
    record.height = frame.height;
    if (frame.x && frame.y) {
        record.x = frame.x;
        record.y = frame.y;
        // The frame around the page on the work area too.
        record.prevent_overflow = true;
    }
    auto environment = opener_webview->environment();
    // Made from the message loop, not inside the runtime's event.
    auto pending = std::make_shared<NewWindowRequest>(std::move(request));
    post_task([this, record, environment, pending, opener_label] {
        if (m_shutting_down)
            return pending->refuse();
        auto added = add_window(record, false, [&](NativeWindow& window, WebView2Setup setup) {
            return WebView2Host::create_for_request(
                window.hwnd(), window.record(), std::move(setup), environment, std::move(*pending));
        });
        if (!added) {
            m_families.closed(record.label);
            pending->refuse();
        }
    });
}

void Win32App::fail_startup(std::string const& description)
{
    if (m_startup_failure)
        return;
    m_startup_failure = Error { description };
    PostQuitMessage(0);
}

void Win32App::on_page_message(std::string const& label, std::string_view page_url, std::string_view text)
{
    auto message = parse_bridge_message(text);
    if (!message)
        return;
    PageCall call {
        .command = std::move(message->command),
        .args = std::move(message->args),
        .window_label = label,
        .webview_label = label,
        .page_url = std::string(page_url),
        .invocation_key = std::move(message->invocation_key),
        .document_id = message->document_id,
    };
    std::optional<CallAnswer> answer = m_pipeline->handle(call);
    if (!answer)
        return;
    // The command may have closed the window.
    if (auto host = m_webviews.find(label); host != m_webviews.end())
        host->second->post_json(answer_message(message->document_id, message->call_id, *answer));
}

void Win32App::deliver(EventDelivery const& delivery)
{
    nlohmann::json const event {
        { "event", delivery.event },
        { "id", delivery.listener },
        { "payload", delivery.payload },
    };
    if (auto host = m_webviews.find(delivery.webview_label); host != m_webviews.end())
        host->second->post_json(callback_message(delivery.document_id, delivery.handler, event));
}

void Win32App::on_window_destroyed(std::string const& label)
{
    if (m_shutting_down)
        return;
    m_events->remove_webview(label, label);
    // The web view goes first, then the window object (its window procedure touches it no
    // more after this call).
    m_webviews.erase(label);
    m_windows.erase(label);
    std::erase(m_window_order, label);
    if (m_windows.empty()) {
        PostQuitMessage(0);
        return;
    }
    // The windows that go with this one are asked as the user's close would ask them (their
    // pages' leave prompts included), from the message loop; the program ends when the last
    // has gone.
    std::vector<std::string> const closing = m_families.closed(label);
    if (closing.empty())
        return;
    post_task([this, closing] {
        for (std::string const& going : closing) {
            if (WebView2Host* host = find_webview(going); host && !m_shutting_down)
                host->request_close();
        }
    });
}

}
