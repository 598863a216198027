// The part of the Microsoft Edge WebView2 COM interface that this program uses, declared
// here in our own words from Microsoft's public WebView2 Win32 API reference (interface
// members in their declaration order, which is the vtable order; the interface
// identifiers are the ones Microsoft publishes for the 1.0 interfaces).
//
// Only what the shell calls, implements or receives is declared with its real parameter
// types. Every other member of an interface keeps its slot, under its documented name,
// with untyped parameters and a body that answers E_NOTIMPL, so the slots after it stay
// where the runtime has them. Objects of the runtime are only ever called through these
// declarations; the bodies exist for implementations (the test runtime) that leave those
// members out.
#pragma once

#include <objidl.h>
#include <unknwn.h>
#include <windows.h>

#include <cstdint>

namespace orbelwick::webview2 {

// EventRegistrationToken.
struct EventToken {
    std::int64_t value;
};

// COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL: a filter for every kind of resource.
inline constexpr int web_resource_context_all = 0;
// COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT and _OTHER: documents (top-level and frames), and
// requests of no other kind.
inline constexpr int web_resource_context_document = 1;
inline constexpr int web_resource_context_other = 16;

// COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT: requests of the main page, its
// frames of every origin and its dedicated workers (not shared or service workers).
inline constexpr int web_resource_source_document = 1;

// COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC.
inline constexpr int move_focus_programmatic = 0;
// COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT and _PREVIOUS: as Tab and Shift+Tab, onto the page's
// first and last element; MoveFocusRequested's reason when the user tabs out of the page.
inline constexpr int move_focus_next = 1;
inline constexpr int move_focus_previous = 2;

// COREWEBVIEW2_PERMISSION_KIND.
enum class PermissionKind : int {
    Unknown = 0,
    Microphone = 1,
    Camera = 2,
    Geolocation = 3,
    Notifications = 4,
    OtherSensors = 5,
    ClipboardRead = 6,
};

// COREWEBVIEW2_PERMISSION_STATE.
enum class PermissionState : int {
    Default = 0,
    Allow = 1,
    Deny = 2,
};

// COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION.
enum class CertificateErrorAction : int {
    AlwaysAllow = 0,
    Cancel = 1,
    Default = 2,
};

// COREWEBVIEW2_SCRIPT_DIALOG_KIND.
enum class ScriptDialogKind : int {
    Alert = 0,
    Confirm = 1,
    Prompt = 2,
    // The leave prompt of a page's beforeunload handler.
    BeforeUnload = 3,
};

// COREWEBVIEW2_KEY_EVENT_KIND.
enum class KeyEventKind : int {
    KeyDown = 0,
    KeyUp = 1,
    SystemKeyDown = 2,
    SystemKeyUp = 3,
};

// COREWEBVIEW2_PHYSICAL_KEY_STATUS: the key message's LPARAM, field by field.
struct PhysicalKeyStatus {
    UINT32 repeat_count;
    UINT32 scan_code;
    BOOL is_extended_key;
    BOOL is_menu_key_down;
    BOOL was_key_down;
    BOOL is_key_released;
};

// COREWEBVIEW2_COLOR.
struct Colour {
    BYTE a;
    BYTE r;
    BYTE g;
    BYTE b;
};

// COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND.
enum class ContextMenuItemKind : int {
    Command = 0,
    CheckBox = 1,
    Radio = 2,
    Separator = 3,
    Submenu = 4,
};

// COREWEBVIEW2_PRINT_DIALOG_KIND.
enum class PrintDialogKind : int {
    Browser = 0,
    System = 1,
};

// COREWEBVIEW2_WEB_ERROR_STATUS: why a navigation failed (NavigationCompleted's
// WebErrorStatus), in its documented order.
enum class WebErrorStatus : int {
    Unknown = 0,
    CertificateCommonNameIsIncorrect = 1,
    CertificateExpired = 2,
    ClientCertificateContainsErrors = 3,
    CertificateRevoked = 4,
    CertificateIsInvalid = 5,
    ServerUnreachable = 6,
    Timeout = 7,
    ErrorHttpInvalidServerResponse = 8,
    ConnectionAborted = 9,
    ConnectionReset = 10,
    Disconnected = 11,
    CannotConnect = 12,
    HostNameNotResolved = 13,
    OperationCanceled = 14,
    RedirectFailed = 15,
    UnexpectedError = 16,
    ValidAuthenticationCredentialsRequired = 17,
    ValidProxyAuthenticationRequired = 18,
};

// The COREWEBVIEW2_WEB_ERROR_STATUS values that say a server certificate failed: common name
// incorrect (1), expired (2), client certificate contains errors (3), revoked (4), invalid (5).
inline constexpr bool is_certificate_error_status(int status) { return status >= 1 && status <= 5; }

// COREWEBVIEW2_DOWNLOAD_STATE.
enum class DownloadState : int {
    InProgress = 0,
    // The connection with the file host broke; InterruptReason says why. An interrupted
    // download may be resumed, which makes it InProgress again.
    Interrupted = 1,
    Completed = 2,
};

// COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON, every value of Microsoft's reference
// ("COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON", WebView2 Win32 1.0.902.49 and later), in its order.
enum class DownloadInterruptReason : int {
    None = 0,
    // Writing the file: a generic error, access denied, the disk full, the path too long, the
    // file too large for the file system, a virus found, a transient error (in use, too many
    // files, out of memory), blocked by policy, the security check failed.
    FileFailed = 1,
    FileAccessDenied = 2,
    FileNoSpace = 3,
    FileNameTooLong = 4,
    FileTooLarge = 5,
    FileMalicious = 6,
    FileTransientError = 7,
    FileBlockedByPolicy = 8,
    FileSecurityCheckFailed = 9,
    // Resuming found a partial file too short or not matching: the runtime restarts the
    // download by itself.
    FileTooShort = 10,
    FileHashMismatch = 11,
    // The network: a generic error, a timeout, the connection lost, the server down, a
    // request the network refused.
    NetworkFailed = 12,
    NetworkTimeout = 13,
    NetworkDisconnected = 14,
    NetworkServerDown = 15,
    NetworkInvalidRequest = 16,
    // The server's answer: a generic error, no range support, bad content, unauthorized, a
    // certificate problem, forbidden, unexpected, a wrong length, a cross-origin redirect.
    ServerFailed = 17,
    ServerNoRange = 18,
    ServerBadContent = 19,
    ServerUnauthorized = 20,
    ServerCertificateProblem = 21,
    ServerForbidden = 22,
    ServerUnexpectedResponse = 23,
    ServerContentLengthMismatch = 24,
    ServerCrossOriginRedirect = 25,
    // Cancelled (by the user or the host), the browser shut down, paused (resumable).
    UserCanceled = 26,
    UserShutdown = 27,
    UserPaused = 28,
    // The download's process crashed.
    DownloadProcessCrashed = 29,
};

// COREWEBVIEW2_NAVIGATION_KIND: what started a navigation.
enum class NavigationKind : int {
    // Reload(), location.reload(), F5.
    Reload = 0,
    // Back or forward to another entry of the session history, whoever asked for it.
    BackOrForward = 1,
    // Navigate(), location.href = ..., and every other navigation to a new document.
    NewDocument = 2,
};

// COREWEBVIEW2_PROCESS_FAILED_KIND: which process of the runtime failed, and how.
enum class ProcessFailedKind : int {
    // The web view is closed with it; the host makes a new one in a new environment.
    BrowserProcessExited = 0,
    // The main frame's renderer (and every frame it rendered); the runtime shows its error
    // page until the host reloads.
    RenderProcessExited = 1,
    // The main frame's renderer has stopped answering; raised every few seconds until it answers.
    RenderProcessUnresponsive = 2,
    // A renderer of frames only; the top-level document stands.
    FrameRenderProcessExited = 3,
    UtilityProcessExited = 4,
    SandboxHelperProcessExited = 5,
    GpuProcessExited = 6,
    PpapiPluginProcessExited = 7,
    PpapiBrokerProcessExited = 8,
    UnknownProcessExited = 9,
};

// COREWEBVIEW2_PROCESS_FAILED_REASON: why (ICoreWebView2ProcessFailedEventArgs2).
enum class ProcessFailedReason : int {
    Unexpected = 0,
    Unresponsive = 1,
    Terminated = 2,
    Crashed = 3,
    LaunchFailed = 4,
    OutOfMemory = 5,
    ProfileDeleted = 6,
};

#define ORBELWICK_WEBVIEW2_SLOT(name)                                                                        \
    virtual HRESULT STDMETHODCALLTYPE name(void*, void*) { return E_NOTIMPL; }

struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2ScriptDialogOpeningEventHandler;
struct ICoreWebView2ExecuteScriptCompletedHandler;
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler;
struct ICoreWebView2AcceleratorKeyPressedEventHandler;
struct ICoreWebView2MoveFocusRequestedEventHandler;
struct ICoreWebView2StateChangedEventHandler;
struct ICoreWebView2WindowCloseRequestedEventHandler;

// ICoreWebView2Deferral: an event whose answer comes later.
struct ICoreWebView2Deferral : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Complete() = 0;
};

