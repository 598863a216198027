#include "shell/win32/webview2_host.h"

#include "content/app_origin.h"
#include "settings/url.h"
#include "shell/win32/wide_text.h"

#include <shellapi.h>
#include <shlwapi.h>

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using ControllerCompletedHandler
    = Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using AddScriptCompletedHandler
    = Callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;
using WebResourceRequestedHandler = Callback<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
    ICoreWebView2WebResourceRequestedEventArgs*>;
using WebMessageReceivedHandler = Callback<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
    ICoreWebView2WebMessageReceivedEventArgs*>;
using NewWindowRequestedHandler = Callback<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
    ICoreWebView2NewWindowRequestedEventArgs*>;

// scheme, host, port: equal for same-origin URLs.
std::optional<std::tuple<std::string, std::string, std::optional<std::uint16_t>>> origin_of(
    std::string_view url)
{
    auto parsed = parse_url(url);
    if (!parsed)
        return std::nullopt;
    return std::make_tuple(parsed->scheme, parsed->host, parsed->port_or_default());
}

}

NewWindowDecision decide_new_window(std::string_view uri, std::string_view page_url, bool user_initiated)
{
    auto const target = parse_url(uri);
    if (!target || (target->scheme != "http" && target->scheme != "https"))
        return NewWindowDecision::Refuse;
    if (!user_initiated || app_origin_of_url(uri))
        return NewWindowDecision::LeaveToRuntime;
    auto const page = origin_of(page_url);
    if (page && *page == origin_of(uri))
        return NewWindowDecision::LeaveToRuntime;
    return NewWindowDecision::OpenInBrowser;
}

WebView2Host::WebView2Host(HWND parent, WindowRecord const& record, WebView2Setup setup)
    : m_parent(parent)
    , m_record(record)
    , m_setup(std::move(setup))
    , m_self(std::make_shared<WebView2Host*>(this))
{
}

Result<std::unique_ptr<WebView2Host>> WebView2Host::create(
    HWND parent, WindowRecord const& record, WebView2Setup setup)
{
    std::unique_ptr<WebView2Host> host(new WebView2Host(parent, record, std::move(setup)));
    std::weak_ptr<WebView2Host*> self = host->m_self;
    auto started = create_webview2_environment(host->m_setup.entry, host->m_setup.data_folder,
        host->m_setup.browser_arguments,
        [self](HRESULT result, ComPtr<ICoreWebView2Environment> environment) {
            if (auto alive = self.lock())
                (*alive)->on_environment(result, std::move(environment));
        });
    if (!started)
        return started.error();
    return host;
}

WebView2Host::~WebView2Host()
{
    m_self.reset();
    if (m_webview) {
        if (m_resource_token)
            m_webview->remove_WebResourceRequested(*m_resource_token);
        if (m_message_token)
            m_webview->remove_WebMessageReceived(*m_message_token);
        if (m_new_window_token)
            m_webview->remove_NewWindowRequested(*m_new_window_token);
    }
    m_webview.reset();
    if (m_controller)
        m_controller->Close();
    m_controller.reset();
    m_environment.reset();
}

void WebView2Host::fail(std::string const& error)
{
    if (auto on_failed = std::move(m_setup.on_failed))
        on_failed(error);
}

void WebView2Host::on_environment(HRESULT result, ComPtr<ICoreWebView2Environment> environment)
{
    if (FAILED(result) || !environment)
        return fail(hresult_text("creating the WebView2 environment", FAILED(result) ? result : E_POINTER));
    m_environment = std::move(environment);
    std::weak_ptr<WebView2Host*> self = m_self;
    auto handler = ControllerCompletedHandler::make(
        iid_controller_completed_handler, [self](HRESULT result, ICoreWebView2Controller* controller) {
            if (auto alive = self.lock())
                (*alive)->on_controller(result, ComPtr<ICoreWebView2Controller>::retain(controller));
            return S_OK;
        });
    HRESULT const started = m_environment->CreateCoreWebView2Controller(m_parent, handler.get());
    if (FAILED(started))
        fail(hresult_text("CreateCoreWebView2Controller", started));
}

