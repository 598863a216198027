// A stand-in for the WebView2 runtime, for the Windows tests under Wine (where the real
// runtime cannot run). It exports CreateCoreWebView2EnvironmentWithOptions as the
// program's runtime contract says (shell/win32/webview2_loader.h) and implements the
// documented interfaces as far as the program uses them: completion handlers are called
// later from the message loop, event handlers are kept and called with event arguments,
// web resource requests go to the handlers whose filter matches, and settings keep their
// values.
//
// Everything it is handed goes to "record.txt" beside this DLL, one "name<TAB>value" line
// per fact (values with "\\", "\n", "\r" and "\t" escaped); the body of the start page's
// response goes to "response-body.bin". When "scenario.txt" lies beside the DLL, its
// lines run one after another once the first page has been served:
//   call <source URL> <command>     a bridge call with the run's key (from the bridge script)
//   forged <source URL> <command>   the same with a wrong key
//   new-window <URI> <user|script>  a new-window request, user-initiated or not
//   close                           WM_CLOSE to the web view's parent window
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <oleidl.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace orbelwick::webview2;
using orbelwick::win32::ComObject;
using orbelwick::win32::ComPtr;
using orbelwick::win32::task_mem_copy;

HMODULE this_module()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&this_module), &module);
    return module;
}

std::wstring beside_this(wchar_t const* name)
{
    wchar_t path[MAX_PATH] {};
    GetModuleFileNameW(this_module(), path, MAX_PATH);
    std::wstring folder(path);
    folder.erase(folder.find_last_of(L'\\') + 1);
    return folder + name;
}

std::string utf8(std::wstring const& wide)
{
    if (wide.empty())
        return {};
    int const length
        = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), length, nullptr, nullptr);
    return text;
}

std::wstring wide(std::string const& text)
{
    if (text.empty())
        return {};
    int const length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), length);
    return result;
}

void record(std::string const& name, std::string const& value)
{
    std::string line = name + "\t";
    for (char c : value) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        case '\t':
            line += "\\t";
            break;
        default:
            line += c;
        }
    }
    line += "\n";
    if (FILE* file = _wfopen(beside_this(L"record.txt").c_str(), L"ab")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}

void record(std::string const& name, std::wstring const& value) { record(name, utf8(value)); }

// Work for later, run from the application's message loop (thread timers).
std::map<UINT_PTR, std::function<void()>>& pending()
{
    static std::map<UINT_PTR, std::function<void()>> work;
    return work;
}

void CALLBACK run_later(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    auto found = pending().find(id);
    if (found == pending().end())
        return;
    auto work = std::move(found->second);
    pending().erase(found);
    work();
}

void later(std::function<void()> work, UINT delay = 10)
{
    UINT_PTR const id = SetTimer(nullptr, 0, delay, run_later);
    pending()[id] = std::move(work);
}

template<typename Interface> ComPtr<Interface> keep(Interface* object)
{
    return ComPtr<Interface>::retain(object);
}