// ICoreWebView2EnvironmentOptions, implemented by the shell.
struct ICoreWebView2EnvironmentOptions : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, implemented by the shell.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Environment* created) = 0;
};

// ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, implemented by the shell.
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Controller* created) = 0;
};

// ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, implemented by the shell.
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR id) = 0;
};

struct ICoreWebView2Environment : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status_code,
        LPCWSTR reason_phrase, LPCWSTR headers, ICoreWebView2WebResourceResponse** response)
        = 0;
    ORBELWICK_WEBVIEW2_SLOT(get_BrowserVersionString)
    ORBELWICK_WEBVIEW2_SLOT(add_NewBrowserVersionAvailable)
    ORBELWICK_WEBVIEW2_SLOT(remove_NewBrowserVersionAvailable)
};

struct ICoreWebView2Controller : IUnknown {
    ORBELWICK_WEBVIEW2_SLOT(get_IsVisible)
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
    ORBELWICK_WEBVIEW2_SLOT(get_ZoomFactor)
    ORBELWICK_WEBVIEW2_SLOT(put_ZoomFactor)
    ORBELWICK_WEBVIEW2_SLOT(add_ZoomFactorChanged)
    ORBELWICK_WEBVIEW2_SLOT(remove_ZoomFactorChanged)
    ORBELWICK_WEBVIEW2_SLOT(SetBoundsAndZoomFactor)
    // COREWEBVIEW2_MOVE_FOCUS_REASON: 0 programmatic, 1 next, 2 previous.
    virtual HRESULT STDMETHODCALLTYPE MoveFocus(int reason) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(
        ICoreWebView2MoveFocusRequestedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventToken token) = 0;
    ORBELWICK_WEBVIEW2_SLOT(add_GotFocus)
    ORBELWICK_WEBVIEW2_SLOT(remove_GotFocus)
    ORBELWICK_WEBVIEW2_SLOT(add_LostFocus)
    ORBELWICK_WEBVIEW2_SLOT(remove_LostFocus)
    virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
        ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken token) = 0;
    ORBELWICK_WEBVIEW2_SLOT(get_ParentWindow)
    ORBELWICK_WEBVIEW2_SLOT(put_ParentWindow)
    virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) = 0;
};

struct ICoreWebView2Settings : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) = 0;
};

// UserAgent.
struct ICoreWebView2Settings2 : ICoreWebView2Settings {
    ORBELWICK_WEBVIEW2_SLOT(get_UserAgent)
    virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) = 0;
};

// AreBrowserAcceleratorKeysEnabled.
struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
    ORBELWICK_WEBVIEW2_SLOT(get_AreBrowserAcceleratorKeysEnabled)
    ORBELWICK_WEBVIEW2_SLOT(put_AreBrowserAcceleratorKeysEnabled)
};

// Password autosave and general autofill.
struct ICoreWebView2Settings4 : ICoreWebView2Settings3 {
    ORBELWICK_WEBVIEW2_SLOT(get_IsPasswordAutosaveEnabled)
    ORBELWICK_WEBVIEW2_SLOT(put_IsPasswordAutosaveEnabled)
    virtual HRESULT STDMETHODCALLTYPE get_IsGeneralAutofillEnabled(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL value) = 0;
};

// Pinch zoom.
struct ICoreWebView2Settings5 : ICoreWebView2Settings4 {
    virtual HRESULT STDMETHODCALLTYPE get_IsPinchZoomEnabled(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL value) = 0;
};

struct ICoreWebView2HttpResponseHeaders;

struct ICoreWebView2HttpRequestHeaders : IUnknown {
    // The value of the header `name` (the caller frees it with CoTaskMemFree); fails when the
    // request has no such header.
    virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
    ORBELWICK_WEBVIEW2_SLOT(GetHeaders)
    ORBELWICK_WEBVIEW2_SLOT(Contains)
    ORBELWICK_WEBVIEW2_SLOT(SetHeader)
    ORBELWICK_WEBVIEW2_SLOT(RemoveHeader)
    ORBELWICK_WEBVIEW2_SLOT(GetIterator)
};

struct ICoreWebView2WebResourceRequest : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    ORBELWICK_WEBVIEW2_SLOT(put_Uri)
    ORBELWICK_WEBVIEW2_SLOT(get_Method)
    ORBELWICK_WEBVIEW2_SLOT(put_Method)
    ORBELWICK_WEBVIEW2_SLOT(get_Content)
    ORBELWICK_WEBVIEW2_SLOT(put_Content)
    virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;
};

struct ICoreWebView2WebResourceResponse : IUnknown {
    ORBELWICK_WEBVIEW2_SLOT(get_Content)
    ORBELWICK_WEBVIEW2_SLOT(put_Content)
    ORBELWICK_WEBVIEW2_SLOT(get_Headers)
    ORBELWICK_WEBVIEW2_SLOT(get_StatusCode)
    ORBELWICK_WEBVIEW2_SLOT(put_StatusCode)
    ORBELWICK_WEBVIEW2_SLOT(get_ReasonPhrase)
    ORBELWICK_WEBVIEW2_SLOT(put_ReasonPhrase)
};

