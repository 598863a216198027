#include "shell/gtk/gtk_app.h"

#include "content/app_origin.h"
#include "content/serving_policy.h"
#include "shell/app_info_of.h"
#include "shell/bridge/bridge_script.h"
#include "shell/bridge/caller_origin.h"
#include "shell/commands/core_registry.h"
#include "shell/commands/path_folders.h"
#include "shell/desktop/page_window.h"
#include "shell/desktop/start_url.h"
#include "shell/desktop/permission_record.h"
#include "shell/desktop/window_state.h"
#include "shell/gtk/committed_document.h"
#include "shell/gtk/data_folder.h"
#include "shell/gtk/device_permissions.h"
#include "shell/gtk/gtk_commands.h"
#include "shell/gtk/scheme_responder.h"
#include "shell/gtk/start_warmup.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/window_icons.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace orbelwick {

namespace {

// Gives a window a page opened the size and place its page asked for (WebKit leaves what
// window.open's features did not give at 0), within the work area of its monitor.
void place_page_window(GtkWindow* window, WebKitWindowProperties* properties)
{
    GdkRectangle asked {};
    webkit_window_properties_get_geometry(properties, &asked);
    WindowFeatures features;
    if (asked.width > 0)
        features.width = asked.width;
    if (asked.height > 0)
        features.height = asked.height;
    if (asked.x != 0 || asked.y != 0) {
        features.left = asked.x;
        features.top = asked.y;
    }
    ScreenArea area;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    if (GdkMonitor* monitor = native ? gdk_display_get_monitor_at_window(display, native)
                                     : gdk_display_get_primary_monitor(display)) {
        GdkRectangle work {};
        gdk_monitor_get_workarea(monitor, &work);
        area = ScreenArea { .x = work.x, .y = work.y, .width = work.width, .height = work.height };
    }
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    PageWindowFrame const frame = page_window_frame(
        features, area, PageWindowFrame { .width = double(width), .height = double(height) });
    gtk_window_resize(window, int(frame.width), int(frame.height));
    if (frame.x && frame.y)
        gtk_window_move(window, int(*frame.x), int(*frame.y));
}

// The base directories the `path` group knows, from the XDG folders of the user.
PathEnvironment path_environment(std::string const& identifier)
{
    std::error_code error;
    std::string current_dir = std::filesystem::current_path(error).string();
    if (error)
        current_dir = "/";
    return path_environment_of(PathStyle::Posix, std::move(current_dir), identifier,
        [](UserFolder folder) -> std::optional<std::string> {
            auto const special = [](GUserDirectory directory) -> std::optional<std::string> {
                if (char const* path = g_get_user_special_dir(directory))
                    return path;
                return std::nullopt;
            };
            switch (folder) {
            case UserFolder::Home:
                return g_get_home_dir();
            case UserFolder::Temp:
                return g_get_tmp_dir();
            case UserFolder::Data:
            case UserFolder::LocalData:
                return g_get_user_data_dir();
            case UserFolder::Config:
                return g_get_user_config_dir();
            case UserFolder::Cache:
                return g_get_user_cache_dir();
            case UserFolder::Desktop:
                return special(G_USER_DIRECTORY_DESKTOP);
            case UserFolder::Document:
                return special(G_USER_DIRECTORY_DOCUMENTS);
            case UserFolder::Download:
                return special(G_USER_DIRECTORY_DOWNLOAD);
            case UserFolder::Audio:
                return special(G_USER_DIRECTORY_MUSIC);
            case UserFolder::Picture:
                return special(G_USER_DIRECTORY_PICTURES);
            case UserFolder::Public:
                return special(G_USER_DIRECTORY_PUBLIC_SHARE);
            case UserFolder::Template:
                return special(G_USER_DIRECTORY_TEMPLATES);
            case UserFolder::Video:
                return special(G_USER_DIRECTORY_VIDEOS);
            case UserFolder::Resource: {
                std::error_code exe_error;
                auto const executable = std::filesystem::read_symlink("/proc/self/exe", exe_error);
                if (exe_error)
                    return std::nullopt;
                return executable.parent_path().string();
            }
            }
            return std::nullopt;
        });
}

}