void WebView2Host::on_controller(HRESULT result, ComPtr<ICoreWebView2Controller> controller)
{
    if (FAILED(result) || !controller)
        return fail(hresult_text("creating the WebView2 controller", FAILED(result) ? result : E_POINTER));
    m_controller = std::move(controller);
    if (HRESULT got = m_controller->get_CoreWebView2(m_webview.put()); FAILED(got) || !m_webview)
        return fail(hresult_text("ICoreWebView2Controller::get_CoreWebView2", FAILED(got) ? got : E_POINTER));

    apply_settings();
    std::weak_ptr<WebView2Host*> self = m_self;

    // The app origin: every request under it is answered by the shell.
    EventToken token {};
    auto resources = WebResourceRequestedHandler::make(iid_web_resource_requested_handler,
        [self](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            auto alive = self.lock();
            return alive ? (*alive)->serve(args) : S_OK;
        });
    if (SUCCEEDED(m_webview->add_WebResourceRequested(resources.get(), &token)))
        m_resource_token = token;
    std::wstring const filter = to_wide(m_setup.app_origin + "/*");
    m_webview->AddWebResourceRequestedFilter(filter.c_str(), web_resource_context_all);

    auto messages = WebMessageReceivedHandler::make(iid_web_message_received_handler,
        [self](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
            auto alive = self.lock();
            return alive ? (*alive)->receive(args) : S_OK;
        });
    if (SUCCEEDED(m_webview->add_WebMessageReceived(messages.get(), &token)))
        m_message_token = token;

    auto windows = NewWindowRequestedHandler::make(iid_new_window_requested_handler,
        [self](ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) {
            auto alive = self.lock();
            return alive ? (*alive)->new_window(sender, args) : S_OK;
        });
    if (SUCCEEDED(m_webview->add_NewWindowRequested(windows.get(), &token)))
        m_new_window_token = token;

    resize();
    m_controller->put_IsVisible(TRUE);
    if (m_record.focus && m_record.focusable)
        m_controller->MoveFocus(0);
    if (m_record.drag_drop_enabled)
        take_over_drop_targets(m_parent, m_record.label, m_setup.on_drop);

    // The first navigation waits until the bridge is in place for every document.
    std::wstring const script = to_wide(m_setup.bridge_script);
    auto added = AddScriptCompletedHandler::make(iid_add_script_completed_handler, [self](HRESULT, LPCWSTR) {
        auto alive = self.lock();
        if (alive && (*alive)->m_webview) {
            std::wstring const start = to_wide((*alive)->m_setup.start_url);
            (*alive)->m_webview->Navigate(start.c_str());
        }
        return S_OK;
    });
    if (HRESULT added_script = m_webview->AddScriptToExecuteOnDocumentCreated(script.c_str(), added.get());
        FAILED(added_script))
        fail(hresult_text("AddScriptToExecuteOnDocumentCreated", added_script));
}

void WebView2Host::apply_settings()
{
    ComPtr<ICoreWebView2Settings> settings;
    if (FAILED(m_webview->get_Settings(settings.put())) || !settings)
        return;
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsScriptEnabled(m_record.javascript_disabled ? FALSE : TRUE);
    settings->put_IsWebMessageEnabled(TRUE);
    settings->put_AreHostObjectsAllowed(FALSE);
    settings->put_IsZoomControlEnabled(m_record.zoom_hotkeys_enabled ? TRUE : FALSE);
    settings->put_AreDevToolsEnabled(m_setup.developer_tools ? TRUE : FALSE);
    settings->put_AreDefaultContextMenusEnabled(m_setup.developer_tools ? TRUE : FALSE);
    // The later settings interfaces exist from the runtime versions that introduced them.
    if (m_record.user_agent) {
        if (auto settings2 = settings.query<ICoreWebView2Settings2>(iid_settings2)) {
            std::wstring const agent = to_wide(*m_record.user_agent);
            settings2->put_UserAgent(agent.c_str());
        }
    }
    if (auto settings4 = settings.query<ICoreWebView2Settings4>(iid_settings4))
        settings4->put_IsGeneralAutofillEnabled(m_record.general_autofill_enabled ? TRUE : FALSE);
    if (auto settings5 = settings.query<ICoreWebView2Settings5>(iid_settings5))
        settings5->put_IsPinchZoomEnabled(m_record.zoom_hotkeys_enabled ? TRUE : FALSE);
}

