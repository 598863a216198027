// A stand-in for the WebView2 runtime's client library (EBWebView\x64\EmbeddedBrowserWebView.dll),
// for the Windows tests under Wine, where the real runtime cannot run. Like the real one
// it exports only CreateWebViewEnvironmentWithOptionsInternal and DllCanUnloadNow, and is
// found only where an installed runtime's registration points (EdgeUpdate's ClientState
// "EBWebView" value). Each behaviour below follows Microsoft's WebView2 reference, named
// where it is built, and refuses what that reference says the runtime refuses:
//  - completion handlers are called later, from the message loop, never from inside the
//    call that started the work;
//  - a web view whose window is destroyed before it is made fails with E_ABORT; one whose
//    data folder is already used by a browser process started with other arguments fails
//    with HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
//  - web resource requests go to the handlers when a filter matches their address and kind
//    (document for navigations, other for a download the page starts itself); a request
//    that no handler answers goes on to the network; its headers carry the Referer a browser
//    sends by default (strict-origin-when-cross-origin: the whole address within an origin,
//    the origin alone to another, nothing from https to http, nothing for the host's own
//    Navigate);
//  - a new-window request left alone (neither Handled nor NewWindow) opens the runtime's
//    own popup; NewWindow must be a web view of the same environment that never navigated,
//    can be set once, and replaces that web view's contents: scripts added and completed
//    before stay, request filters added before are gone;
//  - a certificate error of a navigation is preceded by a failed NavigationCompleted with
//    a certificate status; its default action is the runtime's own warning page;
//  - a permission request left in its default state is the runtime's own prompt; a
//    download goes to ResultFilePath, whose folder is made and whose file is overwritten;
//    when it ends, the operation raises StateChanged (no args) with State COMPLETED, or
//    INTERRUPTED and its InterruptReason, after writing only what it received; a download
//    cancelled in DownloadStarting ends INTERRUPTED with USER_CANCELED; one the host left
//    unhandled (Handled FALSE, not cancelled) shows the runtime's default download dialog;
//  - a page's window.close() raises WindowCloseRequested (no args) only where script may
//    close the window: a web view that took a page's new window, or one whose session
//    history has a single entry (the web platform's rule for window.close());
//  - after Close, the controller's web view raises no more events;
//  - a navigation raises NavigationStarting with its NavigationKind (reload, back or
//    forward, new document), and again for each redirect under the same NavigationId with
//    IsRedirected; a navigation cancelled there makes no request, leaves the page as it was
//    and completes with OPERATION_CANCELED; a frame's navigation raises
//    FrameNavigationStarting instead;
//  - a new top-level document raises ContentLoading (IsErrorPage for the runtime's own error
//    page) before NavigationCompleted; an HTTP answer of 400 or more is no successful
//    navigation, and HttpStatusCode gives the answer's status (0 when none came);
//  - a top-level navigation whose answer is a download (Content-Disposition: attachment)
//    leaves the page as it was (no ContentLoading, the same Source and history) and ends with
//    a failed NavigationCompleted, WebErrorStatus CONNECTION_ABORTED and HttpStatusCode 0;
//    only then DownloadStarting comes for the same address (the order reported on Microsoft's
//    WebView2 feedback tracker, issues 5172, 4417 and 2163);
//  - the network's answer to a top-level document raises WebResourceResponseReceived (the
//    request, the status and headers; the body later, from GetContent, as a stream);
//  - NavigateToString refuses more than 2 MB of text; its document's address is a data: URL
//    and its origin about:blank, which Source reports;
//  - a navigation of the top-level document first runs the current document's leave handler
//    (before NavigationStarting); with the default script dialogs off its prompt is
//    ScriptDialogOpening and only Accept lets the navigation go on;
//  - ContextMenuRequested is raised only while the default context menus are on; the menu
//    shown is the collection as the handlers left it, which takes only items of the
//    runtime's making; only the host's own items raise CustomItemSelected;
//  - AcceleratorKeyPressed comes for keys pressed with Ctrl or Alt held, keys that type no
//    character and Escape, never Shift; unhandled browser keys are the runtime's; the extra
//    mouse buttons go back and forward without asking the host;
//  - Tab and Shift+Tab that leave the page raise the controller's MoveFocusRequested (NEXT,
//    PREVIOUS) before the focus moves; MoveFocus takes only the three documented reasons;
//  - DefaultBackgroundColor (ICoreWebView2Controller2) takes opaque colours or full
//    transparency only, and is what the web view shows where its page paints nothing.
//  - ProcessFailed reports a failed process with its kind, reason and exit code
//    (ICoreWebView2ProcessFailedEventArgs2); when the main frame's renderer exits the page is
//    gone and the runtime shows its error page until the host reloads; when the browser
//    process exits, every web view of its environment raises ProcessFailed and moves to the
//    Closed state: after Close (the host's or the runtime's) the web view raises no events and
//    its methods fail with HRESULT_FROM_WIN32(ERROR_INVALID_STATE), and an environment whose
//    browser process has exited makes no more web views.
//
// Everything it is handed goes to "record.txt" beside this DLL, one "name<TAB>value" line
// per fact (values with "\\", "\n", "\r" and "\t" escaped); the body of the first page's
// response goes to "response-body.bin", a page shown with NavigateToString to
// "string-page.html" (and the nth one also to "string-page-<n>.html"). Requests that go out
// to the network are recorded as "request"; navigations that a handler cancelled as
// "navigation_cancelled" (with their kind) or "frame_navigation ... cancelled"; loaded pages as
// "loaded <URL> <HTTP status, failed:<status> or none>". When "scenario.txt" lies beside the
// DLL, its "option" lines apply
// from the first call on and its other lines run one after another once the first page has
// been served:
//   option <environment|controller>-fails[-once] <file-not-found|access-denied|invalid-state|fail|never>
//                                    every (or the first) creation of that step fails so, or
//                                    never completes (see creation_outcome())
//   option fail-add-script           AddScriptToExecuteOnDocumentCreated completes with E_FAIL
//   option runtime-before-1185       a runtime older than WebView2 1.0.1185.39: no
//                                    ICoreWebView2_11 or later and no
//                                    ICoreWebView2Environment9
//   call <source URL> <command> [JSON arguments]   a bridge call with the run's key
//   forged <source URL> <command>    the same with a wrong key
//   page <URL>                       the top-level document is now <URL> (as if its own script
//                                    had navigated there; nothing is requested)
//   leave-handler <ask|hang|none>    the current document's leave handler asks the user, never
//                                    returns, or is gone
//   dialog <alert|confirm|prompt> <page URL> <message>   a page's script dialog
//   context-menu <page|link|editable|image>   the user asks for a context menu there
//   choose <name or label>           the user picks an item of the menu on show
//   new-window <URI> <user|script> [<features>]   a new-window request, user-initiated or not,
//                                    with window.open's features ("width=500,height=400")
//   certificate-error <URI> <navigation|resource>
//   permission <origin> <camera|microphone|geolocation|notifications|clipboard>
//   download <suggested file name> [interrupted <reason> <bytes>]   a download the
//                                    page starts itself (a link with the download attribute)
//                                    from https://files.example/, which the runtime would save
//                                    in the Downloads folder; interrupted, it stops after
//                                    writing <bytes> of it (none: the file is left as it was)
//                                    with the InterruptReason <reason>: network, file,
//                                    access-denied, no-space, name-too-long, malicious,
//                                    network-timeout, server-forbidden, user-canceled. Unless
//                                    the host set Handled, "default_download_dialog opened"
//                                    records the runtime's own dialog
//   frame-download <frame URL> <name>   the same, started by a frame of the page at <frame URL>
//   minimize, restore                the user minimizes the window of the web view, or restores it
//   made-download <page|frame origin> <blob|data> <name>   a file the page (or its frame of
//                                    that origin) made itself, downloaded from a blob: or data:
//                                    address: no request goes out
//   held-download <name>             the same, but the server holds its answer: the download
//                                    starts half a second after its request
//   script-close <main|popup>        the page of the main web view or of the one that took a
//                                    new window runs window.close()
//   repeat-completions               fault injection: the environment's and the web view's
//                                    completion handlers are called again with E_FAIL (not
//                                    something the runtime is documented to do)
//   network <URL> <answer>...        what the network answers for <URL>, one answer per request
//                                    (the last stays): http:<status>, fail:<WebErrorStatus value>,
//                                    redirect:<URL> or attachment:<file name> (a 200 answer
//                                    served as an attachment: a download); an address never
//                                    named cannot be reached (CANNOT_CONNECT). An http answer
//                                    comes with a small page unless "+empty" follows its status,
//                                    and with a Retry-After header after "+retry-after=<value>"
//                                    (http:503+empty+retry-after=2), and that many milliseconds
//                                    late after "+held=<ms>" (the navigation stays under way)
//   location <URL>                   the page's own script sets location (not user-initiated)
//   popup-location <URL>             the same in every web view that took a page's new window
//   frame <URL>                      a frame of the page navigates to <URL>
//   back, forward                    the page's own history.back() or history.forward()
//   deep-call <source URL> <depth>   a bridge call whose arguments nest <depth> arrays deep
//   long-call <source URL> <bytes>   a bridge call with <bytes> of text in its arguments
//   wait <name>                      nothing more happens until a file <name> lies beside the DLL
//   pause <milliseconds>             the next step comes that much later
//   until <record name> [count]      nothing more happens until that many lines (one unless
//                                    told) of that name are recorded
//   close [main]                     WM_CLOSE to every window that holds an open web view
//                                    (only the main one's with "main")
//   devtools-policy <off|on>         the DeveloperToolsAvailability policy: off, DevTools
//                                    protocol calls fail in their answer
//   type <text>                      the user types <text> into the page's form; a new
//                                    document loses it (recorded as "form lost <text>")
//   form                             records what the form holds ("form kept <text>")
//   in-popup <step>                  <step> runs in the web view that took a new window
//   option runtime-before-115        a runtime from 101 to 114: a navigation goes on as soon
//                                    as the leave prompt's handlers return, whatever the
//                                    user answers later
//   process-failed <kind> [reason]   ProcessFailed of a kind: browser, render, unresponsive,
//                                    frame-render, gpu, utility, sandbox-helper (reason one of
//                                    unexpected, terminated, crashed, out-of-memory; crashed
//                                    unless told); "browser" closes every web view of the
//                                    environment, and the steps that follow run in the first web
//                                    view made afterwards, from its first page on
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <knownfolders.h>
#include <oleidl.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace orbelwick::webview2;
using orbelwick::win32::ComObject;
using orbelwick::win32::ComPtr;
using orbelwick::win32::task_mem_copy;

// DllCanUnloadNow answers S_OK only when none of our objects is alive.
std::atomic<long> live_objects { 0 };

HMODULE this_module()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&this_module), &module);
    return module;
}

// The client library keeps itself loaded while it has objects or work pending, as
// Microsoft's does: a host (or a loader between it and the runtime) may free its own
// reference to the library as soon as the entry has returned. The first hold takes a
// reference on this module; the last one gives it back from a thread of its own
// (FreeLibraryAndExitThread, so no code of this library runs after the module may go).
std::atomic<long> holds { 0 };

DWORD WINAPI give_module_back(void* module)
{
    // At once: a thread still alive when the host process ends would outlive its runtime.
    // (The thread that let go of the last hold has only its return left in this library.)
    FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
}

void hold_module()
{
    if (holds.fetch_add(1) == 0) {
        HMODULE module = nullptr;
        GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&hold_module), &module);
    }
}

void let_go_of_module()
{
    if (holds.fetch_sub(1) != 1)
        return;
    if (HANDLE thread = CreateThread(nullptr, 0, give_module_back, this_module(), 0, nullptr))
        CloseHandle(thread);
}

struct Counted {
    Counted()
    {
        ++live_objects;
        hold_module();
    }
    ~Counted()
    {
        --live_objects;
        let_go_of_module();
    }
    Counted(Counted const&) = delete;
    Counted& operator=(Counted const&) = delete;
};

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

std::string utf8(wchar_t const* wide) { return wide ? utf8(std::wstring(wide)) : std::string(); }

std::wstring wide(std::string const& text)
{
    if (text.empty())
        return {};
    int const length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), length);
    return result;
}

// How many lines of each name were recorded so far, for the scenario's "until" steps.
std::map<std::string, std::size_t>& recorded_names()
{
    static std::map<std::string, std::size_t> names;
    return names;
}