GtkApp::GtkApp(AppContext context, InvocationKeys keys)
    : m_context(std::move(context))
    , m_bridge_scripts { .page = bridge_script({}, BridgeTransport::WebKit),
        .other_page = bridge_script({}, BridgeTransport::WebKit, other_page_bounds),
        .app_documents = bridge_posting_script(keys.marked),
        .other_documents = bridge_posting_script(keys.unmarked, other_page_bounds) }
    , m_events(std::make_shared<EventBus>(*this))
{
    CommandRegistry registry = make_core_registry(
        app_info_of(m_context), path_environment(m_context.config.identity.identifier), m_events);
    m_window_commands = register_gtk_commands(registry, *this);
    m_pipeline = std::make_unique<CallPipeline>(*m_context.authority, std::move(keys), std::move(registry));

    // A window a page opens: like its opener's, labelled "popup-<n>"; its pages are
    // callers like any other, judged by their own document and label.
    m_page_requests = std::make_unique<PageRequests>(
        [this](WebKitWebView* opener, PageGesture gesture) { return open_page_window(opener, gesture); });

    m_app_scheme = std::make_unique<AppScheme>(with_hosted_preconnect(
        make_scheme_server(m_context.assets, serving_policy_of(m_context.config.app.security))));

    WindowIcon const& icon = m_context.default_window_icon;
    if (icon.width > 0 && icon.height > 0
        && icon.pixels.size() == std::size_t(icon.width) * icon.height * 4) {
        // Refers to the constant pixels in place; GdkPixbuf never writes to them.
        m_default_icon = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(icon.pixels.data(),
            GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width), static_cast<int>(icon.height),
            static_cast<int>(icon.width * 4), nullptr, nullptr));
    }
    m_window_icons = decode_window_icons();
}

GtkApp::~GtkApp()
{
    // Windows first (their web views hold the web contexts), then wait for requests that
    // are still being served from the context's assets.
    if (m_reap_source != 0)
        g_source_remove(m_reap_source);
    m_windows.clear();
    m_closed_windows.clear();
    if (m_app_scheme)
        m_app_scheme->wait_until_idle();
    m_web_contexts.clear();
}

Result<ExitStatus> GtkApp::run()
{
    m_loop.reset(g_main_loop_new(nullptr, FALSE));
    // Start-up runs once the loop is running.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer self) -> gboolean {
            auto* app = static_cast<GtkApp*>(self);
            try {
                if (auto started = app->start_up(); !started) {
                    app->m_startup_failure = started.error();
                    app->quit(ExitStatus::StartupFailure);
                }
            } catch (...) {
                app->m_startup_failure = Error { "unexpected failure while creating the windows" };
                app->quit(ExitStatus::StartupFailure);
            }
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    if (!m_exit_status)
        g_main_loop_run(m_loop.get());
    ExitStatus const status = m_exit_status.value_or(ExitStatus::Success);
    // A failed start-up leaves no window behind.
    m_windows.clear();
    if (m_startup_failure)
        return *m_startup_failure;
    return status;
}

Result<void> GtkApp::start_up()
{
    for (WindowRecord const& record : m_context.config.app.windows) {
        if (!record.create)
            continue;
        if (auto created = create_window(record); !created)
            return created.error();
    }
    return {};
}

void GtkApp::quit(ExitStatus status)
{
    if (m_exit_status)
        return;
    m_exit_status = status;
    if (m_loop)
        g_main_loop_quit(m_loop.get());
}

Result<BrowserWindow*> GtkApp::create_window(WindowRecord record)
{
    return create_window(std::move(record), nullptr);
}

Result<BrowserWindow*> GtkApp::create_window(WindowRecord record, WebKitWebView* opener)
{
    if (find_window(record.label))
        return Error { "a window with label `" + record.label + "` already exists" };

    BrowserWindow::Environment environment;
    environment.web_context = web_context_for(record);
    environment.bridge_scripts = m_bridge_scripts;
    environment.icon = m_default_icon.get();
    for (auto const& icon : m_window_icons)
        environment.icons.push_back(icon.get());
    environment.program_name = m_context.package_info.name;
    if (record.parent) {
        BrowserWindow* parent = find_window(*record.parent);
        if (!parent)
            return Error { "the parent window `" + *record.parent + "` of window `" + record.label
                + "` does not exist" };
        environment.parent = parent->window();
    }
    environment.on_message
        = [this](BrowserWindow& window, std::string_view text) { on_page_message(window, text); };
    environment.on_drop = [this](DropEvent const& drop) {
        if (m_drop_handler)
            m_drop_handler(drop);
    };
    environment.on_destroyed = [this](BrowserWindow& window) { on_window_destroyed(window); };
    environment.related_view = opener;
    if (!opener && !record.incognito) {
        environment.window_state_file
            = website_data_folders(record.data_directory, m_context.config.identity.identifier).data
            / window_state_file_name;
    }

    std::string const start_url = start_url_of(record.url, linux_app_origin());
    auto created = BrowserWindow::create(std::move(record), start_url, std::move(environment));
    if (!created)
        return created.error();
    m_windows.push_back(std::move(created).value());
    std::string const label = m_windows.back()->label();
    // A new document owns nothing of the one before it: not the listeners it added.
    track_committed_document(m_windows.back()->web_view(),
        [this, label](WebKitWebView*) { m_events->document_committed(label, label); });
    m_page_requests->attach(m_windows.back()->web_view(), opener != nullptr);
    if (!opener)
        m_families.opened(label);
    return m_windows.back().get();
}