struct ICoreWebView2HttpResponseHeaders : IUnknown {
    ORBELWICK_WEBVIEW2_SLOT(AppendHeader)
    ORBELWICK_WEBVIEW2_SLOT(Contains)
    // The value of the header `name` (the caller frees it with CoTaskMemFree); fails when the
    // response has no such header.
    virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
    ORBELWICK_WEBVIEW2_SLOT(GetHeaders)
    ORBELWICK_WEBVIEW2_SLOT(GetIterator)
};

// Receives the body of a response that the web view received.
struct ICoreWebView2WebResourceResponseViewGetContentCompletedHandler : IUnknown {
    // `content` is the body as received; null where the runtime keeps it back (more than
    // 123 MB, a download).
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, IStream* content) = 0;
};

// A response as the web view received it; nothing in it can be changed.
struct ICoreWebView2WebResourceResponseView : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) = 0;
    ORBELWICK_WEBVIEW2_SLOT(get_ReasonPhrase)
    // The body, to the handler later; later calls get the same body.
    virtual HRESULT STDMETHODCALLTYPE GetContent(
        ICoreWebView2WebResourceResponseViewGetContentCompletedHandler* handler)
        = 0;
};

struct ICoreWebView2WebResourceResponseReceivedEventArgs : IUnknown {
    // The request as it was sent.
    virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponseView** response) = 0;
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
    ORBELWICK_WEBVIEW2_SLOT(get_Response)
    virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
    ORBELWICK_WEBVIEW2_SLOT(GetDeferral)
    ORBELWICK_WEBVIEW2_SLOT(get_ResourceContext)
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
    // The URI of the document that sent the message, as the runtime knows it.
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
    ORBELWICK_WEBVIEW2_SLOT(get_WebMessageAsJson)
    // E_INVALIDARG when the message was not a string.
    virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* message) = 0;
};

// What window.open's features asked for. Left and Top are read only when HasPosition,
// Height and Width only when HasSize (the runtime raises a smaller size to 100).
struct ICoreWebView2WindowFeatures : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Left(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Top(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Height(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Width(UINT32* value) = 0;
    ORBELWICK_WEBVIEW2_SLOT(get_ShouldDisplayMenuBar)
    ORBELWICK_WEBVIEW2_SLOT(get_ShouldDisplayStatus)
    ORBELWICK_WEBVIEW2_SLOT(get_ShouldDisplayToolbar)
    ORBELWICK_WEBVIEW2_SLOT(get_ShouldDisplayScrollBars)
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    // A web view of ours, from the opener's environment, not navigated yet.
    virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user_initiated) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** features) = 0;
};

struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) = 0;
    // COREWEBVIEW2_WEB_ERROR_STATUS.
    virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(int* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;
};

// HttpStatusCode: the status of the navigation's HTTP answer; 0 when there was none (the
// server was never reached, or no HTTP request was made).
struct ICoreWebView2NavigationCompletedEventArgs2 : ICoreWebView2NavigationCompletedEventArgs {
    virtual HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* status) = 0;
};

// The arguments of NavigationStarting (the top-level document) and FrameNavigationStarting
// (a frame); a redirect raises the event again with the same NavigationId.
struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user_initiated) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) = 0;
    // The headers the navigation's request goes out with (Referer among them).
    virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
    // A cancelled navigation leaves the current page as it is and completes with
    // COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED.
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;
};

// AdditionalAllowedFrameAncestors.
struct ICoreWebView2NavigationStartingEventArgs2 : ICoreWebView2NavigationStartingEventArgs {
    ORBELWICK_WEBVIEW2_SLOT(get_AdditionalAllowedFrameAncestors)
    ORBELWICK_WEBVIEW2_SLOT(put_AdditionalAllowedFrameAncestors)
};

// NavigationKind, from the runtime versions that have it.
struct ICoreWebView2NavigationStartingEventArgs3 : ICoreWebView2NavigationStartingEventArgs2 {
    virtual HRESULT STDMETHODCALLTYPE get_NavigationKind(NavigationKind* kind) = 0;
};

// ContentLoading: a new top-level document (the runtime's error page too) starts loading,
// before any of its scripts run; not raised for navigations within the same document.
struct ICoreWebView2ContentLoadingEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* error_page) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;
};

struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) = 0;
};