HRESULT WebView2Host::serve(ICoreWebView2WebResourceRequestedEventArgs* args)
{
    if (!args || !m_environment)
        return E_INVALIDARG;
    ComPtr<ICoreWebView2WebResourceRequest> request;
    TaskMemString uri;
    if (FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(uri.put())))
        return E_FAIL;
    std::string const url = to_utf8(uri.text());
    // Only the app origin is ours; the filter should have let nothing else through.
    if (!url.starts_with(m_setup.app_origin))
        return S_OK;
    AppOriginAnswer const answer = m_setup.app_origin_server.serve(url, m_setup.app_origin);
    auto stream = ComPtr<IStream>::adopt(SHCreateMemStream(
        answer.body.empty() ? nullptr : answer.body.data(), static_cast<UINT>(answer.body.size())));
    if (!stream)
        return E_OUTOFMEMORY;
    std::wstring const reason = to_wide(answer.reason);
    std::wstring const headers = to_wide(answer.headers);
    ComPtr<ICoreWebView2WebResourceResponse> response;
    HRESULT const made = m_environment->CreateWebResourceResponse(
        stream.get(), answer.status, reason.c_str(), headers.c_str(), response.put());
    if (FAILED(made))
        return made;
    return args->put_Response(response.get());
}

HRESULT WebView2Host::receive(ICoreWebView2WebMessageReceivedEventArgs* args)
{
    if (!args)
        return E_INVALIDARG;
    // The caller's URL is the runtime's own record of the sending document, never what the
    // message says about itself; only the top-level document's messages arrive here.
    TaskMemString source;
    TaskMemString text;
    if (FAILED(args->get_Source(source.put())) || FAILED(args->TryGetWebMessageAsString(text.put())))
        return S_OK;
    if (m_setup.on_message)
        m_setup.on_message(to_utf8(source.text()), to_utf8(text.text()));
    return S_OK;
}

HRESULT WebView2Host::new_window(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args)
{
    if (!args)
        return E_INVALIDARG;
    TaskMemString uri;
    if (FAILED(args->get_Uri(uri.put())))
        return S_OK;
    BOOL user_initiated = FALSE;
    args->get_IsUserInitiated(&user_initiated);
    TaskMemString page;
    if (sender)
        sender->get_Source(page.put());
    switch (decide_new_window(to_utf8(uri.text()), to_utf8(page.text()), user_initiated != FALSE)) {
    case NewWindowDecision::LeaveToRuntime:
        return S_OK;
    case NewWindowDecision::OpenInBrowser: {
        std::wstring const target = uri.text();
        ShellExecuteW(nullptr, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return args->put_Handled(TRUE);
    }
    case NewWindowDecision::Refuse:
        return args->put_Handled(TRUE);
    }
    return S_OK;
}

void WebView2Host::resize()
{
    if (!m_controller)
        return;
    RECT bounds {};
    GetClientRect(m_parent, &bounds);
    m_controller->put_Bounds(bounds);
}

void WebView2Host::moved()
{
    if (m_controller)
        m_controller->NotifyParentWindowPositionChanged();
}

void WebView2Host::post_json(std::string const& json)
{
    if (!m_webview)
        return;
    std::wstring const text = to_wide(json);
    m_webview->PostWebMessageAsJson(text.c_str());
}

}