void record(std::string const& name, std::string const& value)
{
    ++recorded_names()[name];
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

void write_file(std::wstring const& path, std::string const& bytes)
{
    if (FILE* file = _wfopen(path.c_str(), L"wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

std::string hex(HRESULT result)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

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
    // The work (and whatever it kept alive) is done before the hold goes.
    work = nullptr;
    let_go_of_module();
}

// A pending completion holds the library too: its timer procedure is this library's code.
void later(std::function<void()> work, UINT delay = 10)
{
    hold_module();
    UINT_PTR const id = SetTimer(nullptr, 0, delay, run_later);
    pending()[id] = std::move(work);
}

template<typename Interface> ComPtr<Interface> keep(Interface* object)
{
    return ComPtr<Interface>::retain(object);
}

// The scenario file: options, then steps.
struct Scenario {
    std::set<std::string> options;
    std::deque<std::string> steps;
};

Scenario& scenario()
{
    static Scenario const loaded = [] {
        Scenario read;
        FILE* file = _wfopen(beside_this(L"scenario.txt").c_str(), L"rb");
        if (!file)
            return read;
        char line[8192];
        while (std::fgets(line, sizeof line, file)) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            if (text.starts_with("option "))
                read.options.insert(text.substr(7));
            else if (!text.empty())
                read.steps.push_back(text);
        }
        std::fclose(file);
        return read;
    }();
    static Scenario copy = loaded;
    return copy;
}

// An option that applies once: true the first time it is asked for.
bool take_option(std::string const& name) { return scenario().options.erase(name) > 0; }

// An option that applies to the whole run.
bool has_option(std::string const& name) { return scenario().options.contains(name); }

// How a creation of the scenario ends: "option <step>-fails <how>" for every try,
// "option <step>-fails-once <how>" for the first, where <step> is environment or controller and
// <how> is one of the failures Microsoft's reference documents for CreateCoreWebView2Environment*
// and CreateCoreWebView2Controller: file-not-found (HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
// the runtime's files gone during an update), access-denied (E_ACCESSDENIED, a data folder that
// cannot be written), invalid-state (HRESULT_FROM_WIN32(ERROR_INVALID_STATE), the folder in use
// with other settings), fail (E_FAIL); never: the completion never comes, as reported on
// WebView2Feedback #920 and #3254 (the handler is kept, never called); or late: it comes, with
// success, after half a minute.
struct CreationOutcome {
    bool completes { true };
    HRESULT result { S_OK };
    UINT delay_ms { 10 };
};

CreationOutcome creation_outcome(std::string const& step)
{
    static std::pair<char const*, HRESULT> const failures[] = {
        { "file-not-found", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) },
        { "access-denied", E_ACCESSDENIED },
        { "invalid-state", HRESULT_FROM_WIN32(ERROR_INVALID_STATE) },
        { "fail", E_FAIL },
        { "never", S_OK },
        { "late", S_OK },
    };
    for (auto const& [how, result] : failures) {
        if (take_option(step + "-fails-once " + how) || has_option(step + "-fails " + how))
            return { std::string_view(how) != "never", result,
                std::string_view(how) == "late" ? 30000u : 10u };
    }
    return {};
}

// "devtools-policy off": the DeveloperToolsAvailability policy turns the DevTools protocol off
// from then on; CallDevToolsProtocolMethod is still taken and fails in its answer.
bool& devtools_refused()
{
    static bool refused = false;
    return refused;
}

// "option runtime-before-1185": a runtime older than the one that brought ContextMenuRequested
// (WebView2 1.0.1185.39): none of ICoreWebView2_11 and later or ICoreWebView2Environment9.
// It has ICoreWebView2Controller2, which came with 1.0.774.44.
bool runtime_before_1185() { return has_option("runtime-before-1185"); }

// "option runtime-before-2365": a runtime older than WebView2 1.0.2365.46, without
// ICoreWebView2_22's filters by request source.
bool runtime_before_2365() { return runtime_before_1185() || has_option("runtime-before-2365"); }

// Browser processes by data folder: the arguments each was started with. A web view in the
// same folder with other arguments is refused (documented for CreateCoreWebView2Controller).
std::map<std::wstring, std::wstring>& running_browsers()
{
    static std::map<std::wstring, std::wstring> running;
    return running;
}

// Every object belongs to the thread that made it: the runtime's objects may be called only
// from it, and a call from any other fails with RPC_E_WRONG_THREAD (Microsoft's "Threading model
// for WebView2 apps": requests into the WebView2 must be done on the UI thread that created it).
template<typename Interface> class Object : public ComObject<Interface>, Counted {
public:
    using ComObject<Interface>::ComObject;

protected:
    bool off_thread(char const* method) const
    {
        if (GetCurrentThreadId() == m_thread)
            return false;
        record("wrong_thread", method);
        return true;
    }

private:
    DWORD m_thread { GetCurrentThreadId() };
};

class Deferral final : public Object<ICoreWebView2Deferral> {
public:
    explicit Deferral(std::function<void()> on_complete)
        : Object(iid_deferral)
        , m_on_complete(std::move(on_complete))
    {
    }
    HRESULT STDMETHODCALLTYPE Complete() override
    {
        // Complete is run once for each deferral taken.
        if (!m_on_complete)
            return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        auto on_complete = std::move(m_on_complete);
        m_on_complete = nullptr;
        on_complete();
        return S_OK;
    }

private:
    std::function<void()> m_on_complete;
};

// Event arguments that may be deferred: `settle` runs once, after the handlers returned
// without a deferral, or when the deferral taken completes.
class Deferrable {
protected:
    HRESULT take_deferral(ICoreWebView2Deferral** deferral)
    {
        if (!deferral)
            return E_POINTER;
        m_deferred = true;
        *deferral = new Deferral([this] {
            m_deferred = false;
            settle_once();
        });
        AddRef_self();
        m_release_on_settle = true;
        return S_OK;
    }

public:
    virtual ~Deferrable() = default;
    // After the handlers ran.
    void handlers_done()
    {
        if (!m_deferred)
            settle_once();
    }

protected:
    virtual void settle() = 0;
    virtual void AddRef_self() = 0;
    virtual void Release_self() = 0;

private:
    void settle_once()
    {
        if (m_settled)
            return;
        m_settled = true;
        settle();
        if (m_release_on_settle) {
            m_release_on_settle = false;
            Release_self();
        }
    }
    bool m_deferred { false };
    bool m_settled { false };
    bool m_release_on_settle { false };
};

#define ORBELWICK_DEFERRABLE_SELF                                                                            \
    void AddRef_self() override { AddRef(); }                                                                \
    void Release_self() override { Release(); }

class Settings final : public Object<ICoreWebView2Settings5> {
public:
    Settings()
        : Object(iid_settings5)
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
// Every setting reads back what was last put, TRUE before (each one's documented default,
// Microsoft's reference of ICoreWebView2Settings and its later interfaces).
#define ORBELWICK_SETTING(name)                                                                              \
    HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override                                                \
    {                                                                                                        \
        record("setting", std::string(#name " ") + (value ? "1" : "0"));                                     \
        m_##name = value;                                                                                    \
        return S_OK;                                                                                         \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_##name(BOOL* value) override                                               \
    {                                                                                                        \
        if (!value)                                                                                          \
            return E_POINTER;                                                                                \
        *value = m_##name;                                                                                   \
        return S_OK;                                                                                         \
    }                                                                                                        \
    BOOL m_##name { TRUE };
    ORBELWICK_SETTING(IsScriptEnabled)
    ORBELWICK_SETTING(IsWebMessageEnabled)
    ORBELWICK_SETTING(IsStatusBarEnabled)
    ORBELWICK_SETTING(AreDevToolsEnabled)
    ORBELWICK_SETTING(AreHostObjectsAllowed)
    ORBELWICK_SETTING(IsZoomControlEnabled)
    ORBELWICK_SETTING(IsGeneralAutofillEnabled)
    ORBELWICK_SETTING(IsPinchZoomEnabled)
    ORBELWICK_SETTING(IsBuiltInErrorPageEnabled)
#undef ORBELWICK_SETTING
    HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override
    {
        record("setting", "UserAgent " + utf8(value));
        return S_OK;
    }
    // Both on by default (Microsoft's reference of ICoreWebView2Settings). For a web view that
    // took a page's new window, Microsoft asks for settings before put_NewWindow: a change
    // after it does not reach the page it opened (recorded as "late_setting").
    HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) override
    {
        record("setting", std::string("AreDefaultContextMenusEnabled ") + (value ? "1" : "0"));
        change(default_context_menus, value, "AreDefaultContextMenusEnabled");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) override
    {
        record("setting", std::string("AreDefaultScriptDialogsEnabled ") + (value ? "1" : "0"));
        change(default_script_dialogs, value, "AreDefaultScriptDialogsEnabled");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* value) override
    {
        if (!value)
            return E_POINTER;
        *value = default_context_menus;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* value) override
    {
        if (!value)
            return E_POINTER;
        *value = default_script_dialogs;
        return S_OK;
    }
    BOOL default_context_menus { TRUE };
    BOOL default_script_dialogs { TRUE };
    // Set when the web view took a page's new window.
    bool handed_over { false };

private:
    void change(BOOL& setting, BOOL value, char const* name)
    {
        if (handed_over && (setting != FALSE) != (value != FALSE)) {
            record("late_setting", std::string(name) + (value ? " 1" : " 0"));
            return;
        }
        setting = value;
    }
};

class Response final : public Object<ICoreWebView2WebResourceResponse> {
public:
    Response(IStream* content, int status, std::wstring reason, std::wstring headers)
        : Object(iid_web_resource_response)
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

// A request's or a received response's headers; only reading one by name is offered
// (documented: GetHeader fails for a header that is not there). Answers QueryInterface for
// IUnknown only: the host gets them from their request or response and never asks for them
// by interface.
template<class Headers> class HeadersByName final : public Object<Headers> {
public:
    explicit HeadersByName(std::map<std::wstring, std::wstring> headers)
        : Object<Headers>(IID_IUnknown)
        , m_headers(std::move(headers))
    {
    }
    HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override
    {
        if (!name || !value)
            return E_POINTER;
        for (auto const& [key, text] : m_headers) {
            if (_wcsicmp(key.c_str(), name) == 0) {
                *value = task_mem_copy(text);
                return S_OK;
            }
        }
        *value = nullptr;
        return E_INVALIDARG;
    }

private:
    std::map<std::wstring, std::wstring> m_headers;
};
using RequestHeaders = HeadersByName<ICoreWebView2HttpRequestHeaders>;
using ResponseHeaders = HeadersByName<ICoreWebView2HttpResponseHeaders>;

class Request final : public Object<ICoreWebView2WebResourceRequest> {
public:
    Request(std::wstring uri, std::optional<std::wstring> referer)
        : Object(iid_web_resource_request)
        , m_uri(std::move(uri))
    {
        if (referer)
            m_headers[L"Referer"] = *referer;
    }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override
    {
        *uri = task_mem_copy(m_uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override
    {
        if (!headers)
            return E_POINTER;
        *headers = new RequestHeaders(m_headers);
        (*headers)->AddRef();
        return S_OK;
    }

private:
    std::wstring m_uri;
    std::map<std::wstring, std::wstring> m_headers;
};

class ResourceRequestedArgs final : public Object<ICoreWebView2WebResourceRequestedEventArgs> {
public:
    explicit ResourceRequestedArgs(std::wstring uri, std::optional<std::wstring> referer = std::nullopt)
        : Object(iid_web_resource_requested_args)
        , m_request(
              ComPtr<ICoreWebView2WebResourceRequest>::adopt(new Request(std::move(uri), std::move(referer))))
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

// A response as the web view received it (ICoreWebView2WebResourceResponseView). Documented:
// GetContent hands the body to its handler later, as a stream; every call gets the body.
class ResponseView final : public Object<ICoreWebView2WebResourceResponseView> {
public:
    ResponseView(int status, std::map<std::wstring, std::wstring> headers, std::string body)
        : Object(iid_response_view)
        , m_status(status)
        , m_headers(std::move(headers))
        , m_body(std::move(body))
    {
    }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) override
    {
        if (!headers)
            return E_POINTER;
        *headers = new ResponseHeaders(m_headers);
        (*headers)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override
    {
        if (!status)
            return E_POINTER;
        *status = m_status;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetContent(
        ICoreWebView2WebResourceResponseViewGetContentCompletedHandler* handler) override
    {
        if (!handler)
            return E_POINTER;
        auto kept = keep(handler);
        std::string const body = m_body;
        later([kept, body] {
            ComPtr<IStream> stream;
            if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) {
                kept->Invoke(E_FAIL, nullptr);
                return;
            }
            ULONG written = 0;
            stream->Write(body.data(), static_cast<ULONG>(body.size()), &written);
            LARGE_INTEGER start {};
            stream->Seek(start, STREAM_SEEK_SET, nullptr);
            kept->Invoke(S_OK, stream.get());
        });
        return S_OK;
    }

private:
    int m_status;
    std::map<std::wstring, std::wstring> m_headers;
    std::string m_body;
};

class ResponseReceivedArgs final : public Object<ICoreWebView2WebResourceResponseReceivedEventArgs> {
public:
    ResponseReceivedArgs(std::wstring uri, ComPtr<ResponseView> response)
        : Object(iid_response_received_args)
        , m_request(ComPtr<ICoreWebView2WebResourceRequest>::adopt(new Request(std::move(uri), std::nullopt)))
        , m_response(std::move(response))
    {
    }
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override
    {
        m_request->AddRef();
        *request = m_request.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponseView** response) override
    {
        m_response->AddRef();
        *response = m_response.get();
        return S_OK;
    }

private:
    ComPtr<ICoreWebView2WebResourceRequest> m_request;
    ComPtr<ResponseView> m_response;
};

class MessageArgs final : public Object<ICoreWebView2WebMessageReceivedEventArgs> {
public:
    MessageArgs(std::wstring source, std::wstring text)
        : Object(iid_web_message_received_args)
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

// NavigationCompleted's arguments, with the answer's HTTP status (0 when none came).
class NavigationCompletedArgs final : public Object<ICoreWebView2NavigationCompletedEventArgs2> {
public:
    NavigationCompletedArgs(bool success, int status, UINT64 id, int http_status)
        : Object(iid_navigation_completed_args2)
        , m_success(success)
        , m_status(status)
        , m_id(id)
        , m_http_status(http_status)
    {
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualGUID(iid, iid_navigation_completed_args)) {
            *object = static_cast<ICoreWebView2NavigationCompletedEventArgs2*>(this);
            AddRef();
            return S_OK;
        }
        return ComObject::QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override
    {
        *success = m_success;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(int* status) override
    {
        *status = m_status;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override
    {
        *id = m_id;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* status) override
    {
        *status = m_http_status;
        return S_OK;
    }

private:
    bool m_success;
    int m_status;
    UINT64 m_id;
    int m_http_status;
};

// NavigationStarting's and FrameNavigationStarting's arguments. Setting Cancel stops the
// navigation before its request is made; a redirect comes with IsRedirected and the id of the
// navigation it belongs to.
class NavigationStartingArgs final : public Object<ICoreWebView2NavigationStartingEventArgs3> {
public:
    NavigationStartingArgs(std::wstring uri, bool user, bool redirected, UINT64 id, NavigationKind kind,
        std::optional<std::wstring> const& referer)
        : Object(iid_navigation_starting_args3)
        , m_uri(std::move(uri))
        , m_user(user)
        , m_redirected(redirected)
        , m_id(id)
        , m_kind(kind)
    {
        if (referer)
            m_headers[L"Referer"] = *referer;
    }
    // The headers the navigation's request goes out with (the Referer a browser sends).
    HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) override
    {
        if (!headers)
            return E_POINTER;
        *headers = new RequestHeaders(m_headers);
        (*headers)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        for (GUID const* known : { &iid_navigation_starting_args, &iid_navigation_starting_args2 }) {
            if (IsEqualGUID(iid, *known)) {
                *object = static_cast<ICoreWebView2NavigationStartingEventArgs3*>(this);
                AddRef();
                return S_OK;
            }
        }
        return ComObject::QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override
    {
        *uri = task_mem_copy(m_uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override
    {
        *user = m_user;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) override
    {
        *redirected = m_redirected;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override
    {
        *cancel = m_cancel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override
    {
        m_cancel = cancel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override
    {
        *id = m_id;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationKind(NavigationKind* kind) override
    {
        *kind = m_kind;
        return S_OK;
    }
    bool cancelled() const { return m_cancel != FALSE; }

private:
    std::wstring m_uri;
    bool m_user;
    bool m_redirected;
    UINT64 m_id;
    NavigationKind m_kind;
    BOOL m_cancel { FALSE };
    std::map<std::wstring, std::wstring> m_headers;
};

class ContentLoadingArgs final : public Object<ICoreWebView2ContentLoadingEventArgs> {
public:
    ContentLoadingArgs(bool error_page, UINT64 id)
        : Object(iid_content_loading_args)
        , m_error_page(error_page)
        , m_id(id)
    {
    }
    HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* error_page) override
    {
        *error_page = m_error_page;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override
    {
        *id = m_id;
        return S_OK;
    }

private:
    bool m_error_page;
    UINT64 m_id;
};

// What the test runtime's network answers for an address, in the scenario's words, one
// answer per request (the last one stays): "http:<status>", "fail:<WebErrorStatus value>" or
// "redirect:<URL>" or "attachment:<file name>". An address nobody named cannot be reached
// (CannotConnect).
struct NetworkAnswer {
    enum class Kind {
        Http,
        Fail,
        Redirect,
        // 200 with Content-Disposition: attachment; `target` holds the file name.
        Attachment,
    };
    Kind kind { Kind::Fail };
    int value { static_cast<int>(WebErrorStatus::CannotConnect) };
    std::wstring target;
    // For http answers: whether a page comes with the status, and the Retry-After header.
    bool body { true };
    std::optional<std::wstring> retry_after;
    // How long the server holds its answer back, in milliseconds ("+held=<ms>").
    UINT held_ms { 0 };
};

std::map<std::wstring, std::deque<std::string>>& network()
{
    static std::map<std::wstring, std::deque<std::string>> answers;
    return answers;
}

NetworkAnswer network_answer(std::wstring const& uri)
{
    NetworkAnswer answer;
    auto found = network().find(uri);
    if (found == network().end() || found->second.empty())
        return answer;
    std::string const text = found->second.front();
    if (found->second.size() > 1)
        found->second.pop_front();
    auto const colon = text.find(':');
    std::string const kind = text.substr(0, colon);
    std::string const value = colon == std::string::npos ? "" : text.substr(colon + 1);
    if (kind == "http") {
        answer.kind = NetworkAnswer::Kind::Http;
        answer.value = std::atoi(value.c_str());
        // "http:<status>[+empty][+retry-after=<value>]".
        for (std::size_t plus = value.find('+'); plus != std::string::npos;
             plus = value.find('+', plus + 1)) {
            std::string const part = value.substr(plus + 1, value.find('+', plus + 1) - plus - 1);
            if (part == "empty")
                answer.body = false;
            else if (part.starts_with("retry-after="))
                answer.retry_after = wide(part.substr(12));
            else if (part.starts_with("held="))
                answer.held_ms = static_cast<UINT>(std::strtoul(part.c_str() + 5, nullptr, 10));
        }
    } else if (kind == "redirect") {
        answer.kind = NetworkAnswer::Kind::Redirect;
        answer.target = wide(value);
    } else if (kind == "attachment") {
        answer.kind = NetworkAnswer::Kind::Attachment;
        answer.target = wide(value);
    } else {
        answer.value = std::atoi(value.c_str());
    }
    return answer;
}

// The origin ("scheme://host[:port]") of an http or https address; empty for any other.
std::wstring origin_of(std::wstring const& uri)
{
    if (!uri.starts_with(L"http://") && !uri.starts_with(L"https://"))
        return {};
    std::size_t const host = uri.find(L"://") + 3;
    return uri.substr(0, std::min(uri.find_first_of(L"/?#", host), uri.size()));
}

// The Referer of a request for `target` made by the document at `document`, by the default
// referrer policy (strict-origin-when-cross-origin).
std::optional<std::wstring> referer_for(std::wstring const& document, std::wstring const& target)
{
    std::wstring const origin = origin_of(document);
    if (origin.empty() || (document.starts_with(L"https:") && target.starts_with(L"http:")))
        return std::nullopt;
    if (origin == origin_of(target))
        return document.substr(0, document.find(L'#'));
    return origin + L"/";
}

// Base64 (RFC 4648), for the data: address of a page shown from a string.
std::string base64(std::string const& bytes)
{
    static char const alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned const v
            = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        text += { alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], alphabet[v & 63] };
    }
    if (i + 1 == bytes.size()) {
        unsigned const v = (unsigned char)bytes[i] << 16;
        text += { alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '=' };
    } else if (i + 2 == bytes.size()) {
        unsigned const v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        text += { alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '=' };
    }
    return text;
}

char const* kind_name(NavigationKind kind)
{
    switch (kind) {
    case NavigationKind::Reload:
        return "reload";
    case NavigationKind::BackOrForward:
        return "back-or-forward";
    case NavigationKind::NewDocument:
        return "new-document";
    }
    return "?";
}

// The window-behaviour events: script dialogs, accelerator keys and context menus, each as
// Microsoft's WebView2 reference describes it.

// A dialog the page asks for; the page's script (or, for the leave prompt, the navigation)
// waits until the handlers return or the deferral they took completes. Accept answers OK
// (leave, for the leave prompt); anything else is cancel.
class ScriptDialogArgs final : public Object<ICoreWebView2ScriptDialogOpeningEventArgs>, public Deferrable {
public:
    using Settled = std::function<void(bool accepted, std::wstring const& result)>;

    ScriptDialogArgs(std::wstring uri, ScriptDialogKind kind, std::wstring message, std::wstring default_text,
        Settled settled)
        : Object(iid_script_dialog_opening_args)
        , m_uri(std::move(uri))
        , m_kind(kind)
        , m_message(std::move(message))
        , m_default_text(std::move(default_text))
        , m_settled(std::move(settled))
    {
    }
    ORBELWICK_DEFERRABLE_SELF

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override
    {
        *uri = task_mem_copy(m_uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Kind(ScriptDialogKind* kind) override
    {
        *kind = m_kind;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* message) override
    {
        *message = task_mem_copy(m_message);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Accept() override
    {
        m_accepted = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* text) override
    {
        *text = task_mem_copy(m_default_text);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResultText(LPWSTR* text) override
    {
        *text = task_mem_copy(m_result);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR text) override
    {
        if (!text)
            return E_INVALIDARG;
        m_result = text;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override
    {
        return take_deferral(deferral);
    }

protected:
    void settle() override
    {
        if (auto settled = std::move(m_settled))
            settled(m_accepted, m_result);
    }

private:
    std::wstring m_uri;
    ScriptDialogKind m_kind;
    std::wstring m_message;
    std::wstring m_default_text;
    std::wstring m_result;
    bool m_accepted { false };
    Settled m_settled;
};

// Microsoft's MoveFocusRequested: the user tabs out of the page; the focus has not moved yet.
// Left unhandled, the runtime moves it to the app's next tab-stop child window, or round the
// page when there is none.
class MoveFocusArgs final : public Object<ICoreWebView2MoveFocusRequestedEventArgs> {
public:
    explicit MoveFocusArgs(int reason)
        : Object(iid_move_focus_requested_args)
        , m_reason(reason)
    {
    }
    HRESULT STDMETHODCALLTYPE get_Reason(int* reason) override
    {
        if (!reason)
            return E_POINTER;
        *reason = m_reason;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override
    {
        if (!handled)
            return E_POINTER;
        *handled = m_handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override
    {
        m_handled = handled;
        return S_OK;
    }
    bool handled() const { return m_handled; }

private:
    int m_reason;
    BOOL m_handled { FALSE };
};

class AcceleratorArgs final : public Object<ICoreWebView2AcceleratorKeyPressedEventArgs> {
public:
    AcceleratorArgs(KeyEventKind kind, UINT key, LPARAM lparam)
        : Object(iid_accelerator_key_pressed_args)
        , m_kind(kind)
        , m_key(key)
        , m_lparam(lparam)
    {
    }
    HRESULT STDMETHODCALLTYPE get_KeyEventKind(KeyEventKind* kind) override
    {
        *kind = m_kind;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) override
    {
        *key = m_key;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lparam) override
    {
        *lparam = static_cast<INT>(m_lparam);
        return S_OK;
    }
    // The key message's LPARAM, field by field.
    HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(PhysicalKeyStatus* status) override
    {
        auto const bits = static_cast<std::uint32_t>(m_lparam);
        *status = PhysicalKeyStatus {
            .repeat_count = bits & 0xFFFF,
            .scan_code = (bits >> 16) & 0xFF,
            .is_extended_key = static_cast<BOOL>((bits >> 24) & 1),
            .is_menu_key_down = static_cast<BOOL>((bits >> 29) & 1),
            .was_key_down = static_cast<BOOL>((bits >> 30) & 1),
            .is_key_released = static_cast<BOOL>((bits >> 31) & 1),
        };
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override
    {
        *handled = m_handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override
    {
        m_handled = handled;
        return S_OK;
    }
    BOOL handled() const { return m_handled; }

private:
    KeyEventKind m_kind;
    UINT m_key;
    LPARAM m_lparam;
    BOOL m_handled { FALSE };
};

class ContextMenuItem;

// The context menu items alive in this process: a collection takes only these.
std::set<ContextMenuItem*>& live_menu_items()
{
    static std::set<ContextMenuItem*> items;
    return items;
}

class ContextMenuItem final : public Object<ICoreWebView2ContextMenuItem> {
public:
    // A runtime item (`custom` false) or one the host made.
    ContextMenuItem(
        std::wstring name, std::wstring label, INT32 command, ContextMenuItemKind kind, bool custom)
        : Object(iid_context_menu_item)
        , name(std::move(name))
        , label(std::move(label))
        , command(command)
        , kind(kind)
        , custom(custom)
    {
        live_menu_items().insert(this);
    }
    ~ContextMenuItem() override { live_menu_items().erase(this); }

    HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) override
    {
        *value = task_mem_copy(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Label(LPWSTR* value) override
    {
        *value = task_mem_copy(label);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CommandId(INT32* value) override
    {
        *value = command;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Kind(ContextMenuItemKind* value) override
    {
        *value = kind;
        return S_OK;
    }
    // No submenus among the items this runtime offers.
    HRESULT STDMETHODCALLTYPE get_Children(ICoreWebView2ContextMenuItemCollection** children) override
    {
        *children = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_CustomItemSelected(
        ICoreWebView2CustomItemSelectedEventHandler* handler, EventToken* token) override
    {
        if (!handler || !token)
            return E_INVALIDARG;
        token->value = static_cast<std::int64_t>(m_selected.size()) + 1;
        m_selected.push_back(keep(handler));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE remove_CustomItemSelected(EventToken token) override
    {
        if (token.value >= 1 && static_cast<std::size_t>(token.value) <= m_selected.size())
            m_selected[static_cast<std::size_t>(token.value) - 1].reset();
        return S_OK;
    }

    // Raised only for items the host made.
    void selected()
    {
        if (!custom)
            return;
        for (auto const& handler : std::vector(m_selected)) {
            if (handler)
                handler->Invoke(this, nullptr);
        }
    }

    std::wstring name;
    std::wstring label;
    INT32 command;
    ContextMenuItemKind kind;
    bool custom;

private:
    std::vector<ComPtr<ICoreWebView2CustomItemSelectedEventHandler>> m_selected;
};

class ContextMenuItems final : public Object<ICoreWebView2ContextMenuItemCollection> {
public:
    ContextMenuItems()
        : Object(iid_context_menu_item_collection)
    {
    }
    HRESULT STDMETHODCALLTYPE get_Count(UINT32* count) override
    {
        *count = static_cast<UINT32>(items.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** item) override
    {
        if (!item)
            return E_POINTER;
        if (index >= items.size())
            return E_INVALIDARG;
        *item = items[index].get();
        (*item)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) override
    {
        if (index >= items.size())
            return E_INVALIDARG;
        items.erase(items.begin() + index);
        return S_OK;
    }
    // Only items of the runtime's making (its own or CreateContextMenuItem's), at most one
    // past the end.
    HRESULT STDMETHODCALLTYPE InsertValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem* item) override
    {
        auto* ours = static_cast<ContextMenuItem*>(item);
        if (!item || index > items.size() || !live_menu_items().contains(ours))
            return E_INVALIDARG;
        items.insert(items.begin() + index, keep(ours));
        return S_OK;
    }
    std::vector<ComPtr<ContextMenuItem>> items;
};

// The menu the user asked for: the runtime shows its items as the handlers left them, unless
// they took it over (Handled), once the handlers returned or their deferral completed.
class ContextMenuArgs final : public Object<ICoreWebView2ContextMenuRequestedEventArgs>, public Deferrable {
public:
    using Settled = std::function<void(bool handled, ContextMenuItems const& items)>;

    ContextMenuArgs(ComPtr<ContextMenuItems> items, Settled settled)
        : Object(iid_context_menu_requested_args)
        , m_items(std::move(items))
        , m_settled(std::move(settled))
    {
    }
    ORBELWICK_DEFERRABLE_SELF

    HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** items) override
    {
        if (!items)
            return E_POINTER;
        *items = m_items.get();
        m_items->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override
    {
        m_handled = handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override
    {
        *handled = m_handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override
    {
        return take_deferral(deferral);
    }

protected:
    void settle() override
    {
        if (auto settled = std::move(m_settled))
            settled(m_handled, *m_items.get());
    }

private:
    ComPtr<ContextMenuItems> m_items;
    BOOL m_handled { FALSE };
    Settled m_settled;
};

// The runtime's own items of a menu on `target` (page, link, editable, image), each named by
// its English label in lower camel case as Microsoft documents the names; "" is a separator.
std::vector<std::pair<std::wstring, std::wstring>> runtime_menu(std::string const& target)
{
    if (target == "link")
        return { { L"openLinkInNewWindow", L"Open link in new &window" }, { L"saveLinkAs", L"Save &link as" },
            { L"copyLink", L"Copy lin&k" }, { L"copyLinkToHighlight", L"Copy link to &highlight" },
            { L"", L"" }, { L"inspectElement", L"I&nspect" } };
    if (target == "editable")
        return { { L"emoji", L"&Emoji" }, { L"", L"" }, { L"undo", L"&Undo" }, { L"redo", L"&Redo" },
            { L"", L"" }, { L"cut", L"Cu&t" }, { L"copy", L"&Copy" }, { L"paste", L"&Paste" },
            { L"pasteAsPlainText", L"Paste as plain te&xt" }, { L"selectAll", L"Select &all" }, { L"", L"" },
            { L"inspectElement", L"I&nspect" } };
    if (target == "image")
        return { { L"openImageInNewTab", L"Open image in new ta&b" }, { L"saveImageAs", L"Sa&ve image as" },
            { L"copyImage", L"Cop&y image" }, { L"copyImageLink", L"Copy image l&ink" }, { L"", L"" },
            { L"inspectElement", L"I&nspect" } };
    return { { L"back", L"&Back" }, { L"forward", L"&Forward" }, { L"reload", L"&Refresh" }, { L"", L"" },
        { L"saveAs", L"Save &as" }, { L"print", L"&Print" }, { L"", L"" }, { L"share", L"S&hare" },
        { L"webCapture", L"Web capt&ure" }, { L"", L"" }, { L"inspectElement", L"I&nspect" } };
}

// ProcessFailed's arguments, with the reason, exit code and description of
// ICoreWebView2ProcessFailedEventArgs2 (exit code 1 for the browser process, STILL_ACTIVE for an
// unresponsive renderer, as documented).
class ProcessFailedArgs final : public Object<ICoreWebView2ProcessFailedEventArgs2> {
public:
    ProcessFailedArgs(
        ProcessFailedKind kind, ProcessFailedReason reason, int exit_code, std::wstring description)
        : Object(iid_process_failed_args2)
        , m_kind(kind)
        , m_reason(reason)
        , m_exit_code(exit_code)
        , m_description(std::move(description))
    {
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualGUID(iid, iid_process_failed_args)) {
            *object = static_cast<ICoreWebView2ProcessFailedEventArgs2*>(this);
            AddRef();
            return S_OK;
        }
        return ComObject::QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) override
    {
        if (!kind)
            return E_POINTER;
        *kind = m_kind;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Reason(ProcessFailedReason* reason) override
    {
        if (!reason)
            return E_POINTER;
        *reason = m_reason;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ExitCode(int* exit_code) override
    {
        if (!exit_code)
            return E_POINTER;
        *exit_code = m_exit_code;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ProcessDescription(LPWSTR* description) override
    {
        if (!description)
            return E_POINTER;
        *description = task_mem_copy(m_description);
        return S_OK;
    }

private:
    ProcessFailedKind m_kind;
    ProcessFailedReason m_reason;
    int m_exit_code;
    std::wstring m_description;
};

class Environment;
// How a download of the scenario ends: interrupted after `bytes` of its body, for `reason`.
struct DownloadInterruption {
    DownloadInterruptReason reason;
    std::size_t bytes;
};

class WebView;

std::set<WebView*>& live_webviews()
{
    static std::set<WebView*> webviews;
    return webviews;
}

// Handlers of one event, by token.
template<typename Handler> struct Handlers {
    std::map<std::int64_t, ComPtr<Handler>> handlers;

    HRESULT add(Handler* handler, EventToken* token, std::int64_t& next)
    {
        if (!handler || !token)
            return E_INVALIDARG;
        token->value = ++next;
        handlers[token->value] = keep(handler);
        return S_OK;
    }
    HRESULT remove(EventToken token)
    {
        handlers.erase(token.value);
        return S_OK;
    }
    template<typename Sender, typename Args> void raise(Sender* sender, Args* args)
    {
        for (auto const& [token, handler] : std::map(handlers))
            handler->Invoke(sender, args);
    }
};

class WebView final : public Object<ICoreWebView2_22> {
public:
    WebView(Environment* environment, HWND parent)
        : Object(iid_webview22)
        , m_environment(environment)
        , m_parent(parent)
        , m_settings(ComPtr<ICoreWebView2Settings5>::adopt(new Settings()))
    {
        live_webviews().insert(this);
    }
    ~WebView() override { live_webviews().erase(this); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        // ICoreWebView2 and the later interfaces up to ICoreWebView2_16 (each extends the one
        // before, so one object has them all); a runtime before 1.0.1185 stops at the tenth.
        // ICoreWebView2_22 (filters by request source) from 1.0.2365.46: not before then.
        bool const later = IsEqualGUID(iid, iid_webview11) || IsEqualGUID(iid, iid_webview14)
            || IsEqualGUID(iid, iid_webview16) || IsEqualGUID(iid, iid_webview22);
        if ((later && runtime_before_1185()) || (IsEqualGUID(iid, iid_webview22) && runtime_before_2365())) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        for (GUID const* known :
            { &iid_webview, &iid_webview2, &iid_webview4, &iid_webview11, &iid_webview14, &iid_webview16 }) {
            if (IsEqualGUID(iid, *known)) {
                *object = static_cast<ICoreWebView2_22*>(this);
                AddRef();
                return S_OK;
            }
        }
        return ComObject::QueryInterface(iid, object);
    }

    Environment* environment() const { return m_environment; }
    HWND parent() const { return m_parent; }
    bool navigated() const { return m_navigated; }
    bool closed() const { return m_closed; }
    std::size_t script_count() const { return m_scripts.size(); }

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
        if (off_thread("Navigate"))
            return RPC_E_WRONG_THREAD;
        if (m_closed)
            return refused_when_closed("Navigate");
        if (!uri)
            return E_INVALIDARG;
        record(m_label + "navigate", utf8(uri));
        m_navigated = true;
        std::wstring const target = uri;
        ComPtr<WebView> self = keep(this);
        // Navigations asked for through the API count as the user's.
        later([self, target] { self->start_navigation(target, NavigationKind::NewDocument, true, true); });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override
    {
        if (m_closed)
            return refused_when_closed("NavigateToString");
        if (!html)
            return E_INVALIDARG;
        std::string const text = utf8(html);
        // Documented: the content may not be larger than 2 MB.
        if (text.size() > 2 * 1024 * 1024)
            return E_INVALIDARG;
        record("navigate_to_string", std::to_string(wcslen(html)));
        write_file(beside_this(L"string-page.html"), text);
        write_file(
            beside_this((L"string-page-" + std::to_wstring(++m_string_pages) + L".html").c_str()), text);
        m_navigated = true;
        ComPtr<WebView> self = keep(this);
        later([self, text] { self->show_string(text); });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) override
    {
        return m_navigation_starting.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) override
    {
        return m_navigation_starting.remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_ContentLoading(
        ICoreWebView2ContentLoadingEventHandler* handler, EventToken* token) override
    {
        return m_content_loading.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventToken token) override
    {
        return m_content_loading.remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) override
    {
        return m_frame_navigation_starting.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventToken token) override
    {
        return m_frame_navigation_starting.remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(
        ICoreWebView2WebResourceResponseReceivedEventHandler* handler, EventToken* token) override
    {
        return m_response_received.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_WebResourceResponseReceived(EventToken token) override
    {
        return m_response_received.remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
        ICoreWebView2NavigationCompletedEventHandler* handler, EventToken* token) override
    {
        return m_navigation_completed.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken token) override
    {
        return m_navigation_completed.remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_PermissionRequested(
        ICoreWebView2PermissionRequestedEventHandler* handler, EventToken* token) override
    {
        return m_permission_requested.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(
        ICoreWebView2ProcessFailedEventHandler* handler, EventToken* token) override
    {
        if (m_closed)
            return refused_when_closed("add_ProcessFailed");
        return m_process_failed.add(handler, token, m_next_token);
    }
    // Removing a handler that Close has released already changes nothing.
    HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken token) override
    {
        return m_process_failed.remove(token);
    }
    HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventToken token) override
    {
        return m_permission_requested.remove(token);
    }
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR javascript,
        ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override
    {
        if (off_thread("AddScriptToExecuteOnDocumentCreated"))
            return RPC_E_WRONG_THREAD;
        if (m_closed)
            return refused_when_closed("AddScriptToExecuteOnDocumentCreated");
        if (!javascript)
            return E_INVALIDARG;
        std::wstring const script = javascript;
        record("script_added", std::to_string(script.size()));
        bool const failing = take_option("fail-add-script");
        ComPtr<WebView> self = keep(this);
        auto kept = keep(handler);
        unsigned const contents = m_contents;
        later([self, kept, script, failing, contents] {
            // Scripts of contents that have been replaced meanwhile do not carry over.
            if (!failing && contents == self->m_contents)
                self->m_scripts.push_back(script);
            if (kept)
                kept->Invoke(failing ? E_FAIL : S_OK, failing ? nullptr : L"1");
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override
    {
        if (off_thread("PostWebMessageAsJson"))
            return RPC_E_WRONG_THREAD;
        if (m_closed)
            return refused_when_closed("PostWebMessageAsJson");
        record(m_label + "answer", utf8(json));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
        ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken* token) override
    {
        return m_message_received.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) override
    {
        return m_message_received.remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
        ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken* token) override
    {
        return m_new_window_requested.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) override
    {
        return m_new_window_requested.remove(token);
    }
    HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override
    {
        if (m_closed)
            return refused_when_closed("OpenDevToolsWindow");
        record("open_devtools", "");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* handler, EventToken* token) override
    {
        return m_resource_requested.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken token) override
    {
        return m_resource_requested.remove(token);
    }
    // Deprecated: fires for the main frame and its same-origin frames only
    // (WebView2Announcements #102).
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int context) override
    {
        if (!uri)
            return E_INVALIDARG;
        record(m_label + "filter", utf8(uri) + " " + std::to_string(context));
        m_filters.push_back({ uri, context, 0 });
        return S_OK;
    }
    // ICoreWebView2_22: fires for the sources named (DOCUMENT 1: the page, its frames of every
    // origin, its dedicated workers; SHARED_WORKER 2, SERVICE_WORKER 4, which no page here starts).
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
        LPCWSTR uri, int context, int source_kinds) override
    {
        if (!uri || source_kinds == 0)
            return E_INVALIDARG;
        record(m_label + "filter",
            utf8(uri) + " " + std::to_string(context) + " sources " + std::to_string(source_kinds));
        m_filters.push_back({ uri, context, source_kinds });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(
        ICoreWebView2WindowCloseRequestedEventHandler* handler, EventToken* token) override
    {
        // COM's rule: an object handed over as an interface answers QueryInterface for that
        // interface's IID, which the runtime may ask for before it keeps the handler.
        ICoreWebView2WindowCloseRequestedEventHandler* asked = nullptr;
        if (!handler
            || FAILED(
                handler->QueryInterface(iid_window_close_requested_handler, reinterpret_cast<void**>(&asked)))
            || !asked) {
            record("handler_refused", "WindowCloseRequested: no QueryInterface for its IID");
            return E_NOINTERFACE;
        }
        asked->Release();
        return m_window_close_requested.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventToken token) override
    {
        return m_window_close_requested.remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_DownloadStarting(
        ICoreWebView2DownloadStartingEventHandler* handler, EventToken* token) override
    {
        return m_download_starting.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventToken token) override
    {
        return m_download_starting.remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_ServerCertificateErrorDetected(
        ICoreWebView2ServerCertificateErrorDetectedEventHandler* handler, EventToken* token) override
    {
        return m_certificate_error.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_ServerCertificateErrorDetected(EventToken token) override
    {
        return m_certificate_error.remove(token);
    }

    HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(
        ICoreWebView2ScriptDialogOpeningEventHandler* handler, EventToken* token) override
    {
        return m_script_dialog_opening.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventToken token) override
    {
        return m_script_dialog_opening.remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_ContextMenuRequested(
        ICoreWebView2ContextMenuRequestedEventHandler* handler, EventToken* token) override
    {
        return m_context_menu_requested.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested(EventToken token) override
    {
        return m_context_menu_requested.remove(token);
    }
    // The script runs in the top-level document; its result comes later, as JSON.
    HRESULT STDMETHODCALLTYPE ExecuteScript(
        LPCWSTR javascript, ICoreWebView2ExecuteScriptCompletedHandler* handler) override
    {
        if (off_thread("ExecuteScript"))
            return RPC_E_WRONG_THREAD;
        if (m_closed)
            return refused_when_closed("ExecuteScript");
        if (!javascript)
            return E_INVALIDARG;
        record("execute_script", utf8(javascript));
        auto kept = keep(handler);
        later([kept] {
            if (kept)
                kept->Invoke(S_OK, L"null");
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reload() override
    {
        if (m_closed)
            return refused_when_closed("Reload");
        record("reload", utf8(m_source));
        std::wstring const target = m_source;
        ComPtr<WebView> self = keep(this);
        later([self, target] { self->start_navigation(target, NavigationKind::Reload, true, false); });
        return S_OK;
    }
    // Page.getNavigationHistory and Page.navigateToHistoryEntry of the Chrome DevTools
    // Protocol; any other method is answered with an error.
    HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR method, LPCWSTR parameters,
        ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) override
    {
        if (m_closed)
            return refused_when_closed("CallDevToolsProtocolMethod");
        if (!method || !parameters)
            return E_INVALIDARG;
        std::string const name = utf8(method);
        std::string const arguments = utf8(parameters);
        record("devtools_method", name + " " + arguments);
        auto kept = keep(handler);
        ComPtr<WebView> self = keep(this);
        later([self, kept, name, arguments] {
            std::string answer;
            HRESULT result = S_OK;
            // Under the DeveloperToolsAvailability policy the call is taken and fails in its answer.
            if (devtools_refused()) {
                record("devtools_refused", name);
                kept->Invoke(E_ACCESSDENIED, nullptr);
                return;
            }
            if (name == "Page.getNavigationHistory") {
                answer = self->navigation_history();
            } else if (name == "Page.navigateToHistoryEntry") {
                auto const at = arguments.find("\"entryId\":");
                long const entry
                    = at == std::string::npos ? -1 : std::strtol(arguments.c_str() + at + 10, nullptr, 10);
                if (entry < 1 || static_cast<std::size_t>(entry) > self->m_history.size()) {
                    result = E_INVALIDARG;
                } else {
                    answer = "{}";
                    self->go_to_entry(static_cast<std::size_t>(entry - 1), "history_entry");
                }
            } else {
                result = E_FAIL;
            }
            if (kept)
                kept->Invoke(result, FAILED(result) ? nullptr : wide(answer).c_str());
        });
        return S_OK;
    }
    // Documented to do nothing where there is no entry that way.
    HRESULT STDMETHODCALLTYPE GoBack() override
    {
        if (m_closed)
            return refused_when_closed("GoBack");
        ComPtr<WebView> self = keep(this);
        later([self] {
            if (self->m_history_index > 0)
                self->go_to_entry(self->m_history_index - 1, "history_back");
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GoForward() override
    {
        if (m_closed)
            return refused_when_closed("GoForward");
        ComPtr<WebView> self = keep(this);
        later([self] {
            if (self->m_history_index + 1 < self->m_history.size())
                self->go_to_entry(self->m_history_index + 1, "history_forward");
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ShowPrintUI(PrintDialogKind kind) override
    {
        if (m_closed)
            return refused_when_closed("ShowPrintUI");
        if (kind != PrintDialogKind::Browser && kind != PrintDialogKind::System)
            return E_INVALIDARG;
        record("print_dialog", kind == PrintDialogKind::Browser ? "browser" : "system");
        return S_OK;
    }

    // Documented: after Close, the web view's methods fail. Recorded, so that a test sees a
    // host that still calls into a closed web view.
    HRESULT refused_when_closed(char const* method)
    {
        record("closed_call", m_label + method);
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }

    // ProcessFailed of `kind`. A main-frame renderer that exits takes the page with it: the
    // runtime shows its error page (a new document) until the host reloads, or a blank page
    // when the host turned the built-in error page off (Microsoft's reference of
    // IsBuiltInErrorPageEnabled).
    void process_failed(
        ProcessFailedKind kind, ProcessFailedReason reason, int exit_code, std::wstring description)
    {
        if (m_closed)
            return;
        record(m_label + "process_failed", std::to_string(static_cast<int>(kind)));
        auto args = ComPtr<ProcessFailedArgs>::adopt(
            new ProcessFailedArgs(kind, reason, exit_code, std::move(description)));
        m_process_failed.raise(this, args.get());
        if (kind == ProcessFailedKind::RenderProcessExited && !m_closed) {
            m_leave_handler.clear();
            BOOL error_page = TRUE;
            m_settings->get_IsBuiltInErrorPageEnabled(&error_page);
            auto loading = ComPtr<ContentLoadingArgs>::adopt(
                new ContentLoadingArgs(error_page != FALSE, ++m_navigation));
            m_content_loading.raise(this, loading.get());
            record(m_label + (error_page ? "error_page" : "blank_page"), utf8(m_source));
        }
    }

    // The steps not run yet, taken away (the web view that runs them is going).
    std::deque<std::string> take_steps() { return std::exchange(m_steps, {}); }

    // The controller closed: no more events.
    void close()
    {
        m_closed = true;
        m_process_failed.handlers.clear();
        m_navigation_completed.handlers.clear();
        m_response_received.handlers.clear();
        m_navigation_starting.handlers.clear();
        m_frame_navigation_starting.handlers.clear();
        m_content_loading.handlers.clear();
        m_script_dialog_opening.handlers.clear();
        m_context_menu_requested.handlers.clear();
        m_permission_requested.handlers.clear();
        m_message_received.handlers.clear();
        m_new_window_requested.handlers.clear();
        m_resource_requested.handlers.clear();
        m_download_starting.handlers.clear();
        m_certificate_error.handlers.clear();
        m_window_close_requested.handlers.clear();
        m_steps.clear();
    }

    // The page runs window.close(). Script may close a window that web content opened, or a
    // top-level one whose history holds a single entry; elsewhere the call does nothing. The
    // runtime leaves the closing to the host: WindowCloseRequested, with null args.
    void script_close()
    {
        if (m_closed)
            return;
        if (!m_opened_by_content && m_history.size() != 1) {
            record(m_label + "window_close", "not script-closable");
            return;
        }
        record(m_label + "window_close", "requested");
        m_window_close_requested.raise(this, static_cast<IUnknown*>(nullptr));
    }

    std::string const& label() const { return m_label; }

    // NewWindow: the web contents are replaced by the opened window's, with the settings the
    // web view has now.
    void take_new_window(std::string label)
    {
        m_label = std::move(label);
        auto* settings = static_cast<Settings*>(m_settings.get());
        settings->handed_over = true;
        record(m_label + "settings_at_hand_over",
            std::string("AreDefaultScriptDialogsEnabled ") + (settings->default_script_dialogs ? "1" : "0")
                + " AreDefaultContextMenusEnabled " + (settings->default_context_menus ? "1" : "0"));
        m_opened_by_content = true;
        ++m_contents;
        m_filters.clear();
        m_resource_requested.handlers.clear();
    }

    // The opener finished the request: the new window's page loads here.
    void open_as_new_window(std::wstring const& uri)
    {
        m_navigated = true;
        ComPtr<WebView> self = keep(this);
        later([self, uri] { self->start_navigation(uri, NavigationKind::NewDocument, false, false); });
    }

    // The main web view runs the scenario's steps once its first page is served.
    void start_steps()
    {
        m_steps = scenario().steps;
        scenario().steps.clear();
        ComPtr<WebView> self = keep(this);
        later([self] { self->next_step(); }, 50);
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

    // The origin of the document the frame of a request would belong to, `uri`'s own for a
    // frame's navigation.
    static std::wstring frame_origin(std::wstring const& uri)
    {
        auto const scheme = uri.find(L"://");
        auto const end = scheme == std::wstring::npos ? std::wstring::npos : uri.find(L'/', scheme + 3);
        return uri.substr(0, end);
    }

    // Whether a filter lets a request through: `frame` is the origin of the frame the request
    // comes from (empty for the main frame). A deprecated filter passes over frames of another
    // origin than the page's (WebView2Announcements #102); a "*" document filter never fires in
    // a secondary web view of the browser process (WebView2Feedback #4689).
    bool filtered(std::wstring const& uri, int context, std::wstring const& frame) const
    {
        bool const cross_origin_frame = !frame.empty() && frame != frame_origin(m_source);
        for (auto const& [filter, kind, sources] : m_filters) {
            if (!matches(filter, uri) || (kind != web_resource_context_all && kind != context))
                continue;
            if (sources == 0 && cross_origin_frame)
                continue;
            if (filter == L"*" && kind == web_resource_context_document && !m_label.empty())
                continue;
            return true;
        }
        return false;
    }

    // WebResourceRequested for a request the filters let through: the host's answer, if any.
    ComPtr<Response> ask_host(std::wstring const& uri, int context,
        std::optional<std::wstring> const& referer, std::wstring const& frame = L"")
    {
        if (!filtered(uri, context, frame))
            return {};
        auto args = ComPtr<ResourceRequestedArgs>::adopt(new ResourceRequestedArgs(uri, referer));
        m_resource_requested.raise(this, args.get());
        return args->response_object;
    }

    // Documented: WebResourceResponseReceived comes for each response the web view receives,
    // with the request as sent and a view of the response; the host's handler does not hold
    // the web view's own handling of it up (here it comes before the navigation completes,
    // and the body only later, from GetContent).
    void raise_response_received(std::wstring const& uri, NetworkAnswer const& answer)
    {
        std::map<std::wstring, std::wstring> headers { { L"Content-Type", L"text/html" } };
        if (answer.retry_after)
            headers[L"Retry-After"] = *answer.retry_after;
        std::string body
            = answer.body ? "<!doctype html><title>A page of the site</title><p>The site's own words." : "";
        headers[L"Content-Length"] = std::to_wstring(body.size());
        auto view = ComPtr<ResponseView>::adopt(
            new ResponseView(answer.value, std::move(headers), std::move(body)));
        auto args = ComPtr<ResponseReceivedArgs>::adopt(new ResponseReceivedArgs(uri, std::move(view)));
        m_response_received.raise(this, args.get());
    }

    void complete_navigation(bool success, int status, UINT64 id, int http_status = 0)
    {
        auto args = ComPtr<NavigationCompletedArgs>::adopt(
            new NavigationCompletedArgs(success, status, id, http_status));
        m_navigation_completed.raise(this, args.get());
    }

    // NavigationStarting for `uri` (again for each redirect, under the same id): true when
    // a handler cancelled it, which leaves the current page as it is.
    bool cancelled_at_start(std::wstring const& uri, bool user, bool redirected, UINT64 id,
        NavigationKind kind, bool frame, std::optional<std::wstring> const& referer = std::nullopt)
    {
        auto args = ComPtr<NavigationStartingArgs>::adopt(
            new NavigationStartingArgs(uri, user, redirected, id, kind, referer));
        (frame ? m_frame_navigation_starting : m_navigation_starting).raise(this, args.get());
        if (!args->cancelled())
            return false;
        record(m_label + (frame ? "frame_navigation" : "navigation_cancelled"),
            utf8(uri) + (frame ? " cancelled" : std::string(" ") + kind_name(kind)));
        return true;
    }

    // Where a request for `uri` leads: nowhere when a NavigationStarting handler cancels it
    // or the redirects go on too long; otherwise the final address and, unless the host's
    // handlers answer it, the network's answer. Only requests that go out are recorded.
    struct Destination {
        std::wstring uri;
        std::optional<NetworkAnswer> answer;
        // The host's answer, when its handlers gave one (then there is no network answer).
        ComPtr<Response> response;
    };
    std::optional<Destination> follow(std::wstring uri, bool user, UINT64 id, NavigationKind kind, bool frame,
        std::optional<std::wstring> const& referer)
    {
        bool redirected = false;
        for (int hops = 0;; ++hops) {
            if (cancelled_at_start(uri, user, redirected, id, kind, frame, referer))
                return std::nullopt;
            if (auto response
                = ask_host(uri, web_resource_context_document, referer, frame ? frame_origin(uri) : L""))
                return Destination { uri, std::nullopt, response };
            record(m_label + "request", utf8(uri));
            NetworkAnswer answer = network_answer(uri);
            if (answer.kind != NetworkAnswer::Kind::Redirect)
                return Destination { uri, answer, {} };
            if (hops == 20) {
                answer.kind = NetworkAnswer::Kind::Fail;
                answer.value = static_cast<int>(WebErrorStatus::RedirectFailed);
                return Destination { uri, answer, {} };
            }
            uri = answer.target;
            redirected = true;
        }
    }

    // A navigation of the top-level document: NavigationStarting (and for redirects), then
    // the answer (the host's handlers for a filtered address, else the test network),
    // ContentLoading for the new document (the runtime's error page for a failure without an
    // HTTP answer), NavigationCompleted. A back or forward navigation moves within the history
    // (`history_index`); others add an entry. The first page of the first web view is saved
    // for the tests and starts the scenario. The current document's leave handler comes first
    // (ask_leave_handler()).
    void start_navigation(std::wstring const& uri, NavigationKind kind, bool user, bool first_view,
        std::optional<std::size_t> history_index = std::nullopt)
    {
        if (m_closed)
            return;
        ComPtr<WebView> self = keep(this);
        ask_leave_handler([self, uri, kind, user, first_view, history_index] {
            self->navigate_now(uri, kind, user, first_view, history_index);
        });
    }

    void navigate_now(std::wstring const& uri, NavigationKind kind, bool user, bool first_view,
        std::optional<std::size_t> history_index)
    {
        if (m_closed)
            return;
        UINT64 const id = ++m_navigation;
        // The host's own Navigate (the first view's) and history steps send no referrer here.
        std::optional<std::wstring> const referer
            = first_view || kind != NavigationKind::NewDocument ? std::nullopt : referer_for(m_source, uri);
        std::optional<Destination> const destination = follow(uri, user, id, kind, false, referer);
        if (!destination) {
            complete_navigation(false, static_cast<int>(WebErrorStatus::OperationCanceled), id);
            return;
        }
        if (destination->answer && destination->answer->kind == NetworkAnswer::Kind::Attachment) {
            // A download, not a document: the page stays; the navigation is reported aborted
            // before any answer, and the download starts after that.
            record(m_label + "loaded", utf8(destination->uri) + " download");
            complete_navigation(false, static_cast<int>(WebErrorStatus::ConnectionAborted), id, 0);
            ComPtr<WebView> self = keep(this);
            std::wstring const address = destination->uri;
            std::wstring const name = destination->answer->target;
            later([self, address, name] { self->start_download(address, name, std::nullopt); }, 50);
            return;
        }
        if (destination->answer && destination->answer->held_ms > 0) {
            // The server holds its answer: the navigation is under way (started, not yet
            // committed) until it comes.
            ComPtr<WebView> self = keep(this);
            Destination held = *destination;
            UINT const delay = std::exchange(held.answer->held_ms, 0);
            later(
                [self, held, id, kind, first_view, history_index] {
                    if (!self->m_closed)
                        self->arrive(held, id, kind, first_view, history_index);
                },
                delay);
            return;
        }
        arrive(*destination, id, kind, first_view, history_index);
    }

    // The answer to top-level navigation `id` is in: the new document, its events and the
    // navigation's end.
    void arrive(Destination const& arrived, UINT64 id, NavigationKind kind, bool first_view,
        std::optional<std::size_t> history_index)
    {
        Destination const* destination = &arrived;
        m_source = destination->uri;
        if (history_index) {
            m_history_index = *history_index;
        } else if (kind == NavigationKind::NewDocument) {
            if (!m_history.empty())
                m_history.resize(m_history_index + 1);
            m_history.push_back(destination->uri);
            m_history_index = m_history.size() - 1;
        }
        ComPtr<Response> response;
        bool success = false;
        int status = static_cast<int>(WebErrorStatus::Unknown);
        int http_status = 0;
        std::string outcome;
        if (destination->response) {
            response = destination->response;
            http_status = response->status;
            success = response->status < 400;
            outcome = std::to_string(response->status);
        } else if (destination->answer->kind == NetworkAnswer::Kind::Http) {
            // Documented: a 4xx answer does not count as a successful navigation.
            http_status = destination->answer->value;
            success = http_status < 400;
            outcome = std::to_string(http_status);
            raise_response_received(destination->uri, *destination->answer);
        } else {
            status = destination->answer->value;
            outcome = "failed:" + std::to_string(status);
        }
        // The new document has none of the old one's handlers, nor what was typed into it.
        m_leave_handler.clear();
        lose_typed_form();
        auto loading
            = ComPtr<ContentLoadingArgs>::adopt(new ContentLoadingArgs(!success && http_status == 0, id));
        m_content_loading.raise(this, loading.get());
        if (first_view && !m_first_page_done) {
            m_first_page_done = true;
            save(response.get());
            complete_navigation(success, status, id, http_status);
            start_steps();
            return;
        }
        record(m_label + "loaded",
            utf8(destination->uri) + " " + outcome + " scripts=" + std::to_string(m_scripts.size()));
        complete_navigation(success, status, id, http_status);
        // A server certificate that did not verify: the error itself follows the failed
        // navigation.
        if (!success && is_certificate_error_status(status))
            raise_certificate_error(destination->uri);
    }

    // NavigateToString: a new document whose address is a data: URL of the text (its origin
    // is about:blank, which Source reports).
    void show_string(std::string const& text)
    {
        if (m_closed)
            return;
        ComPtr<WebView> self = keep(this);
        ask_leave_handler([self, text] { self->show_string_now(text); });
    }

    void show_string_now(std::string const& text)
    {
        if (m_closed)
            return;
        UINT64 const id = ++m_navigation;
        std::wstring const address = L"data:text/html;charset=utf-8;base64," + wide(base64(text));
        if (cancelled_at_start(address, true, false, id, NavigationKind::NewDocument, false)) {
            complete_navigation(false, static_cast<int>(WebErrorStatus::OperationCanceled), id);
            return;
        }
        m_source = L"about:blank";
        if (!m_history.empty())
            m_history.resize(m_history_index + 1);
        m_history.push_back(m_source);
        m_history_index = m_history.size() - 1;
        m_leave_handler.clear();
        lose_typed_form();
        auto loading = ComPtr<ContentLoadingArgs>::adopt(new ContentLoadingArgs(false, id));
        m_content_loading.raise(this, loading.get());
        complete_navigation(true, 0, id);
    }

    // A navigation of a frame of the page: FrameNavigationStarting (and for redirects), then
    // the request.
    void navigate_frame(std::wstring const& uri)
    {
        UINT64 const id = ++m_navigation;
        std::optional<Destination> const destination
            = follow(uri, false, id, NavigationKind::NewDocument, true, referer_for(m_source, uri));
        if (!destination)
            return;
        record(m_label + "frame_navigation", utf8(destination->uri) + " loaded");
    }

    // A page's history.back() or history.forward(): the entry `step` away, if there is one.
    void go_through_history(int step)
    {
        std::size_t const target = m_history_index + static_cast<std::size_t>(step);
        if (m_history.empty() || target >= m_history.size()) {
            record(m_label + "history", "nowhere");
            return;
        }
        start_navigation(m_history[target], NavigationKind::BackOrForward, false, false, target);
    }

    // The program's own step through the history (GoBack, GoForward, the DevTools protocol's
    // Page.navigateToHistoryEntry): to entry `entry`.
    void go_to_entry(std::size_t entry, char const* what)
    {
        record(m_label + what, utf8(m_history[entry]));
        start_navigation(m_history[entry], NavigationKind::BackOrForward, true, false, entry);
    }

    // The leave handler of the current document, if it has one: with the default dialogs
    // off, its prompt is ScriptDialogOpening (kind BEFOREUNLOAD, no message) and only Accept
    // lets the navigation go on; with them on, the runtime's own prompt (no user answers it
    // here: the page stays).
    void ask_leave_handler(std::function<void()> go_on)
    {
        if (m_leave_handler.empty())
            return go_on();
        if (m_leave_handler == "hang") {
            record(m_label + "leave_prompt", "hang");
            return;
        }
        if (static_cast<Settings*>(m_settings.get())->default_script_dialogs) {
            record(m_label + "leave_prompt", "runtime-dialog");
            return;
        }
        std::string const label = m_label;
        // Runtimes 101 to 114 went on with the navigation as soon as the handlers returned,
        // without waiting for the deferral the host took (WebView2Feedback; mended in 115).
        bool const without_waiting = has_option("runtime-before-115");
        auto args
            = ComPtr<ScriptDialogArgs>::adopt(new ScriptDialogArgs(m_source, ScriptDialogKind::BeforeUnload,
                L"", L"", [label, go_on, without_waiting](bool accepted, std::wstring const&) {
                    record(label + "leave_prompt", accepted ? "leave" : "stay");
                    if (accepted && !without_waiting)
                        go_on();
                }));
        m_script_dialog_opening.raise(this, args.get());
        args->handlers_done();
        if (without_waiting)
            go_on();
    }

    // A new document replaced the one the user typed into.
    void lose_typed_form()
    {
        if (!m_typed.empty())
            record(m_label + "form", "lost " + m_typed);
        m_typed.clear();
    }

    // Page.getNavigationHistory's answer.
    std::string navigation_history() const
    {
        auto const quoted = [](std::string text) {
            std::string out = "\"";
            for (char c : text) {
                if (c == '"' || c == '\\')
                    out += '\\';
                out += c;
            }
            return out + "\"";
        };
        std::string entries;
        for (std::size_t i = 0; i < m_history.size(); ++i) {
            std::string const url = quoted(utf8(m_history[i]));
            entries += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i + 1) + ",\"url\":" + url
                + ",\"userTypedURL\":" + url + ",\"title\":\"\",\"transitionType\":\"link\"}";
        }
        return "{\"currentIndex\":" + std::to_string(m_history_index) + ",\"entries\":[" + entries + "]}";
    }

    // A bridge call as a page would post it, with `arguments` as its JSON arguments.
    void post_call(std::string const& source, std::string const& command, std::string const& arguments,
        std::string const& key)
    {
        std::string const message = "{\"cmd\":\"" + command + "\",\"args\":" + arguments + ",\"key\":\"" + key
            + "\",\"doc\":\"double-document\",\"id\":" + std::to_string(++m_call_id) + "}";
        auto args = ComPtr<ICoreWebView2WebMessageReceivedEventArgs>::adopt(
            new MessageArgs(wide(source), wide(message)));
        m_message_received.raise(this, args.get());
    }

    void save(Response* response)
    {
        if (!response) {
            record("response", "none");
            return;
        }
        record("response_status", std::to_string(response->status));
        record("response_reason", utf8(response->reason));
        record("response_headers", utf8(response->headers));
        std::string body;
        if (response->content) {
            LARGE_INTEGER start {};
            response->content->Seek(start, STREAM_SEEK_SET, nullptr);
            char buffer[4096];
            ULONG read = 0;
            while (SUCCEEDED(response->content->Read(buffer, sizeof buffer, &read)) && read > 0)
                body.append(buffer, read);
        }
        write_file(beside_this(L"response-body.bin"), body);
        record("response_body_size", std::to_string(body.size()));
    }

    // The run's key, as the bridge script carries it: the key member its calls are posted
    // with, written into the script as a string literal: `",\"key\":\"<key>\""`.
    std::string invocation_key() const
    {
        std::string const script = m_scripts.empty() ? std::string() : utf8(m_scripts.front());
        std::string const marker = R"(\"key\":\")";
        auto const start = script.find(marker);
        if (start == std::string::npos)
            return {};
        auto const end = script.find(R"(\")", start + marker.size());
        return script.substr(start + marker.size(), end - start - marker.size());
    }

    void next_step();
    void raise_certificate_error(std::wstring const& uri);
    void start_download(
        std::wstring const& uri, std::wstring const& name, std::optional<DownloadInterruption> interruption);
    void page_download(std::wstring const& from, std::wstring const& name,
        std::optional<DownloadInterruption> interruption, UINT held_ms);
    void run_step(std::string const& verb, std::string const& one, std::string const& two);

    Environment* m_environment;
    HWND m_parent;
    ComPtr<ICoreWebView2Settings5> m_settings;
    // Prefix of this web view's records: "" for the first, "popup_" for one that took a
    // new window.
    std::string m_label;
    std::wstring m_source;
    std::vector<std::wstring> m_scripts;
    // Each filter's address pattern and resource kind (web_resource_context_all: any).
    struct Filter {
        std::wstring uri;
        int context;
        // ICoreWebView2_22's source kinds; 0 for a deprecated filter.
        int sources;
    };
    std::vector<Filter> m_filters;
    // Bumped when NewWindow replaces the contents.
    unsigned m_contents { 0 };
    bool m_navigated { false };
    bool m_closed { false };
    bool m_first_page_done { false };
    UINT64 m_navigation { 0 };
    std::int64_t m_next_token { 0 };
    Handlers<ICoreWebView2NavigationCompletedEventHandler> m_navigation_completed;
    Handlers<ICoreWebView2WebResourceResponseReceivedEventHandler> m_response_received;
    Handlers<ICoreWebView2ProcessFailedEventHandler> m_process_failed;
    Handlers<ICoreWebView2NavigationStartingEventHandler> m_navigation_starting;
    Handlers<ICoreWebView2NavigationStartingEventHandler> m_frame_navigation_starting;
    Handlers<ICoreWebView2ContentLoadingEventHandler> m_content_loading;
    Handlers<ICoreWebView2ScriptDialogOpeningEventHandler> m_script_dialog_opening;
    Handlers<ICoreWebView2ContextMenuRequestedEventHandler> m_context_menu_requested;
    Handlers<ICoreWebView2PermissionRequestedEventHandler> m_permission_requested;
    Handlers<ICoreWebView2WebMessageReceivedEventHandler> m_message_received;
    Handlers<ICoreWebView2NewWindowRequestedEventHandler> m_new_window_requested;
    Handlers<ICoreWebView2WebResourceRequestedEventHandler> m_resource_requested;
    Handlers<ICoreWebView2DownloadStartingEventHandler> m_download_starting;
    Handlers<ICoreWebView2ServerCertificateErrorDetectedEventHandler> m_certificate_error;
    Handlers<ICoreWebView2WindowCloseRequestedEventHandler> m_window_close_requested;
    // Web content asked for this window (it took a page's new window).
    bool m_opened_by_content { false };
    std::deque<std::string> m_steps;
    bool m_waiting { false };
    int m_call_id { 0 };
    // The session history: its entries' addresses and the current one (Page.getNavigationHistory
    // gives entry ids as their positions from 1).
    std::vector<std::wstring> m_history;
    std::size_t m_history_index { 0 };
    unsigned m_string_pages { 0 };
    // The leave handler the current document has armed: "" none, "ask" (it asks the user)
    // or "hang" (it never returns).
    std::string m_leave_handler;
    // What the user typed into the current document's form ("type" steps).
    std::string m_typed;
    // The items of the menu on show, for a "choose" step.
    std::vector<ComPtr<ContextMenuItem>> m_menu_on_show;
};

// The features a page gave window.open ("left=..,top=..,width=..,height=.."), as
// ICoreWebView2WindowFeatures reports them (Microsoft's WebView2 Win32 reference): HasSize
// when both width and height were given, HasPosition when both left and top were; a size
// below 100 is raised to 100; Left, Top, Height and Width fail when their Has... is false.
class WindowFeaturesObject final : public Object<ICoreWebView2WindowFeatures> {
public:
    explicit WindowFeaturesObject(std::string const& text)
        : Object(iid_window_features)
    {
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t const end = std::min(text.find(',', start), text.size());
            std::string const item = text.substr(start, end - start);
            start = end + 1;
            auto const equals = item.find('=');
            if (equals == std::string::npos)
                continue;
            m_values[item.substr(0, equals)]
                = static_cast<UINT32>(std::strtoul(item.c_str() + equals + 1, nullptr, 10));
        }
    }
    HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* value) override
    {
        *value = m_values.contains("left") && m_values.contains("top");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* value) override
    {
        *value = m_values.contains("width") && m_values.contains("height");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Left(UINT32* value) override { return read("left", "top", 0, value); }
    HRESULT STDMETHODCALLTYPE get_Top(UINT32* value) override { return read("top", "left", 0, value); }
    HRESULT STDMETHODCALLTYPE get_Height(UINT32* value) override
    {
        return read("height", "width", 100, value);
    }
    HRESULT STDMETHODCALLTYPE get_Width(UINT32* value) override
    {
        return read("width", "height", 100, value);
    }

private:
    HRESULT read(char const* name, char const* pair, UINT32 minimum, UINT32* value) const
    {
        if (!m_values.contains(name) || !m_values.contains(pair))
            return E_FAIL;
        *value = std::max(m_values.at(name), minimum);
        return S_OK;
    }
    std::map<std::string, UINT32> m_values;
};

class NewWindowArgs final : public Object<ICoreWebView2NewWindowRequestedEventArgs>, public Deferrable {
public:
    NewWindowArgs(WebView* opener, std::wstring uri, bool user, std::string const& features)
        : Object(iid_new_window_requested_args)
        , m_opener(keep(opener))
        , m_uri(std::move(uri))
        , m_user(user)
        , m_features(ComPtr<WindowFeaturesObject>::adopt(new WindowFeaturesObject(features)))
    {
    }
    ORBELWICK_DEFERRABLE_SELF

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override
    {
        *uri = task_mem_copy(m_uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override
    {
        // Set once; a web view of ours, of the opener's environment, never navigated.
        if (m_new_window)
            return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        auto* webview = static_cast<WebView*>(window);
        if (!window || !live_webviews().contains(webview))
            return E_INVALIDARG;
        if (webview->environment() != m_opener->environment()) {
            record("new_window_refused_web_view", "other environment");
            return E_INVALIDARG;
        }
        if (webview->navigated()) {
            record("new_window_refused_web_view", "navigated");
            return E_INVALIDARG;
        }
        m_new_window = keep(webview);
        webview->take_new_window("popup_");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) override
    {
        *window = m_new_window.get();
        if (*window)
            (*window)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override
    {
        m_handled = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override
    {
        *value = m_handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override
    {
        *user = m_user;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override
    {
        return take_deferral(deferral);
    }
    HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** features) override
    {
        *features = m_features.get();
        (*features)->AddRef();
        return S_OK;
    }

protected:
    void settle() override
    {
        std::string const uri = utf8(m_uri);
        if (m_new_window) {
            record("new_window", uri + " hosted");
            m_new_window->open_as_new_window(m_uri);
        } else if (m_handled) {
            record("new_window", uri + " refused");
        } else {
            // The runtime opens a popup of its own, outside the program's control.
            record("new_window", uri + " runtime-popup");
        }
    }

private:
    ComPtr<WebView> m_opener;
    std::wstring m_uri;
    bool m_user;
    ComPtr<WindowFeaturesObject> m_features;
    BOOL m_handled { FALSE };
    ComPtr<WebView> m_new_window;
};

class PermissionArgs final : public Object<ICoreWebView2PermissionRequestedEventArgs>, public Deferrable {
public:
    PermissionArgs(std::wstring origin, PermissionKind kind, std::string kind_name)
        : Object(iid_permission_requested_args)
        , m_origin(std::move(origin))
        , m_kind(kind)
        , m_kind_name(std::move(kind_name))
    {
    }
    ORBELWICK_DEFERRABLE_SELF

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override
    {
        *uri = task_mem_copy(m_origin);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PermissionKind(PermissionKind* kind) override
    {
        *kind = m_kind;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override
    {
        *user = TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_State(PermissionState* state) override
    {
        *state = m_state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_State(PermissionState state) override
    {
        if (state != PermissionState::Default && state != PermissionState::Allow
            && state != PermissionState::Deny)
            return E_INVALIDARG;
        m_state = state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override
    {
        return take_deferral(deferral);
    }

protected:
    void settle() override
    {
        // Left in its default state, the runtime asks the user with its own prompt.
        char const* const answer = m_state == PermissionState::Allow ? "allow"
            : m_state == PermissionState::Deny                       ? "deny"
                                                                     : "runtime-prompt";
        record("permission", utf8(m_origin) + " " + m_kind_name + " " + answer);
    }

private:
    std::wstring m_origin;
    PermissionKind m_kind;
    std::string m_kind_name;
    PermissionState m_state { PermissionState::Default };
};

class DownloadOperation final : public Object<ICoreWebView2DownloadOperation> {
public:
    explicit DownloadOperation(std::wstring uri)
        : Object(iid_download_operation)
        , m_uri(std::move(uri))
    {
    }
    HRESULT STDMETHODCALLTYPE add_StateChanged(
        ICoreWebView2StateChangedEventHandler* handler, EventToken* token) override
    {
        return m_state_changed.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_StateChanged(EventToken token) override
    {
        return m_state_changed.remove(token);
    }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override
    {
        if (!uri)
            return E_POINTER;
        *uri = task_mem_copy(m_uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_State(DownloadState* state) override
    {
        if (!state)
            return E_POINTER;
        *state = m_state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_InterruptReason(DownloadInterruptReason* reason) override
    {
        if (!reason)
            return E_POINTER;
        *reason = m_reason;
        return S_OK;
    }

    // The download ended: State (and InterruptReason) first, then StateChanged with null args.
    void end(DownloadState state, DownloadInterruptReason reason)
    {
        m_state = state;
        m_reason = reason;
        m_state_changed.raise(this, static_cast<IUnknown*>(nullptr));
    }

private:
    std::wstring m_uri;
    DownloadState m_state { DownloadState::InProgress };
    DownloadInterruptReason m_reason { DownloadInterruptReason::None };
    Handlers<ICoreWebView2StateChangedEventHandler> m_state_changed;
    std::int64_t m_next_token { 0 };
};

class DownloadArgs final : public Object<ICoreWebView2DownloadStartingEventArgs>, public Deferrable {
public:
    DownloadArgs(std::wstring uri, std::wstring default_path, std::string body,
        std::optional<DownloadInterruption> interruption)
        : Object(iid_download_starting_args)
        , m_operation(ComPtr<DownloadOperation>::adopt(new DownloadOperation(std::move(uri))))
        , m_path(std::move(default_path))
        , m_body(std::move(body))
        , m_interruption(interruption)
    {
    }
    ORBELWICK_DEFERRABLE_SELF

    HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** operation) override
    {
        *operation = m_operation.get();
        m_operation->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override
    {
        *cancel = m_cancel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override
    {
        m_cancel = cancel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) override
    {
        *path = task_mem_copy(m_path);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) override
    {
        if (!path)
            return E_INVALIDARG;
        m_path = path;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override
    {
        *handled = m_handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override
    {
        m_handled = handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override
    {
        return take_deferral(deferral);
    }

protected:
    void settle() override
    {
        ComPtr<DownloadOperation> operation = m_operation;
        if (m_cancel) {
            // Documented (CoreWebView2DownloadStartingEventArgs.Cancel): no dialog whatever
            // Handled says, and the state becomes INTERRUPTED with USER_CANCELED.
            record("download", "cancelled");
            later([operation] {
                operation->end(DownloadState::Interrupted, DownloadInterruptReason::UserCanceled);
            });
            return;
        }
        // Documented (Handled): FALSE, the default, shows the runtime's own download dialog.
        if (!m_handled)
            record("default_download_dialog", "opened");
        // The folder is made when missing; an existing file is overwritten, with only what
        // was received before an interruption (nothing received: the file stays as it was).
        std::wstring const folder = m_path.substr(0, m_path.find_last_of(L'\\'));
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        if (!m_interruption) {
            write_file(m_path, m_body);
            record("download", "saved " + utf8(m_path));
            later([operation] { operation->end(DownloadState::Completed, DownloadInterruptReason::None); });
            return;
        }
        DownloadInterruption const interruption = *m_interruption;
        if (interruption.bytes > 0)
            write_file(m_path, m_body.substr(0, interruption.bytes));
        record("download",
            "interrupted " + utf8(m_path) + " " + std::to_string(static_cast<int>(interruption.reason)));
        later([operation, interruption] { operation->end(DownloadState::Interrupted, interruption.reason); });
    }

private:
    ComPtr<DownloadOperation> m_operation;
    std::wstring m_path;
    std::string m_body;
    std::optional<DownloadInterruption> m_interruption;
    BOOL m_cancel { FALSE };
    BOOL m_handled { FALSE };
};

class CertificateErrorArgs final : public Object<ICoreWebView2ServerCertificateErrorDetectedEventArgs>,
                                   public Deferrable {
public:
    explicit CertificateErrorArgs(std::wstring uri)
        : Object(iid_certificate_error_args)
        , m_uri(std::move(uri))
    {
    }
    ORBELWICK_DEFERRABLE_SELF

    HRESULT STDMETHODCALLTYPE get_ErrorStatus(int* status) override
    {
        // COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID.
        *status = 5;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_RequestUri(LPWSTR* uri) override
    {
        *uri = task_mem_copy(m_uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Action(CertificateErrorAction* action) override
    {
        *action = m_action;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Action(CertificateErrorAction action) override
    {
        if (action != CertificateErrorAction::AlwaysAllow && action != CertificateErrorAction::Cancel
            && action != CertificateErrorAction::Default)
            return E_INVALIDARG;
        m_action = action;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override
    {
        return take_deferral(deferral);
    }

protected:
    void settle() override
    {
        // The default action shows the runtime's warning page, from which a user can go on.
        char const* const answer = m_action == CertificateErrorAction::AlwaysAllow ? "always-allow"
            : m_action == CertificateErrorAction::Cancel                           ? "cancel"
                                                                                   : "runtime-warning-page";
        record("certificate_error", utf8(m_uri) + " " + answer);
    }

private:
    std::wstring m_uri;
    CertificateErrorAction m_action { CertificateErrorAction::Default };
};

// The drop target the web view's own window starts with; the program replaces it.
class RuntimeDropTarget final : public Object<IDropTarget> {
public:
    RuntimeDropTarget()
        : Object(IID_IDropTarget)
    {
    }
    ~RuntimeDropTarget() override { record("runtime_drop_target", "released"); }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
};

// Kept completion handlers, for the repeat-completions fault injection.
struct KeptCompletions {
    ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> environment;
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> controller;
};

KeptCompletions& kept_completions()
{
    static KeptCompletions kept;
    return kept;
}

LRESULT CALLBACK webview_window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

class Controller;

std::set<Controller*>& live_controllers()
{
    static std::set<Controller*> controllers;
    return controllers;
}

class Controller final : public Object<ICoreWebView2Controller2> {
public:
    Controller(Environment* environment, HWND parent)
        : Object(iid_controller2)
        , m_parent(parent)
        , m_webview(ComPtr<WebView>::adopt(new WebView(environment, parent)))
    {
        static ATOM const window_class = [] {
            WNDCLASSEXW description {};
            description.cbSize = sizeof description;
            description.lpfnWndProc = webview_window_procedure;
            description.hInstance = this_module();
            description.lpszClassName = L"OrbelwickTestWebView";
            return RegisterClassExW(&description);
        }();
        // The web view adds its child window to the parent before creation returns.
        m_child = CreateWindowExW(0, MAKEINTATOM(window_class), L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1,
            parent, nullptr, this_module(), nullptr);
        SetWindowLongPtrW(m_child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        live_controllers().insert(this);
        auto target = ComPtr<IDropTarget>::adopt(new RuntimeDropTarget());
        record("runtime_drop_target",
            SUCCEEDED(RegisterDragDrop(m_child, target.get())) ? "registered" : "failed");
    }
    ~Controller() override
    {
        live_controllers().erase(this);
        if (IsWindow(m_child))
            SetWindowLongPtrW(m_child, GWLP_USERDATA, 0);
    }

    WebView* webview() const { return m_webview.get(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualGUID(iid, iid_controller)) {
            *object = static_cast<ICoreWebView2Controller2*>(this);
            AddRef();
            return S_OK;
        }
        return ComObject::QueryInterface(iid, object);
    }

    HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
        ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventToken* token) override
    {
        return m_accelerator_key_pressed.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken token) override
    {
        return m_accelerator_key_pressed.remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(
        ICoreWebView2MoveFocusRequestedEventHandler* handler, EventToken* token) override
    {
        return m_move_focus_requested.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventToken token) override
    {
        return m_move_focus_requested.remove(token);
    }

    // Tab or Shift+Tab in the page. This runtime's pages hold nothing that takes the focus, so
    // the key always leads out of the page: MoveFocusRequested with NEXT or PREVIOUS. Left
    // unhandled, the runtime would look for the app's next tab-stop window; this one only
    // records that it was left to it (the focus stays in the page, as it does when the app
    // has no such window).
    void tab_out(bool backwards)
    {
        if (m_closed)
            return;
        int const reason = backwards ? move_focus_previous : move_focus_next;
        auto args = ComPtr<MoveFocusArgs>::adopt(new MoveFocusArgs(reason));
        m_move_focus_requested.raise(this, args.get());
        record("move_focus_requested",
            std::string(backwards ? "previous" : "next") + " handled=" + (args->handled() ? "1" : "0"));
    }
    HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(Colour* colour) override
    {
        if (!colour)
            return E_POINTER;
        *colour = m_background;
        return S_OK;
    }
    // Opaque colours and full transparency only: the runtime refuses a partly transparent one.
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Colour colour) override
    {
        if (colour.a != 0 && colour.a != 0xFF)
            return E_INVALIDARG;
        char text[16];
        std::snprintf(text, sizeof text, "#%02X%02X%02X a=%u", colour.r, colour.g, colour.b, colour.a);
        record("default_background", text);
        m_background = colour;
        if (IsWindow(m_child))
            InvalidateRect(m_child, nullptr, TRUE);
        return S_OK;
    }

    // The web view shows its default background colour wherever the page paints nothing;
    // this runtime's pages paint nothing.
    void paint_background(HDC dc)
    {
        RECT area {};
        GetClientRect(m_child, &area);
        HBRUSH const brush = CreateSolidBrush(RGB(m_background.r, m_background.g, m_background.b));
        FillRect(dc, &area, brush);
        DeleteObject(brush);
    }

    // A key message of the web view's window. Microsoft's AcceleratorKeyPressed: raised for a
    // key pressed or released while Ctrl or Alt is held, for a key that types no character
    // and always for Escape, never for Shift; a key the handlers leave unhandled is the
    // runtime's (its browser keys, on by default). Returns whether the runtime is done with
    // the message.
    bool key_message(UINT message, WPARAM wparam, LPARAM lparam)
    {
        UINT const key = static_cast<UINT>(wparam);
        bool const system = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
        bool const down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        bool accelerator = key == VK_ESCAPE || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0
            || MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) == 0;
        if (key == VK_SHIFT || key == VK_LSHIFT || key == VK_RSHIFT)
            accelerator = false;
        if (!accelerator || m_closed)
            return false;
        KeyEventKind const kind = down ? (system ? KeyEventKind::SystemKeyDown : KeyEventKind::KeyDown)
                                       : (system ? KeyEventKind::SystemKeyUp : KeyEventKind::KeyUp);
        auto args = ComPtr<AcceleratorArgs>::adopt(new AcceleratorArgs(kind, key, lparam));
        m_accelerator_key_pressed.raise(this, args.get());
        if (down) {
            char text[64];
            std::snprintf(text, sizeof text, "%u %s%s handled=%d", key, system ? "system " : "",
                (lparam >> 30) & 1 ? "repeat" : "press", args->handled() ? 1 : 0);
            record("accelerator", text);
        }
        if (args->handled())
            return true;
        if (!down)
            return false;
        bool const control = GetKeyState(VK_CONTROL) < 0;
        bool const alt = GetKeyState(VK_MENU) < 0;
        // The runtime's browser keys.
        if (key == VK_F5 || (control && key == 'R'))
            record("runtime_key", "reload");
        else if (control && key == 'P')
            record("runtime_key", "print");
        else if (alt && key == VK_LEFT)
            record("runtime_key", "back");
        else if (alt && key == VK_RIGHT)
            record("runtime_key", "forward");
        // Find on page: Ctrl+F and F3 are browser accelerator keys, on unless a host turns
        // them off (ICoreWebView2Settings3::AreBrowserAcceleratorKeysEnabled, default TRUE);
        // the runtime then shows its own find bar.
        else if ((control && key == 'F') || key == VK_F3)
            record("runtime_key", "find");
        return false;
    }

    // The extra mouse buttons: the runtime goes back (XBUTTON1) or forward (XBUTTON2) in the
    // history itself; the host is not asked (Microsoft, WebView2Feedback #1045).
    void extra_button(WORD button)
    {
        if (m_closed)
            return;
        bool const back = button == XBUTTON1;
        record("runtime_mouse", back ? "back" : "forward");
        if (back)
            m_webview->GoBack();
        else
            m_webview->GoForward();
    }

    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override
    {
        if (!bounds)
            return E_POINTER;
        *bounds = m_bounds;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override
    {
        if (m_closed)
            return refused_when_closed("put_IsVisible");
        record("visible", visible ? "1" : "0");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override
    {
        if (off_thread("put_Bounds"))
            return RPC_E_WRONG_THREAD;
        if (m_closed)
            return refused_when_closed("put_Bounds");
        m_bounds = bounds;
        MoveWindow(
            m_child, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveFocus(int reason) override
    {
        if (off_thread("MoveFocus"))
            return RPC_E_WRONG_THREAD;
        if (m_closed)
            return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        // COREWEBVIEW2_MOVE_FOCUS_REASON: programmatic, next, previous.
        if (reason < 0 || reason > 2)
            return E_INVALIDARG;
        record("move_focus", std::to_string(reason));
        SetFocus(m_child);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override
    {
        if (m_closed)
            return refused_when_closed("NotifyParentWindowPositionChanged");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override
    {
        if (off_thread("Close"))
            return RPC_E_WRONG_THREAD;
        if (m_closed)
            return S_OK;
        m_closed = true;
        record("controller",
            std::string("closed ") + (IsWindow(m_parent) ? "with its window" : "after its window"));
        m_webview->close();
        if (IsWindow(m_child)) {
            RevokeDragDrop(m_child);
            SetWindowLongPtrW(m_child, GWLP_USERDATA, 0);
            DestroyWindow(m_child);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override
    {
        if (m_closed)
            return refused_when_closed("get_CoreWebView2");
        m_webview->AddRef();
        *webview = m_webview.get();
        return S_OK;
    }

    Environment* environment() const { return m_webview->environment(); }
    bool closed() const { return m_closed; }

    // The browser process exited: the web view raises ProcessFailed and moves to the Closed
    // state by itself; its window went with the process.
    void browser_exited()
    {
        if (m_closed)
            return;
        m_webview->process_failed(
            ProcessFailedKind::BrowserProcessExited, ProcessFailedReason::Unexpected, 1, L"");
        m_closed = true;
        record("controller", "closed by the runtime");
        m_webview->close();
        if (IsWindow(m_child)) {
            RevokeDragDrop(m_child);
            SetWindowLongPtrW(m_child, GWLP_USERDATA, 0);
            DestroyWindow(m_child);
        }
    }

    // A web view that was never handed out: its window goes without a trace.
    void discard()
    {
        m_closed = true;
        m_webview->close();
        if (IsWindow(m_child)) {
            RevokeDragDrop(m_child);
            SetWindowLongPtrW(m_child, GWLP_USERDATA, 0);
            DestroyWindow(m_child);
        }
    }

    // The parent window destroyed the web view's window while the controller was open.
    void window_destroyed()
    {
        if (!m_closed)
            record("controller", "window destroyed before Close");
    }

private:
    HRESULT refused_when_closed(char const* method)
    {
        record("closed_call", std::string("controller ") + method);
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }

    HWND m_parent;
    HWND m_child { nullptr };
    RECT m_bounds {};
    bool m_closed { false };
    ComPtr<WebView> m_webview;
    // The engine's default: white.
    Colour m_background { .a = 0xFF, .r = 0xFF, .g = 0xFF, .b = 0xFF };
    std::int64_t m_next_token { 0 };
    Handlers<ICoreWebView2AcceleratorKeyPressedEventHandler> m_accelerator_key_pressed;
    Handlers<ICoreWebView2MoveFocusRequestedEventHandler> m_move_focus_requested;
};

LRESULT CALLBACK webview_window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* controller = reinterpret_cast<Controller*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_DESTROY:
        if (controller)
            controller->window_destroyed();
        break;
    case WM_ERASEBKGND:
        if (!controller)
            break;
        controller->paint_background(reinterpret_cast<HDC>(wparam));
        return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (controller && controller->key_message(message, wparam, lparam))
            return 0;
        if (controller && message == WM_KEYDOWN && wparam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
            controller->tab_out(GetKeyState(VK_SHIFT) < 0);
            return 0;
        }
        break;
    case WM_XBUTTONUP:
        if (!controller)
            break;
        controller->extra_button(GET_XBUTTON_WPARAM(wparam));
        return TRUE;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

class BrowserExitArgs final : public Object<ICoreWebView2BrowserProcessExitedEventArgs> {
public:
    BrowserExitArgs()
        : Object(iid_browser_process_exited_args)
    {
    }
};

class Environment final : public Object<ICoreWebView2Environment9> {
public:
    Environment(std::wstring user_data_folder, std::wstring arguments)
        : Object(iid_environment9)
        , m_user_data_folder(std::move(user_data_folder))
        , m_arguments(std::move(arguments))
    {
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualGUID(iid, iid_environment)) {
            *object = static_cast<ICoreWebView2Environment9*>(this);
            AddRef();
            return S_OK;
        }
        if (IsEqualGUID(iid, iid_environment5)) {
            *object = static_cast<ICoreWebView2Environment9*>(this);
            AddRef();
            return S_OK;
        }
        if (IsEqualGUID(iid, iid_environment9) && runtime_before_1185()) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return ComObject::QueryInterface(iid, object);
    }
    // An item of the host's own, for the menus of this environment's web views; its name is
    // "custom" and only it raises CustomItemSelected.
    HRESULT STDMETHODCALLTYPE CreateContextMenuItem(
        LPCWSTR label, IStream*, ContextMenuItemKind kind, ICoreWebView2ContextMenuItem** item) override
    {
        if (!label || !item)
            return E_INVALIDARG;
        if (kind != ContextMenuItemKind::Command && kind != ContextMenuItemKind::CheckBox
            && kind != ContextMenuItemKind::Radio && kind != ContextMenuItemKind::Separator)
            return E_INVALIDARG;
        static INT32 next_command = 50000;
        record("menu_item_made", utf8(label));
        *item = new ContextMenuItem(L"custom", label, ++next_command, kind, true);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override
    {
        if (off_thread("CreateCoreWebView2Controller"))
            return RPC_E_WRONG_THREAD;
        if (!IsWindow(parent) || !handler)
            return E_INVALIDARG;
        // Its browser process is gone: it makes no more web views.
        if (m_browser_exited) {
            record("closed_call", "environment CreateCoreWebView2Controller");
            return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        }
        auto kept = keep(handler);
        kept_completions().controller = kept;
        record("controller_attempt", std::to_string(++controller_attempts()));
        auto controller = ComPtr<Controller>::adopt(new Controller(this, parent));
        CreationOutcome const outcome = creation_outcome("controller");
        if (!outcome.completes) {
            record("controller_result", "never");
            controller->discard();
            return S_OK;
        }
        std::wstring const folder = m_user_data_folder;
        std::wstring const arguments = m_arguments;
        later(
            [kept, controller, parent, outcome, folder, arguments] {
                HRESULT result = S_OK;
                if (!IsWindow(parent)) {
                    result = E_ABORT;
                } else if (FAILED(outcome.result)) {
                    result = outcome.result;
                } else {
                    auto [running, started] = running_browsers().emplace(folder, arguments);
                    if (!started && running->second != arguments)
                        result = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
                }
                if (FAILED(result)) {
                    controller->discard();
                    record("controller_result", hex(result));
                    kept->Invoke(result, nullptr);
                    return;
                }
                record("controller_result", "ok");
                kept->Invoke(S_OK, controller.get());
            },
            outcome.delay_ms);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
        LPCWSTR headers, ICoreWebView2WebResourceResponse** response) override
    {
        if (!response)
            return E_POINTER;
        *response = new Response(content, status, reason ? reason : L"", headers ? headers : L"");
        return S_OK;
    }

    static unsigned& controller_attempts()
    {
        static unsigned attempts = 0;
        return attempts;
    }

    // The browser process exits: every web view made in this environment fails with it, and
    // the data folder is free for a new browser process.
    void browser_exited()
    {
        if (m_browser_exited)
            return;
        m_browser_exited = true;
        for (Controller* controller : std::set(live_controllers())) {
            if (controller->environment() == this)
                controller->browser_exited();
        }
        // Every process of the browser has gone some time after its web views were told
        // (Microsoft's reference for BrowserProcessExited, ICoreWebView2Environment5): only
        // then is the data folder free for a new browser process.
        auto self = ComPtr<Environment>::retain(this);
        later(
            [self] {
                running_browsers().erase(self->m_user_data_folder);
                record("browser_process_exited", std::to_string(self->m_exited.handlers.size()));
                auto args = ComPtr<BrowserExitArgs>::adopt(new BrowserExitArgs());
                self->m_exited.raise(static_cast<ICoreWebView2Environment*>(self.get()), args.get());
            },
            300);
    }
    HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(
        ICoreWebView2BrowserProcessExitedEventHandler* handler, EventToken* token) override
    {
        return m_exited.add(handler, token, m_next_token);
    }
    HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventToken token) override
    {
        return m_exited.remove(token);
    }

private:
    std::wstring m_user_data_folder;
    std::wstring m_arguments;
    bool m_browser_exited { false };
    Handlers<ICoreWebView2BrowserProcessExitedEventHandler> m_exited;
    std::int64_t m_next_token { 0 };
};

void WebView::raise_certificate_error(std::wstring const& uri)
{
    auto args = ComPtr<CertificateErrorArgs>::adopt(new CertificateErrorArgs(uri));
    m_certificate_error.raise(this, args.get());
    args->handlers_done();
}

void WebView::next_step()
{
    if (m_steps.empty() || m_closed)
        return;
    std::string const step = m_steps.front();
    auto const first = step.find(' ');
    std::string const verb = step.substr(0, first);
    std::string const rest = first == std::string::npos ? "" : step.substr(first + 1);
    auto const second = rest.find(' ');
    std::string const one = rest.substr(0, second);
    std::string const two = second == std::string::npos ? "" : rest.substr(second + 1);
    if (verb == "until"
        && recorded_names()[one] < std::max<std::size_t>(1, std::strtoul(two.c_str(), nullptr, 10))) {
        // Nothing more until something has been recorded under that name.
        ComPtr<WebView> self = keep(this);
        later([self] { self->next_step(); }, 100);
        return;
    }
    if (verb == "wait") {
        // Nothing more until the test puts the file there.
        if (GetFileAttributesW(beside_this(wide(one).c_str()).c_str()) == INVALID_FILE_ATTRIBUTES) {
            if (!m_waiting) {
                m_waiting = true;
                record("waiting", one);
            }
            ComPtr<WebView> self = keep(this);
            later([self] { self->next_step(); }, 100);
            return;
        }
        m_waiting = false;
    }
    m_steps.pop_front();
    record("step", step);
    run_step(verb, one, two);
    ComPtr<WebView> self = keep(this);
    later([self] { self->next_step(); }, verb == "pause" ? static_cast<UINT>(std::atoi(one.c_str())) : 50);
}

// DownloadStarting for `uri`, to be saved by default in the user's Downloads folder under
// the server's `name`.
void WebView::start_download(
    std::wstring const& uri, std::wstring const& name, std::optional<DownloadInterruption> interruption)
{
    if (m_closed)
        return;
    PWSTR downloads = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &downloads)) && downloads)
        folder = downloads;
    CoTaskMemFree(downloads);
    record(m_label + "download_starting", utf8(uri));
    auto args = ComPtr<DownloadArgs>::adopt(
        new DownloadArgs(uri, folder + L"\\" + name, "downloaded by the test runtime\n", interruption));
    m_download_starting.raise(this, args.get());
    args->handlers_done();
}

// A download that a document at `from` (the page or one of its frames) starts itself, of
// https://files.example/<name>: its request goes out (through the host's filters, as a
// request of no particular kind) and DownloadStarting follows once the answer's headers are
// in, `held_ms` later.
void WebView::page_download(std::wstring const& from, std::wstring const& name,
    std::optional<DownloadInterruption> interruption, UINT held_ms)
{
    std::wstring const uri = L"https://files.example/" + name;
    ask_host(
        uri, web_resource_context_other, referer_for(from, uri), from == m_source ? L"" : frame_origin(from));
    record(m_label + "request", utf8(uri));
    if (held_ms == 0)
        return start_download(uri, name, interruption);
    ComPtr<WebView> self = keep(this);
    later([self, uri, name, interruption] { self->start_download(uri, name, interruption); }, held_ms);
}

void WebView::run_step(std::string const& verb, std::string const& one, std::string const& two)
{
    if (verb == "call" || verb == "forged") {
        std::string const key = verb == "call" ? invocation_key() : "forged-key-0123456789";
        // "<command> [JSON arguments]"
        auto const space = two.find(' ');
        std::string const command = two.substr(0, space);
        std::string const arguments = space == std::string::npos ? "{}" : two.substr(space + 1);
        post_call(one, command, arguments, key);
    } else if (verb == "deep-call") {
        // Arguments nested <two> arrays deep.
        std::size_t const depth = std::strtoul(two.c_str(), nullptr, 10);
        post_call(one, "plugin:app|name",
            "{\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + "}", invocation_key());
    } else if (verb == "long-call") {
        // Arguments of <two> bytes.
        std::size_t const bytes = std::strtoul(two.c_str(), nullptr, 10);
        post_call(one, "plugin:app|name", "{\"pad\":\"" + std::string(bytes, 'a') + "\"}", invocation_key());
    } else if (verb == "network") {
        // "<URL> <answer> [answer...]"
        std::deque<std::string> answers;
        for (std::size_t start = 0; start < two.size();) {
            std::size_t const end = std::min(two.find(' ', start), two.size());
            answers.push_back(two.substr(start, end - start));
            start = end + 1;
        }
        network()[wide(one)] = answers;
    } else if (verb == "location") {
        // The page's own script sets location.
        start_navigation(wide(one), NavigationKind::NewDocument, false, false);
    } else if (verb == "popup-location") {
        for (WebView* webview : std::set(live_webviews())) {
            if (!webview->closed() && webview->label() == "popup_")
                webview->start_navigation(wide(one), NavigationKind::NewDocument, false, false);
        }
    } else if (verb == "frame") {
        navigate_frame(wide(one));
    } else if (verb == "back") {
        go_through_history(-1);
    } else if (verb == "forward") {
        go_through_history(1);
    } else if (verb == "page") {
        m_source = wide(one);
    } else if (verb == "leave-handler") {
        m_leave_handler = one == "none" ? "" : one;
    } else if (verb == "devtools-policy") {
        devtools_refused() = one == "off";
    } else if (verb == "type") {
        // The user types into the page's form.
        m_typed = one + (two.empty() ? "" : " " + two);
    } else if (verb == "form") {
        record(m_label + "form", m_typed.empty() ? "empty" : "kept " + m_typed);
    } else if (verb == "in-popup") {
        // "in-popup <step>": the step in the web view that took a page's new window.
        std::string const step = two.empty() ? one : one + " " + two;
        auto const first = step.find(' ');
        std::string const inner = step.substr(0, first);
        std::string const rest = first == std::string::npos ? "" : step.substr(first + 1);
        auto const second = rest.find(' ');
        for (WebView* webview : std::set(live_webviews())) {
            if (!webview->closed() && webview->label() == "popup_")
                webview->run_step(inner, rest.substr(0, second),
                    second == std::string::npos ? "" : rest.substr(second + 1));
        }
    } else if (verb == "dialog") {
        // "dialog <alert|confirm|prompt> <page URL> <message>"
        static std::map<std::string, ScriptDialogKind> const kinds {
            { "alert", ScriptDialogKind::Alert },
            { "confirm", ScriptDialogKind::Confirm },
            { "prompt", ScriptDialogKind::Prompt },
        };
        auto const kind = kinds.find(one);
        auto const space = two.find(' ');
        std::wstring const page = wide(two.substr(0, space));
        std::wstring const message = space == std::string::npos ? L"" : wide(two.substr(space + 1));
        if (kind == kinds.end())
            return;
        // Only with the default dialogs off does the host see them.
        if (static_cast<Settings*>(m_settings.get())->default_script_dialogs) {
            record(m_label + "dialog", one + " runtime-dialog");
            return;
        }
        std::string const label = m_label;
        std::string const name = one;
        auto args = ComPtr<ScriptDialogArgs>::adopt(new ScriptDialogArgs(page, kind->second, message,
            kind->second == ScriptDialogKind::Prompt ? L"Room 12" : L"",
            [label, name](bool accepted, std::wstring const& result) {
                record(label + "dialog",
                    name + (accepted ? " accepted" : " dismissed")
                        + (name == "prompt" && accepted ? " " + utf8(result) : ""));
            }));
        m_script_dialog_opening.raise(this, args.get());
        args->handlers_done();
    } else if (verb == "context-menu") {
        // The user asks for a menu on a page, link, editable field or image. With the default
        // menus off there is no menu and no event.
        if (!static_cast<Settings*>(m_settings.get())->default_context_menus) {
            record(m_label + "context_menu", one + " none");
            return;
        }
        auto items = ComPtr<ContextMenuItems>::adopt(new ContextMenuItems());
        INT32 command = 0;
        for (auto const& [name, label] : runtime_menu(one)) {
            bool const separator = name.empty();
            items->items.push_back(ComPtr<ContextMenuItem>::adopt(
                new ContextMenuItem(separator ? L"separator" : name, label, ++command,
                    separator ? ContextMenuItemKind::Separator : ContextMenuItemKind::Command, false)));
        }
        ComPtr<WebView> self = keep(this);
        std::string const target = one;
        auto args = ComPtr<ContextMenuArgs>::adopt(
            new ContextMenuArgs(items, [self, target](bool handled, ContextMenuItems const& shown) {
                if (handled) {
                    record(self->m_label + "context_menu", target + " handled");
                    return;
                }
                // Shown as the handlers left it: the runtime's items by name, the host's by label.
                std::string listing;
                for (auto const& item : shown.items) {
                    std::wstring const shown_as = item->kind == ContextMenuItemKind::Separator ? L"separator"
                        : item->custom                                                         ? item->label
                                                                                               : item->name;
                    listing += (listing.empty() ? "" : ",") + utf8(shown_as);
                }
                record(self->m_label + "context_menu", target + " " + listing);
                self->m_menu_on_show = shown.items;
            }));
        m_context_menu_requested.raise(this, args.get());
        args->handlers_done();
    } else if (verb == "choose") {
        // The user picks an item of the menu on show, by name or (the host's items) by label.
        for (auto const& item : std::exchange(m_menu_on_show, {})) {
            if (utf8(item->custom ? item->label : item->name) != one + (two.empty() ? "" : " " + two))
                continue;
            record(m_label + "chose", utf8(item->custom ? item->label : item->name));
            item->selected();
        }
    } else if (verb == "new-window") {
        // "new-window <URI> <user|script> [<window.open's features>]".
        std::string const kind = two.substr(0, two.find(' '));
        std::string const features = kind.size() < two.size() ? two.substr(kind.size() + 1) : "";
        auto args
            = ComPtr<NewWindowArgs>::adopt(new NewWindowArgs(this, wide(one), kind == "user", features));
        m_new_window_requested.raise(this, args.get());
        args->handlers_done();
    } else if (verb == "certificate-error") {
        // For a navigation the runtime reports the failed navigation first.
        if (two == "navigation")
            complete_navigation(
                false, static_cast<int>(WebErrorStatus::CertificateIsInvalid), ++m_navigation);
        raise_certificate_error(wide(one));
    } else if (verb == "permission") {
        static std::map<std::string, PermissionKind> const kinds {
            { "camera", PermissionKind::Camera },
            { "microphone", PermissionKind::Microphone },
            { "geolocation", PermissionKind::Geolocation },
            { "notifications", PermissionKind::Notifications },
            { "clipboard", PermissionKind::ClipboardRead },
        };
        auto const kind = kinds.find(two);
        auto args = ComPtr<PermissionArgs>::adopt(
            new PermissionArgs(wide(one), kind == kinds.end() ? PermissionKind::Unknown : kind->second, two));
        m_permission_requested.raise(this, args.get());
        args->handlers_done();
    } else if (verb == "download") {
        // "interrupted <reason> <bytes>": it stops after that much of its body, for one of
        // COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON's values by its name.
        static std::map<std::string, DownloadInterruptReason> const reasons {
            { "file", DownloadInterruptReason::FileFailed },
            { "access-denied", DownloadInterruptReason::FileAccessDenied },
            { "no-space", DownloadInterruptReason::FileNoSpace },
            { "name-too-long", DownloadInterruptReason::FileNameTooLong },
            { "malicious", DownloadInterruptReason::FileMalicious },
            { "network", DownloadInterruptReason::NetworkFailed },
            { "network-timeout", DownloadInterruptReason::NetworkTimeout },
            { "server-forbidden", DownloadInterruptReason::ServerForbidden },
            { "user-canceled", DownloadInterruptReason::UserCanceled },
        };
        // The name runs up to " interrupted " (a name may hold blanks).
        std::string const whole = two.empty() ? one : one + " " + two;
        std::size_t const cut = whole.find(" interrupted ");
        std::string const name = whole.substr(0, cut);
        std::optional<DownloadInterruption> interruption;
        if (cut != std::string::npos) {
            std::string const rest = whole.substr(cut + std::string(" interrupted ").size());
            auto const space = rest.find(' ');
            auto const reason = reasons.find(rest.substr(0, space));
            interruption = DownloadInterruption {
                reason == reasons.end() ? DownloadInterruptReason::NetworkFailed : reason->second,
                space == std::string::npos ? 0 : std::strtoul(rest.c_str() + space + 1, nullptr, 10),
            };
        }
        page_download(m_source, wide(name), interruption, 0);
    } else if (verb == "frame-download") {
        page_download(wide(one), wide(two), std::nullopt, 0);
    } else if (verb == "minimize" || verb == "restore") {
        // The user minimizes the web view's window, or brings it back.
        ShowWindow(GetAncestor(m_parent, GA_ROOT), verb == "minimize" ? SW_MINIMIZE : SW_RESTORE);
    } else if (verb == "made-download") {
        // A file the page (or its frame at <one>) made itself and offers with a download link:
        // blob: addresses name the origin of the document that made them, data: ones none. No
        // request goes out, so no filter sees it.
        std::wstring const from = one == "page" ? frame_origin(m_source) : wide(one);
        auto const space = two.find(' ');
        std::string const scheme = two.substr(0, space);
        std::wstring const name = wide(two.substr(space + 1));
        start_download(scheme == "blob" ? L"blob:" + from + L"/6f1c2a4e-8d3b-4f7a-9e21-5b0c7d9a1f33"
                                        : L"data:text/csv;base64,Y2xhc3MsYWJzZW50CjdiLDIK",
            name, std::nullopt);
    } else if (verb == "held-download") {
        page_download(m_source, wide(one), std::nullopt, 500);
    } else if (verb == "script-close") {
        if (one != "popup")
            return script_close();
        for (WebView* webview : std::set(live_webviews())) {
            if (!webview->closed() && webview->label() == "popup_")
                webview->script_close();
        }
    } else if (verb == "repeat-completions") {
        if (auto environment = kept_completions().environment)
            environment->Invoke(E_FAIL, nullptr);
        if (auto controller = kept_completions().controller)
            controller->Invoke(E_FAIL, nullptr);
    } else if (verb == "process-failed") {
        static std::map<std::string, ProcessFailedKind> const kinds {
            { "browser", ProcessFailedKind::BrowserProcessExited },
            { "render", ProcessFailedKind::RenderProcessExited },
            { "unresponsive", ProcessFailedKind::RenderProcessUnresponsive },
            { "frame-render", ProcessFailedKind::FrameRenderProcessExited },
            { "utility", ProcessFailedKind::UtilityProcessExited },
            { "sandbox-helper", ProcessFailedKind::SandboxHelperProcessExited },
            { "gpu", ProcessFailedKind::GpuProcessExited },
        };
        static std::map<std::string, ProcessFailedReason> const reasons {
            { "unexpected", ProcessFailedReason::Unexpected },
            { "terminated", ProcessFailedReason::Terminated },
            { "crashed", ProcessFailedReason::Crashed },
            { "out-of-memory", ProcessFailedReason::OutOfMemory },
        };
        auto const kind = kinds.find(one);
        if (kind == kinds.end())
            return;
        if (kind->second == ProcessFailedKind::BrowserProcessExited) {
            // The rest of the scenario goes on in the first web view made afterwards.
            scenario().steps = take_steps();
            m_environment->browser_exited();
            return;
        }
        auto const reason = reasons.find(two.empty() ? "crashed" : two);
        if (kind->second == ProcessFailedKind::RenderProcessUnresponsive)
            return process_failed(kind->second, ProcessFailedReason::Unresponsive, STILL_ACTIVE, L"");
        process_failed(kind->second, reason == reasons.end() ? ProcessFailedReason::Crashed : reason->second,
            -1073741819, kind->second == ProcessFailedKind::UtilityProcessExited ? L"Audio Service" : L"");
    } else if (verb == "close") {
        // Every window that holds a web view, as a user closing them one by one; "close main"
        // only the window of the web view that runs the steps.
        std::set<HWND> windows;
        for (WebView* webview : live_webviews()) {
            if (!webview->closed() && IsWindow(webview->parent()) && (one != "main" || webview == this))
                windows.insert(webview->parent());
        }
        for (HWND window : windows)
            PostMessageW(window, WM_CLOSE, 0, 0);
    }
}

}

// The client library's entry (Microsoft's WebView2 reference,
// "CreateWebViewEnvironmentWithOptionsInternal"). What it is called with is recorded; the
// environment is made later, from the message loop.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder, IUnknown* environment_options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
{
    if (!handler)
        return E_POINTER;
    // 0: an installed runtime; 1: a fixed-version folder.
    if (runtime_type != 0 && runtime_type != 1)
        return E_INVALIDARG;
    static unsigned attempts = 0;
    record("environment_attempt", std::to_string(++attempts));
    record("check_running_instance", check_running_instance ? "1" : "0");
    record("runtime_type", std::to_string(runtime_type));
    record("user_data_folder", user_data_folder ? utf8(user_data_folder) : "(null)");
    std::wstring arguments;
    ComPtr<ICoreWebView2EnvironmentOptions> options;
    if (environment_options
        && SUCCEEDED(environment_options->QueryInterface(
            iid_environment_options, reinterpret_cast<void**>(options.put())))
        && options) {
        LPWSTR text = nullptr;
        if (SUCCEEDED(options->get_AdditionalBrowserArguments(&text)) && text)
            arguments = text;
        record("additional_browser_arguments", utf8(arguments));
        CoTaskMemFree(text);
        text = nullptr;
        if (SUCCEEDED(options->get_TargetCompatibleBrowserVersion(&text)))
            record("target_compatible_browser_version", utf8(text));
        CoTaskMemFree(text);
    } else {
        record("additional_browser_arguments", "(no options)");
    }
    auto kept = keep(handler);
    kept_completions().environment = kept;
    CreationOutcome const outcome = creation_outcome("environment");
    if (!outcome.completes) {
        record("environment_result", "never");
        return S_OK;
    }
    std::wstring const folder = user_data_folder ? user_data_folder : L"";
    later([kept, outcome, folder, arguments] {
        if (FAILED(outcome.result)) {
            record("environment_result", hex(outcome.result));
            kept->Invoke(outcome.result, nullptr);
            return;
        }
        record("environment_result", "ok");
        auto environment = ComPtr<ICoreWebView2Environment>::adopt(new Environment(folder, arguments));
        kept->Invoke(S_OK, environment.get());
    });
    return S_OK;
}

// COM's own rule for in-process servers: unloadable when none of its objects is alive.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    return live_objects.load() == 0 ? S_OK : S_FALSE;
}