// From runtime 1.0.818.41: the reason, the exit code and the runtime's name for the process.
struct ICoreWebView2ProcessFailedEventArgs2 : ICoreWebView2ProcessFailedEventArgs {
    virtual HRESULT STDMETHODCALLTYPE get_Reason(ProcessFailedReason* reason) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ExitCode(int* exit_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ProcessDescription(LPWSTR* description) = 0;
    ORBELWICK_WEBVIEW2_SLOT(get_FrameInfosForFailedProcess)
};

struct ICoreWebView2PermissionRequestedEventArgs : IUnknown {
    // The origin of the content that asks.
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PermissionKind(PermissionKind* kind) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user_initiated) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_State(PermissionState* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_State(PermissionState state) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

// The download interfaces, member for member in the order of Microsoft's reference pages
// "interface ICoreWebView2DownloadOperation" and "interface
// ICoreWebView2DownloadStartingEventArgs" (WebView2 Win32 1.0.902.49): Handled TRUE hides the
// runtime's default download dialog for the download, which goes on as normal; Cancel TRUE
// shows no dialog either and leaves the download INTERRUPTED with USER_CANCELED.
struct ICoreWebView2DownloadOperation : IUnknown {
    ORBELWICK_WEBVIEW2_SLOT(add_BytesReceivedChanged)
    ORBELWICK_WEBVIEW2_SLOT(remove_BytesReceivedChanged)
    ORBELWICK_WEBVIEW2_SLOT(add_EstimatedEndTimeChanged)
    ORBELWICK_WEBVIEW2_SLOT(remove_EstimatedEndTimeChanged)
    // Raised when the download's State changes (with null args).
    virtual HRESULT STDMETHODCALLTYPE add_StateChanged(
        ICoreWebView2StateChangedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_StateChanged(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    ORBELWICK_WEBVIEW2_SLOT(get_ContentDisposition)
    ORBELWICK_WEBVIEW2_SLOT(get_MimeType)
    ORBELWICK_WEBVIEW2_SLOT(get_TotalBytesToReceive)
    ORBELWICK_WEBVIEW2_SLOT(get_BytesReceived)
    ORBELWICK_WEBVIEW2_SLOT(get_EstimatedEndTime)
    ORBELWICK_WEBVIEW2_SLOT(get_ResultFilePath)
    virtual HRESULT STDMETHODCALLTYPE get_State(DownloadState* state) = 0;
    // Why an interrupted download stopped (None otherwise).
    virtual HRESULT STDMETHODCALLTYPE get_InterruptReason(DownloadInterruptReason* reason) = 0;
    ORBELWICK_WEBVIEW2_SLOT(Cancel)
    ORBELWICK_WEBVIEW2_SLOT(Pause)
    ORBELWICK_WEBVIEW2_SLOT(Resume)
    ORBELWICK_WEBVIEW2_SLOT(get_CanResume)
};

struct ICoreWebView2DownloadStartingEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
    // The full path the runtime would save to: its default folder and the server's name.
    virtual HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

struct ICoreWebView2ServerCertificateErrorDetectedEventArgs : IUnknown {
    // COREWEBVIEW2_WEB_ERROR_STATUS.
    virtual HRESULT STDMETHODCALLTYPE get_ErrorStatus(int* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RequestUri(LPWSTR* uri) = 0;
    ORBELWICK_WEBVIEW2_SLOT(get_ServerCertificate)
    virtual HRESULT STDMETHODCALLTYPE get_Action(CertificateErrorAction* action) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Action(CertificateErrorAction action) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

struct ICoreWebView2ScriptDialogOpeningEventArgs : IUnknown {
    // The URI of the page that asks for the dialog.
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Kind(ScriptDialogKind* kind) = 0;
    // The page's text (empty for the leave prompt).
    virtual HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* message) = 0;
    // OK for confirm and prompt, "leave" for the leave prompt; not calling it cancels.
    virtual HRESULT STDMETHODCALLTYPE Accept() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ResultText(LPWSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

struct ICoreWebView2AcceleratorKeyPressedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_KeyEventKind(KeyEventKind* kind) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lparam) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(PhysicalKeyStatus* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
    // Handled: the runtime does nothing more with the key.
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

struct ICoreWebView2ContextMenuItemCollection;
struct ICoreWebView2CustomItemSelectedEventHandler;

struct ICoreWebView2ContextMenuItem : IUnknown {
    // Not translated: the item's English label in lower camel case ("saveImageAs").
    virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Label(LPWSTR* label) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CommandId(INT32* id) = 0;
    ORBELWICK_WEBVIEW2_SLOT(get_ShortcutKeyDescription)
    ORBELWICK_WEBVIEW2_SLOT(get_Icon)
    virtual HRESULT STDMETHODCALLTYPE get_Kind(ContextMenuItemKind* kind) = 0;
    ORBELWICK_WEBVIEW2_SLOT(put_IsEnabled)
    ORBELWICK_WEBVIEW2_SLOT(get_IsEnabled)
    ORBELWICK_WEBVIEW2_SLOT(put_IsChecked)
    ORBELWICK_WEBVIEW2_SLOT(get_IsChecked)
    virtual HRESULT STDMETHODCALLTYPE get_Children(ICoreWebView2ContextMenuItemCollection** children) = 0;
    // Only for items the host made (ICoreWebView2Environment9::CreateContextMenuItem).
    virtual HRESULT STDMETHODCALLTYPE add_CustomItemSelected(
        ICoreWebView2CustomItemSelectedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_CustomItemSelected(EventToken token) = 0;
};

struct ICoreWebView2ContextMenuItemCollection : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) = 0;
    virtual HRESULT STDMETHODCALLTYPE InsertValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem* item)
        = 0;
};

struct ICoreWebView2ContextMenuRequestedEventArgs : IUnknown {
    // The runtime's menu, which the handler may change.
    virtual HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** items) = 0;
    ORBELWICK_WEBVIEW2_SLOT(get_ContextMenuTarget)
    ORBELWICK_WEBVIEW2_SLOT(get_Location)
    ORBELWICK_WEBVIEW2_SLOT(put_SelectedCommandId)
    ORBELWICK_WEBVIEW2_SLOT(get_SelectedCommandId)
    // Handled: the host shows a menu of its own instead of the runtime's.
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

// Event handlers, implemented by the shell.
struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args)
        = 0;
};
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args)
        = 0;
};
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args)
        = 0;
};
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args)
        = 0;
};
struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args)
        = 0;
};
struct ICoreWebView2ContentLoadingEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs* args)
        = 0;
};
// Raised for every response the web view receives (navigations, their redirects, the
// documents' own requests); in no fixed order with the web view's own handling of it.
struct ICoreWebView2WebResourceResponseReceivedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2* sender, ICoreWebView2WebResourceResponseReceivedEventArgs* args)
        = 0;
};

struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args)
        = 0;
};
struct ICoreWebView2PermissionRequestedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args)
        = 0;
};
struct ICoreWebView2DownloadStartingEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2* sender, ICoreWebView2DownloadStartingEventArgs* args)
        = 0;
};
struct ICoreWebView2ServerCertificateErrorDetectedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2* sender, ICoreWebView2ServerCertificateErrorDetectedEventArgs* args)
        = 0;
};
struct ICoreWebView2ScriptDialogOpeningEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2* sender, ICoreWebView2ScriptDialogOpeningEventArgs* args)
        = 0;
};
// The user tabs out of the page (past its last element, or before its first with Shift+Tab);
// the focus has not moved yet. Left unhandled, the runtime moves it to the app's next tab-stop
// child window, or round the page when there is none.
struct ICoreWebView2MoveFocusRequestedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Reason(int* reason) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};
struct ICoreWebView2MoveFocusRequestedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2Controller* sender, ICoreWebView2MoveFocusRequestedEventArgs* args)
        = 0;
};
struct ICoreWebView2AcceleratorKeyPressedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2Controller* sender, ICoreWebView2AcceleratorKeyPressedEventArgs* args)
        = 0;
};
struct ICoreWebView2ContextMenuRequestedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2* sender, ICoreWebView2ContextMenuRequestedEventArgs* args)
        = 0;
};
// `args` is null: the operation's State says what changed.
struct ICoreWebView2StateChangedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2DownloadOperation* sender, IUnknown* args) = 0;
};
// `args` is null.
struct ICoreWebView2WindowCloseRequestedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};
// `args` is null: the item itself says what was chosen.
struct ICoreWebView2CustomItemSelectedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2ContextMenuItem* sender, IUnknown* args) = 0;
};
// The script's result as JSON.
struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR result_json) = 0;
};
// The method's result object as JSON.
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR result_json) = 0;
};