class Settings final : public ComObject<ICoreWebView2Settings5> {
public:
    Settings()
        : ComObject(iid_settings5)
    {
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        for (GUID const* known : { &iid_settings, &iid_settings2, &iid_settings3, &iid_settings4 }) {
            if (IsEqualGUID(iid, *known)) {
                *object = static_cast<ICoreWebView2Settings5*>(this);
                AddRef();
                return S_OK;
            }
        }
        return ComObject::QueryInterface(iid, object);
    }
#define ORBELWICK_SETTING(name)                                                                              \
    HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override                                                \
    {                                                                                                        \
        record("setting", std::string(#name " ") + (value ? "1" : "0"));                                     \
        return S_OK;                                                                                         \
    }
    ORBELWICK_SETTING(IsScriptEnabled)
    ORBELWICK_SETTING(IsWebMessageEnabled)
    ORBELWICK_SETTING(IsStatusBarEnabled)
    ORBELWICK_SETTING(AreDevToolsEnabled)
    ORBELWICK_SETTING(AreDefaultContextMenusEnabled)
    ORBELWICK_SETTING(AreHostObjectsAllowed)
    ORBELWICK_SETTING(IsZoomControlEnabled)
    ORBELWICK_SETTING(IsGeneralAutofillEnabled)
    ORBELWICK_SETTING(IsPinchZoomEnabled)
#undef ORBELWICK_SETTING
    HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override
    {
        record("setting", "UserAgent " + utf8(value ? value : L""));
        return S_OK;
    }
};

class Response final : public ComObject<ICoreWebView2WebResourceResponse> {
public:
    Response(IStream* content, int status, std::wstring reason, std::wstring headers)
        : ComObject(iid_web_resource_response)
        , content(keep(content))
        , status(status)
        , reason(std::move(reason))
        , headers(std::move(headers))
    {
    }
    ComPtr<IStream> content;
    int status;
    std::wstring reason;
    std::wstring headers;
};

class Request final : public ComObject<ICoreWebView2WebResourceRequest> {
public:
    explicit Request(std::wstring uri)
        : ComObject(iid_web_resource_request)
        , m_uri(std::move(uri))
    {
    }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override
    {
        *uri = task_mem_copy(m_uri);
        return S_OK;
    }

private:
    std::wstring m_uri;
};

class ResourceRequestedArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
public:
    explicit ResourceRequestedArgs(std::wstring uri)
        : ComObject(iid_web_resource_requested_args)
        , m_request(ComPtr<ICoreWebView2WebResourceRequest>::adopt(new Request(std::move(uri))))
    {
    }
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override
    {
        m_request->AddRef();
        *request = m_request.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override
    {
        // Only responses made by this environment are taken.
        response_object = keep(static_cast<Response*>(response));
        return S_OK;
    }
    ComPtr<Response> response_object;

private:
    ComPtr<ICoreWebView2WebResourceRequest> m_request;
};

class MessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
public:
    MessageArgs(std::wstring source, std::wstring text)
        : ComObject(iid_web_message_received_args)
        , m_source(std::move(source))
        , m_text(std::move(text))
    {
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override
    {
        *source = task_mem_copy(m_source);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* message) override
    {
        *message = task_mem_copy(m_text);
        return S_OK;
    }

private:
    std::wstring m_source;
    std::wstring m_text;
};

class NewWindowArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
public:
    NewWindowArgs(std::wstring uri, bool user)
        : ComObject(iid_new_window_requested_args)
        , m_uri(std::move(uri))
        , m_user(user)
    {
    }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override
    {
        *uri = task_mem_copy(m_uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override
    {
        handled = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override
    {
        *user = m_user;
        return S_OK;
    }
    BOOL handled { FALSE };

private:
    std::wstring m_uri;
    bool m_user;
};

// The drop target the web view's own window starts with; the program replaces it.
class RuntimeDropTarget final : public ComObject<IDropTarget> {
public:
    RuntimeDropTarget()
        : ComObject(IID_IDropTarget)
    {
    }
    ~RuntimeDropTarget() override { record("runtime_drop_target", "released"); }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
};

class Environment;

class WebView final : public ComObject<ICoreWebView2> {
public:
    WebView(Environment* environment, HWND parent)
        : ComObject(iid_webview)
        , m_environment(environment)
        , m_parent(parent)
        , m_settings(ComPtr<ICoreWebView2Settings5>::adopt(new Settings()))
    {
    }

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override
    {
        m_settings->AddRef();
        *settings = m_settings.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override
    {
        *uri = task_mem_copy(m_source.empty() ? L"about:blank" : m_source);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override
    {
        record("navigate", uri);
        std::wstring const target = uri;
        AddRef();
        later([this, target] {
            load(target);
            Release();
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR javascript,
        ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override
    {
        m_script = javascript ? javascript : L"";
        record("script_added", std::to_string(m_script.size()));
        auto kept = keep(handler);
        later([kept] {
            if (kept)
                kept->Invoke(S_OK, L"1");
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override
    {
        record("answer", json ? json : L"");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
        ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken* token) override
    {
        token->value = ++m_next_token;
        m_message_handlers[token->value] = keep(handler);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) override
    {
        m_message_handlers.erase(token.value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
        ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken* token) override
    {
        token->value = ++m_next_token;
        m_window_handlers[token->value] = keep(handler);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) override
    {
        m_window_handlers.erase(token.value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* handler, EventToken* token) override
    {
        token->value = ++m_next_token;
        m_resource_handlers[token->value] = keep(handler);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken token) override
    {
        m_resource_handlers.erase(token.value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int context) override
    {
        record("filter", utf8(uri ? uri : L"") + " " + std::to_string(context));
        m_filters.push_back(uri ? uri : L"");
        return S_OK;
    }

    void drop_handlers()
    {
        m_message_handlers.clear();
        m_window_handlers.clear();
        m_resource_handlers.clear();
    }

private:
    // A filter's "*" matches any run of characters.
    static bool matches(std::wstring const& filter, std::wstring const& uri)
    {
        auto const star = filter.find(L'*');
        if (star == std::wstring::npos)
            return filter == uri;
        return uri.compare(0, star, filter, 0, star) == 0;
    }

    void load(std::wstring const& uri)
    {
        m_source = uri;
        bool filtered = false;
        for (auto const& filter : m_filters)
            filtered = filtered || matches(filter, uri);
        if (filtered) {
            auto args = ComPtr<ResourceRequestedArgs>::adopt(new ResourceRequestedArgs(uri));
            for (auto const& [token, handler] : std::map(m_resource_handlers))
                handler->Invoke(this, args.get());
            save(args->response_object.get());
        }
        load_scenario();
        later([this] { next_step(); }, 50);
        AddRef();
    }

    void save(Response* response)
    {
        if (!response) {
            record("response", "none");
            return;
        }
        record("response_status", std::to_string(response->status));
        record("response_reason", response->reason);
        record("response_headers", response->headers);
        std::string body;
        if (response->content) {
            LARGE_INTEGER start {};
            response->content->Seek(start, STREAM_SEEK_SET, nullptr);
            char buffer[4096];
            ULONG read = 0;
            while (SUCCEEDED(response->content->Read(buffer, sizeof buffer, &read)) && read > 0)
                body.append(buffer, read);
        }
        if (FILE* file = _wfopen(beside_this(L"response-body.bin").c_str(), L"wb")) {
            std::fwrite(body.data(), 1, body.size(), file);
            std::fclose(file);
        }
        record("response_body_size", std::to_string(body.size()));
    }

    void load_scenario()
    {
        if (m_scenario_loaded)
            return;
        m_scenario_loaded = true;
        FILE* file = _wfopen(beside_this(L"scenario.txt").c_str(), L"rb");
        if (!file)
            return;
        char line[4096];
        while (std::fgets(line, sizeof line, file)) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            if (!text.empty())
                m_steps.push_back(text);
        }
        std::fclose(file);
    }

    // The run's key, as the bridge script carries it: `var key = "<key>";`.
    std::string invocation_key() const
    {
        std::string const script = utf8(m_script);
        std::string const marker = "var key = \"";
        auto const start = script.find(marker);
        if (start == std::string::npos)
            return {};
        auto const end = script.find('"', start + marker.size());
        return script.substr(start + marker.size(), end - start - marker.size());
    }

    void next_step()
    {
        if (m_steps.empty()) {
            Release();
            return;
        }
        std::string const step = m_steps.front();
        m_steps.pop_front();
        auto const first = step.find(' ');
        std::string const verb = step.substr(0, first);
        std::string const rest = first == std::string::npos ? "" : step.substr(first + 1);
        auto const second = rest.find(' ');
        std::string const one = rest.substr(0, second);
        std::string const two = second == std::string::npos ? "" : rest.substr(second + 1);
        record("step", step);
        if (verb == "call" || verb == "forged") {
            std::string const key = verb == "call" ? invocation_key() : "forged-key-0123456789";
            std::string const message = "{\"cmd\":\"" + two + "\",\"args\":{},\"key\":\"" + key
                + "\",\"doc\":\"double-document\",\"id\":" + std::to_string(++m_call_id) + "}";
            auto args = ComPtr<ICoreWebView2WebMessageReceivedEventArgs>::adopt(
                new MessageArgs(wide(one), wide(message)));
            for (auto const& [token, handler] : std::map(m_message_handlers))
                handler->Invoke(this, args.get());
        } else if (verb == "new-window") {
            auto args = ComPtr<NewWindowArgs>::adopt(new NewWindowArgs(wide(one), two == "user"));
            for (auto const& [token, handler] : std::map(m_window_handlers))
                handler->Invoke(this, args.get());
            record("new_window_handled", one + " " + (args->handled ? "1" : "0"));
        } else if (verb == "close") {
            PostMessageW(m_parent, WM_CLOSE, 0, 0);
        }
        later([this] { next_step(); }, 50);
    }

    Environment* m_environment;
    HWND m_parent;
    ComPtr<ICoreWebView2Settings5> m_settings;
    std::wstring m_source;
    std::wstring m_script;
    std::vector<std::wstring> m_filters;
    std::int64_t m_next_token { 0 };
    std::map<std::int64_t, ComPtr<ICoreWebView2WebMessageReceivedEventHandler>> m_message_handlers;
    std::map<std::int64_t, ComPtr<ICoreWebView2NewWindowRequestedEventHandler>> m_window_handlers;
    std::map<std::int64_t, ComPtr<ICoreWebView2WebResourceRequestedEventHandler>> m_resource_handlers;
    bool m_scenario_loaded { false };
    std::deque<std::string> m_steps;
    int m_call_id { 0 };
};

class Controller final : public ComObject<ICoreWebView2Controller> {
public:
    Controller(Environment* environment, HWND parent)
        : ComObject(iid_controller)
        , m_webview(ComPtr<WebView>::adopt(new WebView(environment, parent)))
    {
        static ATOM const window_class = [] {
            WNDCLASSEXW description {};
            description.cbSize = sizeof description;
            description.lpfnWndProc = DefWindowProcW;
            description.hInstance = this_module();
            description.lpszClassName = L"OrbelwickTestWebView";
            return RegisterClassExW(&description);
        }();
        m_child = CreateWindowExW(0, MAKEINTATOM(window_class), L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1,
            parent, nullptr, this_module(), nullptr);
        auto target = ComPtr<IDropTarget>::adopt(new RuntimeDropTarget());
        record("runtime_drop_target",
            SUCCEEDED(RegisterDragDrop(m_child, target.get())) ? "registered" : "failed");
    }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override
    {
        record("visible", visible ? "1" : "0");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override
    {
        MoveWindow(
            m_child, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveFocus(int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close() override
    {
        record("controller", "closed");
        m_webview->drop_handlers();
        if (IsWindow(m_child)) {
            RevokeDragDrop(m_child);
            DestroyWindow(m_child);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override
    {
        m_webview->AddRef();
        *webview = m_webview.get();
        return S_OK;
    }

private:
    ComPtr<WebView> m_webview;
    HWND m_child { nullptr };
};

class Environment final : public ComObject<ICoreWebView2Environment> {
public:
    Environment()
        : ComObject(iid_environment)
    {
    }
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override
    {
        if (!IsWindow(parent) || !handler)
            return E_INVALIDARG;
        auto kept = keep(handler);
        auto controller = ComPtr<ICoreWebView2Controller>::adopt(new Controller(this, parent));
        later([kept, controller] { kept->Invoke(S_OK, controller.get()); });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
        LPCWSTR headers, ICoreWebView2WebResourceResponse** response) override
    {
        *response = new Response(content, status, reason ? reason : L"", headers ? headers : L"");
        return S_OK;
    }
};

}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    LPCWSTR browser_executable_folder, LPCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
{
    if (!handler)
        return E_POINTER;
    record(
        "browser_executable_folder", browser_executable_folder ? utf8(browser_executable_folder) : "(null)");
    record("user_data_folder", user_data_folder ? utf8(user_data_folder) : "(null)");
    if (options) {
        LPWSTR arguments = nullptr;
        if (SUCCEEDED(options->get_AdditionalBrowserArguments(&arguments)))
            record("additional_browser_arguments", utf8(arguments ? arguments : L""));
        CoTaskMemFree(arguments);
    } else {
        record("additional_browser_arguments", "(no options)");
    }
    auto kept = keep(handler);
    auto environment = ComPtr<ICoreWebView2Environment>::adopt(new Environment());
    later([kept, environment] { kept->Invoke(S_OK, environment.get()); });
    return S_OK;
}