void GtkApp::present() noexcept
{
    for (auto const& window : m_windows) {
        GtkWindow* native = window->window();
        if (!native || !gtk_widget_get_visible(GTK_WIDGET(native)))
            continue;
        gtk_window_present(native);
        // A start from a launcher waits for this before it stops showing that it is busy.
        gdk_notify_startup_complete();
        return;
    }
}

BrowserWindow* GtkApp::find_window(std::string_view label) const
{
    for (auto const& window : m_windows) {
        if (window->label() == label && window->window())
            return window.get();
    }
    return nullptr;
}

std::vector<BrowserWindow*> GtkApp::windows() const
{
    std::vector<BrowserWindow*> open;
    for (auto const& window : m_windows) {
        if (window->window())
            open.push_back(window.get());
    }
    return open;
}

WebKitWebContext* GtkApp::web_context_for(WindowRecord const& record)
{
    WebsiteDataFolders const folders
        = website_data_folders(record.data_directory, m_context.config.identity.identifier);
    std::string key = record.incognito ? std::string("private") : "folder:" + folders.data.string();
    if (record.proxy_url)
        key += "|proxy:" + record.proxy_url->to_string();
    if (auto found = m_web_contexts.find(key); found != m_web_contexts.end())
        return found->second.get();

    GObjectPtr<WebKitWebsiteDataManager> manager;
    if (record.incognito) {
        manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
    } else {
        // Made private before WebKit opens them. Should that fail, WebKit still runs (it
        // cannot write there either, or the folder is someone else's): say so and go on.
        if (auto made = make_private_folders(folders); !made)
            g_log("orbelwick", G_LOG_LEVEL_WARNING, "%s", made.error().message.c_str());
        manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(
            webkit_website_data_manager_new("base-data-directory", folders.data.c_str(),
                "base-cache-directory", folders.cache.c_str(), nullptr));
        // Cookies are kept on disk too, so a second start finds them.
        webkit_cookie_manager_set_persistent_storage(
            webkit_website_data_manager_get_cookie_manager(manager.get()), folders.cookies.c_str(),
            WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    if (record.proxy_url) {
        std::string const proxy = record.proxy_url->to_string();
        GOwned<WebKitNetworkProxySettings, webkit_network_proxy_settings_free> const proxy_settings(
            webkit_network_proxy_settings_new(proxy.c_str(), nullptr));
        webkit_website_data_manager_set_network_proxy_settings(
            manager.get(), WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy_settings.get());
    }

    auto context = GObjectPtr<WebKitWebContext>::adopt(
        webkit_web_context_new_with_website_data_manager(manager.get()));
    m_app_scheme->register_on(context.get());
    if (!record.proxy_url)
        prefetch_hosted_host(context.get());
    // Language tags, whatever the locale ("C" is no language for a site).
    std::vector<std::string> const languages = system_accept_languages();
    std::vector<char const*> language_list;
    for (std::string const& language : languages)
        language_list.push_back(language.c_str());
    language_list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context.get(), language_list.data());
    keep_device_answers(context.get(),
        record.incognito ? std::nullopt : std::optional(folders.data / permission_record_file_name));
    WebKitWebContext* result = context.get();
    m_web_contexts.emplace(std::move(key), std::move(context));
    return result;
}

void GtkApp::on_page_message(BrowserWindow& window, std::string_view text)
{
    auto message = read_posted_bridge_message(text, *m_pipeline);
    if (!message)
        return;
    // The caller is a top-level document of this web view: the bridge lives only there.
    // The key it carried says whether the shell made it one of its own pages (the call
    // pipeline decides with it); its URL is the one WebKit reported when the web view's
    // current document committed, never one the message names nor the view's active URI.
    // A window a page opened shares its opener's bridge (WebKit gives related web views
    // one user content manager), so the message may come from any window of that family:
    // it is judged as from the least trusted of them, and answered in all of them, where
    // the document id picks the one that asked.
    std::vector<BrowserWindow*> const family = family_of(window);
    std::vector<std::string> committed;
    std::vector<FamilyWindow> members;
    std::size_t receiver = 0;
    for (BrowserWindow* member : family)
        committed.push_back(committed_document_uri(member->web_view()));
    for (std::size_t i = 0; i < family.size(); ++i) {
        if (family[i] == &window)
            receiver = i;
        members.push_back(FamilyWindow {
            .label = family[i]->label(),
            .committed_url = committed[i],
            .opened_by_page = m_families.is_opened_by_page(family[i]->label()),
        });
    }
    std::size_t const judged = least_trusted_window(members, receiver);
    std::string const label = family[judged]->label();
    PageCall call {
        .command = std::move(message->command),
        .args = std::move(message->args),
        .window_label = label,
        .webview_label = label,
        .page_url = committed[judged],
        .invocation_key = std::move(message->invocation_key),
        .document_id = message->document_id,
    };
    std::optional<CallAnswer> answer = m_pipeline->handle(call);
    if (!answer)
        return;
    // The command may have closed windows.
    std::string const script = answer_script(message->document_id, message->call_id, *answer);
    std::string const settled = settled_script(message->document_id, message->call_id);
    std::vector<std::string> labels;
    for (BrowserWindow* member : family)
        labels.push_back(member->label());
    for (std::string const& member_label : labels) {
        if (BrowserWindow* still_open = find_window(member_label)) {
            still_open->evaluate_script(script);
            still_open->evaluate_script(settled, bridge_script_world);
        }
    }
}

WebKitWebView* GtkApp::open_page_window(WebKitWebView* opener, PageGesture gesture)
{
    BrowserWindow const* from = nullptr;
    for (BrowserWindow* window : windows()) {
        if (window->web_view() == opener)
            from = window;
    }
    if (!from)
        return nullptr;
    PageWindowAnswer const answer = m_families.ask_to_open(PageWindowAsk {
        .opener = from->label(),
        .user_gesture = gesture.user_gesture,
        .input_serial = gesture.input_serial,
        .at = std::chrono::steady_clock::now(),
    });
    // The shell's diagnostic log; once for a page that keeps asking, not per request.
    if (answer.log)
        g_log("orbelwick", G_LOG_LEVEL_DEBUG, "a new window for a page of window `%s` %s",
            answer.family.c_str(), std::string(describe(answer.verdict)).c_str());
    if (answer.verdict != WindowOpenVerdict::Open)
        return nullptr;
    auto created = create_window(page_window_record(from->record(), answer.label), opener);
    if (!created) {
        m_families.closed(answer.label);
        return nullptr;
    }
    // The size and place the page asked for are known once WebKit is ready to show the view.
    g_signal_connect(created.value()->web_view(), "ready-to-show",
        G_CALLBACK(+[](WebKitWebView* view, gpointer) {
            GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
            if (GTK_IS_WINDOW(toplevel))
                place_page_window(GTK_WINDOW(toplevel), webkit_web_view_get_window_properties(view));
        }),
        nullptr);
    return created.value()->web_view();
}

std::vector<BrowserWindow*> GtkApp::family_of(BrowserWindow const& window) const
{
    std::vector<BrowserWindow*> family;
    for (std::string const& label : m_families.family_of(window.label())) {
        if (BrowserWindow* member = find_window(label))
            family.push_back(member);
    }
    if (family.empty())
        family.push_back(const_cast<BrowserWindow*>(&window));
    return family;
}

void GtkApp::on_window_destroyed(BrowserWindow& window)
{
    std::string const label = window.label();
    m_events->remove_webview(label, label);
    // Deleted later, outside the signal emission (and any of its own callbacks) that is
    // destroying it.
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
        if (it->get() == &window) {
            m_closed_windows.push_back(std::move(*it));
            m_windows.erase(it);
            break;
        }
    }
    if (m_reap_source == 0) {
        m_reap_source = g_idle_add(
            [](gpointer self) -> gboolean {
                auto* app = static_cast<GtkApp*>(self);
                app->m_reap_source = 0;
                app->m_closed_windows.clear();
                return G_SOURCE_REMOVE;
            },
            this);
    }

    // Windows that pages opened belong to the window they came from and go with it; the
    // program ends with the last of its own windows, whatever pages have left open.
    for (std::string const& going_label : m_families.closed(label)) {
        if (BrowserWindow* open = find_window(going_label))
            gtk_widget_destroy(GTK_WIDGET(open->window()));
    }
    if (windows().empty())
        quit(ExitStatus::Success);
}

void GtkApp::deliver(EventDelivery const& delivery)
{
    nlohmann::json const event {
        { "event", delivery.event },
        { "id", delivery.listener },
        { "payload", delivery.payload },
    };
    if (BrowserWindow* window = find_window(delivery.webview_label))
        window->evaluate_script(callback_script(delivery.document_id, delivery.handler, event));
}

}