struct ICoreWebView2 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
    // Shows `html` as the document (not a URL any page can name).
    virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(
        ICoreWebView2ContentLoadingEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventToken token) = 0;
    ORBELWICK_WEBVIEW2_SLOT(add_SourceChanged)
    ORBELWICK_WEBVIEW2_SLOT(remove_SourceChanged)
    ORBELWICK_WEBVIEW2_SLOT(add_HistoryChanged)
    ORBELWICK_WEBVIEW2_SLOT(remove_HistoryChanged)
    virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
        ICoreWebView2NavigationCompletedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken token) = 0;
    // The same arguments as NavigationStarting, for the navigations of the top-level
    // document's frames.
    virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventToken token) = 0;
    ORBELWICK_WEBVIEW2_SLOT(add_FrameNavigationCompleted)
    ORBELWICK_WEBVIEW2_SLOT(remove_FrameNavigationCompleted)
    virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(
        ICoreWebView2ScriptDialogOpeningEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(
        ICoreWebView2PermissionRequestedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventToken token) = 0;
    // A process of the runtime failed (see ProcessFailedKind).
    virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(
        ICoreWebView2ProcessFailedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR javascript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler)
        = 0;
    ORBELWICK_WEBVIEW2_SLOT(RemoveScriptToExecuteOnDocumentCreated)
    virtual HRESULT STDMETHODCALLTYPE ExecuteScript(
        LPCWSTR javascript, ICoreWebView2ExecuteScriptCompletedHandler* handler)
        = 0;
    ORBELWICK_WEBVIEW2_SLOT(CapturePreview)
    virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;
    ORBELWICK_WEBVIEW2_SLOT(PostWebMessageAsString)
    virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
        ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) = 0;
    // A method of the Chrome DevTools Protocol, its parameters as a JSON object.
    virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
        LPCWSTR method, LPCWSTR parameters, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler)
        = 0;
    ORBELWICK_WEBVIEW2_SLOT(get_BrowserProcessId)
    ORBELWICK_WEBVIEW2_SLOT(get_CanGoBack)
    ORBELWICK_WEBVIEW2_SLOT(get_CanGoForward)
    virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
    virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
    ORBELWICK_WEBVIEW2_SLOT(GetDevToolsProtocolEventReceiver)
    ORBELWICK_WEBVIEW2_SLOT(Stop)
    virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
        ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) = 0;
    ORBELWICK_WEBVIEW2_SLOT(add_DocumentTitleChanged)
    ORBELWICK_WEBVIEW2_SLOT(remove_DocumentTitleChanged)
    ORBELWICK_WEBVIEW2_SLOT(get_DocumentTitle)
    ORBELWICK_WEBVIEW2_SLOT(AddHostObjectToScript)
    ORBELWICK_WEBVIEW2_SLOT(RemoveHostObjectFromScript)
    virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
    ORBELWICK_WEBVIEW2_SLOT(add_ContainsFullScreenElementChanged)
    ORBELWICK_WEBVIEW2_SLOT(remove_ContainsFullScreenElementChanged)
    ORBELWICK_WEBVIEW2_SLOT(get_ContainsFullScreenElement)
    virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int resource_context) = 0;
    ORBELWICK_WEBVIEW2_SLOT(RemoveWebResourceRequestedFilter)
    // Content of the web view asked to close its window, such as by window.close(); the host
    // closes the window if that makes sense to it.
    virtual HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(
        ICoreWebView2WindowCloseRequestedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventToken token) = 0;
};

// The later web view interfaces, each extending the one before; only those the shell asks
// for (ICoreWebView2_2 for the responses received, ICoreWebView2_4 for downloads,
// ICoreWebView2_11 for context menus, ICoreWebView2_14 for certificate errors,
// ICoreWebView2_16 for the print dialog) have identifiers here, the others only keep their
// members' slots.
struct ICoreWebView2_2 : ICoreWebView2 {
    virtual HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(
        ICoreWebView2WebResourceResponseReceivedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebResourceResponseReceived(EventToken token) = 0;
    ORBELWICK_WEBVIEW2_SLOT(NavigateWithWebResourceRequest)
    ORBELWICK_WEBVIEW2_SLOT(add_DOMContentLoaded)
    ORBELWICK_WEBVIEW2_SLOT(remove_DOMContentLoaded)
    ORBELWICK_WEBVIEW2_SLOT(get_CookieManager)
    ORBELWICK_WEBVIEW2_SLOT(get_Environment)
};

struct ICoreWebView2_3 : ICoreWebView2_2 {
    ORBELWICK_WEBVIEW2_SLOT(TrySuspend)
    ORBELWICK_WEBVIEW2_SLOT(Resume)
    ORBELWICK_WEBVIEW2_SLOT(get_IsSuspended)
    ORBELWICK_WEBVIEW2_SLOT(SetVirtualHostNameToFolderMapping)
    ORBELWICK_WEBVIEW2_SLOT(ClearVirtualHostNameToFolderMapping)
};

struct ICoreWebView2_4 : ICoreWebView2_3 {
    ORBELWICK_WEBVIEW2_SLOT(add_FrameCreated)
    ORBELWICK_WEBVIEW2_SLOT(remove_FrameCreated)
    virtual HRESULT STDMETHODCALLTYPE add_DownloadStarting(
        ICoreWebView2DownloadStartingEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventToken token) = 0;
};

struct ICoreWebView2_5 : ICoreWebView2_4 {
    ORBELWICK_WEBVIEW2_SLOT(add_ClientCertificateRequested)
    ORBELWICK_WEBVIEW2_SLOT(remove_ClientCertificateRequested)
};

struct ICoreWebView2_6 : ICoreWebView2_5 {
    ORBELWICK_WEBVIEW2_SLOT(OpenTaskManagerWindow)
};

struct ICoreWebView2_7 : ICoreWebView2_6 {
    ORBELWICK_WEBVIEW2_SLOT(PrintToPdf)
};

struct ICoreWebView2_8 : ICoreWebView2_7 {
    ORBELWICK_WEBVIEW2_SLOT(add_IsMutedChanged)
    ORBELWICK_WEBVIEW2_SLOT(remove_IsMutedChanged)
    ORBELWICK_WEBVIEW2_SLOT(get_IsMuted)
    ORBELWICK_WEBVIEW2_SLOT(put_IsMuted)
    ORBELWICK_WEBVIEW2_SLOT(add_IsDocumentPlayingAudioChanged)
    ORBELWICK_WEBVIEW2_SLOT(remove_IsDocumentPlayingAudioChanged)
    ORBELWICK_WEBVIEW2_SLOT(get_IsDocumentPlayingAudio)
};

struct ICoreWebView2_9 : ICoreWebView2_8 {
    ORBELWICK_WEBVIEW2_SLOT(add_IsDefaultDownloadDialogOpenChanged)
    ORBELWICK_WEBVIEW2_SLOT(remove_IsDefaultDownloadDialogOpenChanged)
    ORBELWICK_WEBVIEW2_SLOT(get_IsDefaultDownloadDialogOpen)
    ORBELWICK_WEBVIEW2_SLOT(OpenDefaultDownloadDialog)
    ORBELWICK_WEBVIEW2_SLOT(CloseDefaultDownloadDialog)
    ORBELWICK_WEBVIEW2_SLOT(get_DefaultDownloadDialogCornerAlignment)
    ORBELWICK_WEBVIEW2_SLOT(put_DefaultDownloadDialogCornerAlignment)
    ORBELWICK_WEBVIEW2_SLOT(get_DefaultDownloadDialogMargin)
    ORBELWICK_WEBVIEW2_SLOT(put_DefaultDownloadDialogMargin)
};

struct ICoreWebView2_10 : ICoreWebView2_9 {
    ORBELWICK_WEBVIEW2_SLOT(add_BasicAuthenticationRequested)
    ORBELWICK_WEBVIEW2_SLOT(remove_BasicAuthenticationRequested)
};

struct ICoreWebView2_11 : ICoreWebView2_10 {
    ORBELWICK_WEBVIEW2_SLOT(CallDevToolsProtocolMethodForSession)
    virtual HRESULT STDMETHODCALLTYPE add_ContextMenuRequested(
        ICoreWebView2ContextMenuRequestedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested(EventToken token) = 0;
};

struct ICoreWebView2_12 : ICoreWebView2_11 {
    ORBELWICK_WEBVIEW2_SLOT(add_StatusBarTextChanged)
    ORBELWICK_WEBVIEW2_SLOT(remove_StatusBarTextChanged)
    ORBELWICK_WEBVIEW2_SLOT(get_StatusBarText)
};

struct ICoreWebView2_13 : ICoreWebView2_12 {
    ORBELWICK_WEBVIEW2_SLOT(get_Profile)
};

struct ICoreWebView2_14 : ICoreWebView2_13 {
    virtual HRESULT STDMETHODCALLTYPE add_ServerCertificateErrorDetected(
        ICoreWebView2ServerCertificateErrorDetectedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ServerCertificateErrorDetected(EventToken token) = 0;
    ORBELWICK_WEBVIEW2_SLOT(ClearServerCertificateErrorActions)
};

struct ICoreWebView2_15 : ICoreWebView2_14 {
    ORBELWICK_WEBVIEW2_SLOT(add_FaviconChanged)
    ORBELWICK_WEBVIEW2_SLOT(remove_FaviconChanged)
    ORBELWICK_WEBVIEW2_SLOT(get_FaviconUri)
    ORBELWICK_WEBVIEW2_SLOT(GetFavicon)
};

struct ICoreWebView2_16 : ICoreWebView2_15 {
    ORBELWICK_WEBVIEW2_SLOT(Print)
    // The print dialog, the runtime's own (with its preview) or the system's.
    virtual HRESULT STDMETHODCALLTYPE ShowPrintUI(PrintDialogKind kind) = 0;
    ORBELWICK_WEBVIEW2_SLOT(PrintToPdfStream)
};

struct ICoreWebView2_17 : ICoreWebView2_16 {
    ORBELWICK_WEBVIEW2_SLOT(PostSharedBufferToScript)
};

struct ICoreWebView2_18 : ICoreWebView2_17 {
    ORBELWICK_WEBVIEW2_SLOT(add_LaunchingExternalUriScheme)
    ORBELWICK_WEBVIEW2_SLOT(remove_LaunchingExternalUriScheme)
};

struct ICoreWebView2_19 : ICoreWebView2_18 {
    ORBELWICK_WEBVIEW2_SLOT(get_MemoryUsageTargetLevel)
    ORBELWICK_WEBVIEW2_SLOT(put_MemoryUsageTargetLevel)
};

struct ICoreWebView2_20 : ICoreWebView2_19 {
    ORBELWICK_WEBVIEW2_SLOT(get_FrameId)
};

struct ICoreWebView2_21 : ICoreWebView2_20 {
    ORBELWICK_WEBVIEW2_SLOT(ExecuteScriptWithResult)
};

// Filters that choose which sources of requests raise WebResourceRequested (SDK 1.0.2365.46):
// the older AddWebResourceRequestedFilter is deprecated and fires only for the main frame and
// its same-origin frames (WebView2Announcements #102).
struct ICoreWebView2_22 : ICoreWebView2_21 {
    virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
        LPCWSTR uri, int context, int source_kinds)
        = 0;
    ORBELWICK_WEBVIEW2_SLOT(RemoveWebResourceRequestedFilterWithRequestSourceKinds)
};

// DefaultBackgroundColor: what the web view shows where the page paints nothing, and before
// the first page paints at all.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
    virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(Colour* colour) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Colour colour) = 0;
};

// The later environment interfaces up to ICoreWebView2Environment9, which makes context
// menu items of the host's own.
struct ICoreWebView2Environment2 : ICoreWebView2Environment {
    ORBELWICK_WEBVIEW2_SLOT(CreateWebResourceRequest)
};

struct ICoreWebView2Environment3 : ICoreWebView2Environment2 {
    ORBELWICK_WEBVIEW2_SLOT(CreateCoreWebView2CompositionController)
    ORBELWICK_WEBVIEW2_SLOT(CreateCoreWebView2PointerInfo)
};

struct ICoreWebView2Environment4 : ICoreWebView2Environment3 {
    ORBELWICK_WEBVIEW2_SLOT(GetAutomationProviderForWindow)
};

// Every process of an environment's browser has exited (SDK 1.0.992.28): its data folder is
// free for a new one.
struct ICoreWebView2BrowserProcessExitedEventArgs : IUnknown {
    ORBELWICK_WEBVIEW2_SLOT(get_BrowserProcessExitKind)
    ORBELWICK_WEBVIEW2_SLOT(get_BrowserProcessId)
};
struct ICoreWebView2BrowserProcessExitedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(
        ICoreWebView2Environment* sender, ICoreWebView2BrowserProcessExitedEventArgs* args)
        = 0;
};

struct ICoreWebView2Environment5 : ICoreWebView2Environment4 {
    virtual HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(
        ICoreWebView2BrowserProcessExitedEventHandler* handler, EventToken* token)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventToken token) = 0;
};

struct ICoreWebView2Environment6 : ICoreWebView2Environment5 {
    ORBELWICK_WEBVIEW2_SLOT(CreatePrintSettings)
};

struct ICoreWebView2Environment7 : ICoreWebView2Environment6 {
    ORBELWICK_WEBVIEW2_SLOT(get_UserDataFolder)
};

struct ICoreWebView2Environment8 : ICoreWebView2Environment7 {
    ORBELWICK_WEBVIEW2_SLOT(add_ProcessInfosChanged)
    ORBELWICK_WEBVIEW2_SLOT(remove_ProcessInfosChanged)
    ORBELWICK_WEBVIEW2_SLOT(GetProcessInfos)
};

struct ICoreWebView2Environment9 : ICoreWebView2Environment8 {
    // An item of the host's own (no icon: null), for a context menu of this environment.
    virtual HRESULT STDMETHODCALLTYPE CreateContextMenuItem(
        LPCWSTR label, IStream* icon, ContextMenuItemKind kind, ICoreWebView2ContextMenuItem** item)
        = 0;
};

#undef ORBELWICK_WEBVIEW2_SLOT

// Interface identifiers.
inline constexpr GUID iid_environment_options
    = { 0x2fde08a8, 0x1e9a, 0x4766, { 0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5 } };
inline constexpr GUID iid_environment_completed_handler
    = { 0x4e8a3389, 0xc9d8, 0x4bd2, { 0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d } };
inline constexpr GUID iid_controller_completed_handler
    = { 0x6c4819f3, 0xc9b7, 0x4260, { 0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c } };
inline constexpr GUID iid_add_script_completed_handler
    = { 0xb99369f3, 0x9b11, 0x47b5, { 0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17 } };
inline constexpr GUID iid_web_resource_requested_handler
    = { 0xab00b74c, 0x15f1, 0x4646, { 0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71 } };
inline constexpr GUID iid_web_message_received_handler
    = { 0x57213f19, 0x00e6, 0x49fa, { 0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2 } };
inline constexpr GUID iid_new_window_requested_handler
    = { 0xd4c185fe, 0xc81c, 0x4989, { 0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51 } };
inline constexpr GUID iid_environment
    = { 0xb96d755e, 0x0319, 0x4e92, { 0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc } };
inline constexpr GUID iid_controller
    = { 0x4d00c0d1, 0x9434, 0x4eb6, { 0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f } };
inline constexpr GUID iid_webview
    = { 0x76eceacb, 0x0462, 0x4d94, { 0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e } };
inline constexpr GUID iid_settings
    = { 0xe562e4f0, 0xd7fa, 0x43ac, { 0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00 } };
inline constexpr GUID iid_settings2
    = { 0xee9a0f68, 0xf46c, 0x4e32, { 0xac, 0x23, 0xef, 0x8c, 0xac, 0x22, 0x4d, 0x2a } };
inline constexpr GUID iid_settings3
    = { 0xfdb5ab74, 0xaf33, 0x4854, { 0x84, 0xf0, 0x0a, 0x63, 0x1d, 0xeb, 0x5e, 0xba } };
inline constexpr GUID iid_settings4
    = { 0xcb56846c, 0x4168, 0x4d53, { 0xb0, 0x4f, 0x03, 0xb6, 0xd6, 0x79, 0x6f, 0xf2 } };
inline constexpr GUID iid_settings5
    = { 0x183e7052, 0x1d03, 0x43a0, { 0xab, 0x99, 0x98, 0xe0, 0x43, 0xb6, 0x6b, 0x39 } };
inline constexpr GUID iid_web_resource_requested_args
    = { 0x453e667f, 0x12c7, 0x49d4, { 0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a } };
inline constexpr GUID iid_web_resource_request
    = { 0x97055cd4, 0x512c, 0x4264, { 0x8b, 0x5f, 0xe3, 0xf4, 0x46, 0xce, 0xa6, 0xa5 } };
inline constexpr GUID iid_web_resource_response
    = { 0xaafcc94f, 0xfa27, 0x48fd, { 0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9 } };
inline constexpr GUID iid_web_message_received_args
    = { 0x0f99a40c, 0xe962, 0x4207, { 0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49 } };
inline constexpr GUID iid_new_window_requested_args
    = { 0x34acb11c, 0xfc37, 0x4418, { 0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9 } };
inline constexpr GUID iid_window_features
    = { 0x5eaf559f, 0xb46e, 0x4397, { 0x88, 0x60, 0xe4, 0x22, 0xf2, 0x87, 0xff, 0x1e } };
inline constexpr GUID iid_deferral
    = { 0xc10e7f7b, 0xb585, 0x46f0, { 0xa6, 0x23, 0x8b, 0xef, 0xbf, 0x3e, 0x4e, 0xe0 } };
inline constexpr GUID iid_navigation_completed_args
    = { 0x30d68b7d, 0x20d9, 0x4752, { 0xa9, 0xca, 0xec, 0x84, 0x48, 0xfb, 0xb5, 0xc1 } };
inline constexpr GUID iid_navigation_completed_handler
    = { 0xd33a35bf, 0x1c49, 0x4f98, { 0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c } };
inline constexpr GUID iid_permission_requested_args
    = { 0x973ae2ef, 0xff18, 0x4894, { 0x8f, 0xb2, 0x3c, 0x75, 0x8f, 0x04, 0x68, 0x10 } };
inline constexpr GUID iid_permission_requested_handler
    = { 0x15e1c6a3, 0xc72a, 0x4df3, { 0x91, 0xd7, 0xd0, 0x97, 0xfb, 0xec, 0x6b, 0xfd } };
inline constexpr GUID iid_webview2
    = { 0x9e8f0cf8, 0xe670, 0x4b5e, { 0xb2, 0xbc, 0x73, 0xe0, 0x61, 0xe3, 0x18, 0x4c } };
inline constexpr GUID iid_response_received_handler
    = { 0x7de9898a, 0x24f5, 0x40c3, { 0xa2, 0xde, 0xd4, 0xf4, 0x58, 0xe6, 0x98, 0x28 } };
inline constexpr GUID iid_response_received_args
    = { 0xd1db483d, 0x6796, 0x4b8b, { 0x80, 0xfc, 0x13, 0x71, 0x2b, 0xb7, 0x16, 0xf4 } };
inline constexpr GUID iid_response_view
    = { 0x79701053, 0x7759, 0x4162, { 0x8f, 0x7d, 0xf1, 0xb3, 0xf0, 0x84, 0x92, 0x8d } };
inline constexpr GUID iid_get_content_completed_handler
    = { 0x875738e1, 0x9fa2, 0x40e3, { 0x8b, 0x74, 0x2e, 0x89, 0x72, 0xdd, 0x6f, 0xe7 } };
inline constexpr GUID iid_http_response_headers
    = { 0x03c5ff5a, 0x9b45, 0x4a88, { 0x88, 0x1c, 0x89, 0xa9, 0xf3, 0x28, 0x61, 0x9c } };
inline constexpr GUID iid_webview4
    = { 0x20d02d59, 0x6df2, 0x42dc, { 0xbd, 0x06, 0xf9, 0x8a, 0x69, 0x4b, 0x13, 0x02 } };
inline constexpr GUID iid_download_starting_args
    = { 0xe99bbe21, 0x43e9, 0x4544, { 0xa7, 0x32, 0x28, 0x27, 0x64, 0xea, 0xfa, 0x60 } };
inline constexpr GUID iid_download_starting_handler
    = { 0xefedc989, 0xc396, 0x41ca, { 0x83, 0xf7, 0x07, 0xf8, 0x45, 0xa5, 0x57, 0x24 } };
inline constexpr GUID iid_download_operation
    = { 0x3d6b6cf2, 0xafe1, 0x44c7, { 0xa9, 0x95, 0xc6, 0x51, 0x17, 0x71, 0x43, 0x36 } };
inline constexpr GUID iid_state_changed_handler
    = { 0x81336594, 0x7ede, 0x4ba9, { 0xbf, 0x71, 0xac, 0xf0, 0xa9, 0x5b, 0x58, 0xdd } };
inline constexpr GUID iid_webview14
    = { 0x6daa4f10, 0x4a90, 0x4753, { 0x88, 0x98, 0x77, 0xc5, 0xdf, 0x53, 0x41, 0x65 } };
inline constexpr GUID iid_certificate_error_args
    = { 0x012193ed, 0x7c13, 0x48ff, { 0x96, 0x9d, 0xa8, 0x4c, 0x1f, 0x43, 0x2a, 0x14 } };
inline constexpr GUID iid_certificate_error_handler
    = { 0x969b3a26, 0xd85e, 0x4795, { 0x81, 0x99, 0xfe, 0xf5, 0x73, 0x44, 0xda, 0x22 } };
inline constexpr GUID iid_navigation_completed_args2
    = { 0xfdf8b738, 0xee1e, 0x4db2, { 0xa3, 0x29, 0x8d, 0x7d, 0x7b, 0x74, 0xd7, 0x92 } };
inline constexpr GUID iid_navigation_starting_args
    = { 0x5b495469, 0xe119, 0x438a, { 0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49 } };
inline constexpr GUID iid_navigation_starting_args2
    = { 0x9086be93, 0x91aa, 0x472d, { 0xa7, 0xe0, 0x57, 0x9f, 0x2b, 0xa0, 0x06, 0xad } };
inline constexpr GUID iid_navigation_starting_args3
    = { 0xddffe494, 0x4942, 0x4bd2, { 0xab, 0x73, 0x35, 0xb8, 0xff, 0x40, 0xe1, 0x9f } };
inline constexpr GUID iid_navigation_starting_handler
    = { 0x9adbe429, 0xf36d, 0x432b, { 0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3 } };
inline constexpr GUID iid_content_loading_args
    = { 0x0c8a1275, 0x9b6b, 0x4901, { 0x87, 0xad, 0x70, 0xdf, 0x25, 0xba, 0xfa, 0x6e } };
inline constexpr GUID iid_content_loading_handler
    = { 0x364471e7, 0xf2be, 0x4910, { 0xbd, 0xba, 0xd7, 0x20, 0x77, 0xd5, 0x1c, 0x4b } };
inline constexpr GUID iid_script_dialog_opening_args
    = { 0x7390bb70, 0xabe0, 0x4843, { 0x95, 0x29, 0xf1, 0x43, 0xb3, 0x1b, 0x03, 0xd6 } };
inline constexpr GUID iid_script_dialog_opening_handler
    = { 0xef381bf9, 0xafa8, 0x4e37, { 0x91, 0xc4, 0x8a, 0xc4, 0x85, 0x24, 0xbd, 0xfb } };
inline constexpr GUID iid_accelerator_key_pressed_args
    = { 0x9f760f8a, 0xfb79, 0x42be, { 0x99, 0x90, 0x7b, 0x56, 0x90, 0x0f, 0xa9, 0xc7 } };
inline constexpr GUID iid_move_focus_requested_args
    = { 0x2d6aa13b, 0x3839, 0x4a15, { 0x92, 0xfc, 0xd8, 0x8b, 0x3c, 0x0d, 0x9c, 0x9d } };
inline constexpr GUID iid_move_focus_requested_handler
    = { 0x69035451, 0x6dc7, 0x4cb8, { 0x9b, 0xce, 0xb2, 0xbd, 0x70, 0xad, 0x28, 0x9f } };
inline constexpr GUID iid_accelerator_key_pressed_handler
    = { 0xb29c7e28, 0xfa79, 0x41a8, { 0x8e, 0x44, 0x65, 0x81, 0x1c, 0x76, 0xdc, 0xb2 } };
inline constexpr GUID iid_execute_script_completed_handler
    = { 0x49511172, 0xcc67, 0x4bca, { 0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc } };
inline constexpr GUID iid_devtools_method_completed_handler
    = { 0x5c4889f0, 0x5ef6, 0x4c5a, { 0x95, 0x2c, 0xd8, 0xf1, 0xb9, 0x2d, 0x05, 0x74 } };
inline constexpr GUID iid_controller2
    = { 0xc979903e, 0xd4ca, 0x4228, { 0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab } };
inline constexpr GUID iid_webview11
    = { 0x0be78e56, 0xc193, 0x4051, { 0xb9, 0x43, 0x23, 0xb4, 0x60, 0xc0, 0x8b, 0xdb } };
inline constexpr GUID iid_webview16
    = { 0x0eb34dc9, 0x9f91, 0x41e1, { 0x86, 0x39, 0x95, 0xcd, 0x59, 0x43, 0x90, 0x6b } };
inline constexpr GUID iid_webview22
    = { 0xdb75dfc7, 0xa857, 0x4632, { 0xa3, 0x98, 0x69, 0x69, 0xdd, 0xe2, 0x6c, 0x0a } };
inline constexpr GUID iid_environment5
    = { 0x319e423d, 0xe0d7, 0x4b8d, { 0x92, 0x54, 0xae, 0x94, 0x75, 0xde, 0x9b, 0x17 } };
inline constexpr GUID iid_browser_process_exited_handler
    = { 0xfa504257, 0xa216, 0x4911, { 0xa8, 0x60, 0xfe, 0x88, 0x25, 0x71, 0x28, 0x61 } };
inline constexpr GUID iid_browser_process_exited_args
    = { 0x1f00663f, 0xaf8c, 0x4782, { 0x9c, 0xdd, 0xdd, 0x01, 0xc5, 0x2e, 0x34, 0xcb } };
inline constexpr GUID iid_environment9
    = { 0xf06f41bf, 0x4b5a, 0x49d8, { 0xb9, 0xf6, 0xfa, 0x16, 0xcd, 0x29, 0xf2, 0x74 } };
inline constexpr GUID iid_context_menu_requested_args
    = { 0xa1d309ee, 0xc03f, 0x11eb, { 0x85, 0x29, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03 } };
inline constexpr GUID iid_context_menu_requested_handler
    = { 0x04d3fe1d, 0xab87, 0x42fb, { 0xa8, 0x98, 0xda, 0x24, 0x1d, 0x35, 0xb6, 0x3c } };
inline constexpr GUID iid_context_menu_item_collection
    = { 0xf562a2f5, 0xc415, 0x45cf, { 0xb9, 0x09, 0xd4, 0xb7, 0xc1, 0xe2, 0x76, 0xd3 } };
inline constexpr GUID iid_context_menu_item
    = { 0x7aed49e3, 0xa93f, 0x497a, { 0x81, 0x1c, 0x74, 0x9c, 0x6b, 0x6b, 0x6c, 0x65 } };
inline constexpr GUID iid_custom_item_selected_handler
    = { 0x49e1d0bc, 0xfe9e, 0x4481, { 0xb7, 0xc2, 0x32, 0x32, 0x4a, 0xa2, 0x19, 0x98 } };
inline constexpr GUID iid_window_close_requested_handler
    = { 0x5c19e9e0, 0x092f, 0x486b, { 0xaf, 0xfa, 0xca, 0x82, 0x31, 0x91, 0x30, 0x39 } };
inline constexpr GUID iid_process_failed_handler
    = { 0x79e0aea4, 0x990b, 0x42d9, { 0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1 } };
inline constexpr GUID iid_process_failed_args
    = { 0x8155a9a4, 0x1474, 0x4a86, { 0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca } };
inline constexpr GUID iid_process_failed_args2
    = { 0x4dab9422, 0x46fa, 0x4c3e, { 0xa5, 0xd2, 0x41, 0xd2, 0x07, 0x1d, 0x36, 0x80 } };

// The export of the runtime's client library (EBWebView\x64\EmbeddedBrowserWebView.dll)
// that creates an environment, as Microsoft documents it
// ("CreateWebViewEnvironmentWithOptionsInternal"): whether to look for a running browser
// process of the same data folder to share, the kind of runtime the library belongs to
// (0 installed, 1 fixed-version folder), the data folder (null for the runtime's default),
// the options object (queried for ICoreWebView2EnvironmentOptions) and the handler that
// receives the environment.
using CreateWebViewEnvironmentInternal
    = HRESULT(STDAPICALLTYPE*)(bool check_running_instance, int runtime_type, PCWSTR user_data_folder,
        IUnknown* environment_options, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

inline constexpr char const* create_environment_export = "CreateWebViewEnvironmentWithOptionsInternal";

}
