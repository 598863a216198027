// The WebView2 layer's decisions that need no runtime: engine arguments, data folder, the
// settings all web views of a run share, start address, new-window requests, download
// names, device kinds, the history's Back and Forward, context menu items, keys, dialog
// titles and the user's languages. Runs under Wine.
#include "shell/win32/window_shortcuts.h"
#include "shell/win32/context_menu.h"
#include "shell/win32/downloads.h"
#include "shell/win32/webview2_environment.h"
#include "shell/win32/failed_loads.h"
#include "shell/win32/webview2_loader.h"
#include "shell/win32/navigation_policy.h"
#include "shell/win32/webview2_new_windows.h"
#include "shell/win32/device_permissions.h"
#include "shell/win32/script_dialogs.h"
#include "shell/win32/webview2_shared_environment.h"
#include "shell/win32/win32_app.h"

#include "shell/win32/hosted_site.h"
#include "shell/win32/network_watch.h"
#include "shell/win32/ui_timer.h"
#include "shell/win32/user_language.h"
#include "shell/win32/wide_text.h"

#include <gtest/gtest.h>
#include <netlistmgr.h>

#include <cstring>
#include <functional>

namespace orbelwick::win32 {
namespace {

// Runs this thread's messages until `done` says so or `limit_ms` have passed.
bool run_messages_until(std::function<bool()> const& done, DWORD limit_ms)
{
    ULONGLONG const end = GetTickCount64() + limit_ms;
    while (!done() && GetTickCount64() < end) {
        MSG message {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return done();
}

constexpr char const* defaults = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";

WindowRecord with_proxy(char const* proxy)
{
    WindowRecord record;
    record.proxy_url = parse_url(proxy).value();
    return record;
}

TEST(WebView2Arguments, DefaultsProxiesAndTheWindowsOwnText)
{
    EXPECT_EQ(webview2_browser_arguments(WindowRecord {}), defaults);
    EXPECT_EQ(webview2_browser_arguments(with_proxy("http://proxy.example:3128")),
        std::string(defaults) + " --proxy-server=http://proxy.example:3128");
    EXPECT_EQ(webview2_browser_arguments(with_proxy("http://proxy.example")),
        std::string(defaults) + " --proxy-server=http://proxy.example:80");
    EXPECT_EQ(webview2_browser_arguments(with_proxy("socks5://127.0.0.1:1080")),
        std::string(defaults) + " --proxy-server=socks5://127.0.0.1:1080");

    // Given arguments are the whole text, proxy or not.
    WindowRecord own = with_proxy("http://proxy.example:3128");
    own.additional_browser_args = "--lang=ar";
    EXPECT_EQ(webview2_browser_arguments(own), "--lang=ar");
    own.additional_browser_args = "";
    EXPECT_EQ(webview2_browser_arguments(own), "");
}

TEST(WebView2DataFolder, IdentifierUnderLocalAppDataUnlessTheWindowNamesOne)
{
    auto const folder = webview2_data_folder(WindowRecord {}, "com.orbelwick.app");
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->ends_with(L"\\AppData\\Local\\com.orbelwick.app")) << to_utf8(*folder);

    WindowRecord own;
    own.data_directory = std::filesystem::path(L"D:\\profiles\\x");
    EXPECT_EQ(webview2_data_folder(own, "com.orbelwick.app"), std::wstring(L"D:\\profiles\\x"));
}

TEST(WebView2SharedEnvironment, EveryWindowOfARunAsksForTheSameFolderAndArguments)
{
    EnvironmentSettings const run { L"C:\\data", L"--a" };
    EXPECT_TRUE(check_shared_settings(std::nullopt, run, "main"));
    EXPECT_TRUE(check_shared_settings(run, run, "popup-1"));

    auto other_arguments = check_shared_settings(run, EnvironmentSettings { L"C:\\data", L"--b" }, "second");
    ASSERT_FALSE(other_arguments);
    EXPECT_EQ(other_arguments.error().message,
        "window `second` asks for the web-engine arguments \"--b\" but this run's web engine started with "
        "\"--a\"; every window of a run shares one web engine, so it cannot be opened");

    auto other_folder = check_shared_settings(run, EnvironmentSettings { std::nullopt, L"--a" }, "second");
    ASSERT_FALSE(other_folder);
    EXPECT_EQ(other_folder.error().message,
        "window `second` asks for the data folder the engine's default folder but this run's web engine "
        "keeps its data in \"C:\\data\"; every window of a run shares one web engine, so it cannot be "
        "opened");
}

TEST(WebView2NewWindow, RequestsByOriginAndScheme)
{
    using enum NewWindowDecision;
    struct Case {
        char const* uri;
        char const* page;
        bool user;
        NewWindowDecision expected;
    };
    Case const cases[] = {
        // A link the user clicked to another site: the default browser.
        { "https://example.org/x", "https://attendance.example/login", true, OpenInBrowser },
        { "http://example.org/x", "https://attendance.example/login", true, OpenInBrowser },
        // Same origin, or a script's window.open of a web page: a window of the program's own,
        // never the runtime's popup (which would have none of the program's guards).
        { "https://attendance.example/report", "https://attendance.example/login", true, HostInProgram },
        { "https://attendance.example/report", "https://attendance.example/login", false, HostInProgram },
        { "https://example.org/x", "https://attendance.example/login", false, HostInProgram },
        // The app origin, however asked for, only ever in a web view of ours.
        { "http://orbelwick.localhost/other.html", "https://attendance.example/login", true, HostInProgram },
        { "http://orbelwick.localhost/other.html", "http://orbelwick.localhost/index.html", false,
            HostInProgram },
        // Another port is another origin.
        { "https://attendance.example:8443/x", "https://attendance.example/login", true, OpenInBrowser },
        // A look-alike of the app origin is just another site.
        { "http://orbelwick.localhost.evil.example/", "https://attendance.example/login", true,
            OpenInBrowser },
        // Any other scheme is refused, whoever asked.
        { "mailto:someone@example.org", "https://attendance.example/login", true, Refuse },
        { "file:///C:/Windows/win.ini", "https://attendance.example/login", true, Refuse },
        { "javascript:alert(1)", "https://attendance.example/login", false, Refuse },
        { "orbelwick://localhost/index.html", "https://attendance.example/login", true, Refuse },
        { "not a url", "https://attendance.example/login", true, Refuse },
        // Loopback other than the opener's own app origin never opens in the program; a link
        // the user clicked still goes to the browser.
        { "http://orbelwick.localhost:8123/", "https://attendance.example/login", false, Refuse },
        { "http://127.0.0.1:8123/", "https://attendance.example/login", false, Refuse },
        { "http://[::1]/", "https://attendance.example/login", false, Refuse },
        { "http://127.0.0.1:8123/", "http://127.0.0.1:8123/a", true, Refuse },
        { "http://127.0.0.1:8123/", "https://attendance.example/login", true, OpenInBrowser },
    };
    for (auto const& c : cases)
        EXPECT_EQ(decide_new_window(c.uri, c.page, c.user, "http://orbelwick.localhost"), c.expected)
            << c.uri << " from " << c.page;

    // The app origin is exactly the opener's: a window on the https scheme hosts only https.
    EXPECT_EQ(decide_new_window("https://orbelwick.localhost/", "https://orbelwick.localhost/index.html",
                  true, "https://orbelwick.localhost"),
        HostInProgram);
    EXPECT_EQ(decide_new_window("https://orbelwick.localhost/other.html",
                  "http://orbelwick.localhost/index.html", false, "http://orbelwick.localhost"),
        Refuse);
}

TEST(WebView2NavigationGuard, LoopbackAndHistoryByDocumentAndKind)
{
    using enum NavigationVerdict;
    using webview2::NavigationKind;
    NavigationOrigins const origins { "http://orbelwick.localhost", "https://attendance.example" };
    struct Case {
        char const* uri;
        NavigatingDocument document;
        std::optional<NavigationKind> kind;
        NavigationVerdict expected;
    };
    Case const cases[] = {
        { "https://attendance.example/login", NavigatingDocument::TopLevel, NavigationKind::NewDocument,
            Allow },
        { "http://orbelwick.localhost/index.html", NavigatingDocument::TopLevel, NavigationKind::NewDocument,
            Allow },
        { "http://orbelwick.localhost:8123/", NavigatingDocument::TopLevel, NavigationKind::NewDocument,
            Refuse },
        { "https://orbelwick.localhost/", NavigatingDocument::TopLevel, NavigationKind::NewDocument, Refuse },
        { "http://127.0.0.1:8123/", NavigatingDocument::Frame, NavigationKind::NewDocument, Refuse },
        { "http://localhost/", NavigatingDocument::TopLevel, std::nullopt, Refuse },
        { "data:text/html;charset=utf-8;base64,PHA+", NavigatingDocument::TopLevel,
            NavigationKind::NewDocument, Allow },
        { "about:blank", NavigatingDocument::TopLevel, NavigationKind::NewDocument, Allow },
        // Back or forward never onto the start page; a reload of it, or a frame, is no history
        // navigation of the window.
        { "http://orbelwick.localhost/index.html", NavigatingDocument::TopLevel,
            NavigationKind::BackOrForward, Refuse },
        { "https://attendance.example/login", NavigatingDocument::TopLevel, NavigationKind::BackOrForward,
            Allow },
        { "http://orbelwick.localhost/index.html", NavigatingDocument::TopLevel, NavigationKind::Reload,
            Allow },
        { "http://orbelwick.localhost/index.html", NavigatingDocument::Frame, NavigationKind::BackOrForward,
            Allow },
        // A runtime that does not tell the kind: only loopback is judged.
        { "http://orbelwick.localhost/index.html", NavigatingDocument::TopLevel, std::nullopt, Allow },
    };
    for (auto const& c : cases)
        EXPECT_EQ(judge_starting_navigation(c.uri, c.document, c.kind, origins), c.expected) << c.uri;
}

// Page.getNavigationHistory's answer for `urls`, the current entry at `current`; entry ids
// count from 10 so that they are never taken for positions.
std::string navigation_history(std::vector<char const*> const& urls, int current)
{
    std::string entries;
    for (std::size_t i = 0; i < urls.size(); ++i)
        entries += (i ? "," : "") + std::string("{\"id\":") + std::to_string(10 + i) + ",\"url\":\"" + urls[i]
            + "\",\"title\":\"\"}";
    return "{\"currentIndex\":" + std::to_string(current) + ",\"entries\":[" + entries + "]}";
}

TEST(WebView2History, BackAndForwardPassOverStartPagesToTheNearestSitePage)
{
    char const* start = "http://orbelwick.localhost/index.html";
    char const* login = "https://attendance.example/login";
    char const* dashboard = "https://attendance.example/dashboard";
    struct Case {
        std::vector<char const*> urls;
        int current;
        std::optional<std::int64_t> back;
        std::optional<std::int64_t> forward;
    };
    Case const cases[] = {
        { { start, login, dashboard }, 2, 11, std::nullopt },
        // The first site page: Back would only reach the start page.
        { { start, login }, 1, std::nullopt, std::nullopt },
        { { start, login, dashboard }, 1, std::nullopt, 12 },
        // The start page shown again on the way: passed over both ways.
        { { start, login, dashboard, start, login }, 4, 12, std::nullopt },
        { { start, login, dashboard, start, login }, 2, 11, 14 },
        { { "https://orbelwick.localhost/index.html", login }, 1, std::nullopt, std::nullopt },
    };
    for (auto const& c : cases) {
        HistoryTargets const targets = history_targets_of(navigation_history(c.urls, c.current));
        EXPECT_EQ(targets.back_entry, c.back) << c.urls.size() << " at " << c.current;
        EXPECT_EQ(targets.forward_entry, c.forward) << c.urls.size() << " at " << c.current;
    }
}

TEST(WebView2History, AnswersThatAreNoHistoryLeadNowhere)
{
    for (char const* answer : {
             "",
             "not json",
             "[]",
             "{\"entries\":[]}",
             "{\"currentIndex\":1,\"entries\":[{\"id\":1,\"url\":\"https://attendance.example/a\"}]}",
             "{\"currentIndex\":-1,\"entries\":[{\"id\":1,\"url\":\"https://attendance.example/a\"}]}",
             // An entry without its address cannot be judged: no step over it.
             "{\"currentIndex\":1,\"entries\":[{\"id\":1},{\"id\":2,\"url\":\"https://attendance.example/"
             "b\"}]}",
             "{\"currentIndex\":\"1\",\"entries\":[]}",
         }) {
        HistoryTargets const targets = history_targets_of(answer);
        EXPECT_FALSE(targets.back_entry) << answer;
        EXPECT_FALSE(targets.forward_entry) << answer;
    }
}

TEST(WebView2ContextMenu, RuntimeItemsByNameAndKind)
{
    using Kind = webview2::ContextMenuItemKind;
    struct Case {
        wchar_t const* name;
        Kind kind;
        EngineMenuItem expected;
    };
    Case const cases[] = {
        { L"copy", Kind::Command, EngineMenuItem::Copy },
        { L"selectAll", Kind::Command, EngineMenuItem::SelectAll },
        { L"emoji", Kind::Command, EngineMenuItem::InsertEmoji },
        { L"copyLink", Kind::Command, EngineMenuItem::CopyLink },
        { L"copyImage", Kind::Command, EngineMenuItem::CopyImage },
        { L"openLinkInNewWindow", Kind::Command, EngineMenuItem::OpenLinkInNewWindow },
        { L"saveImageAs", Kind::Command, EngineMenuItem::DownloadImage },
        { L"back", Kind::Command, EngineMenuItem::Back },
        { L"inspectElement", Kind::Command, EngineMenuItem::Inspect },
        // Whatever its name, a separator is one.
        { L"separator", Kind::Separator, EngineMenuItem::Separator },
        { L"copy", Kind::Separator, EngineMenuItem::Separator },
        // Items this program does not know, the host's own and later runtimes' among them.
        { L"copyLinkToHighlight", Kind::Command, EngineMenuItem::Other },
        { L"share", Kind::Command, EngineMenuItem::Other },
        { L"custom", Kind::Command, EngineMenuItem::Other },
        { L"Copy", Kind::Command, EngineMenuItem::Other },
        { L"", Kind::Submenu, EngineMenuItem::Other },
    };
    for (auto const& c : cases)
        EXPECT_EQ(engine_menu_item_of(c.name, c.kind), c.expected) << to_utf8(c.name);
}

TEST(WebView2Accelerators, KeysOfTheTableOnEveryLayout)
{
    EXPECT_EQ(shortcut_key_of(VK_LEFT), ShortcutKey::Left);
    EXPECT_EQ(shortcut_key_of(VK_RIGHT), ShortcutKey::Right);
    EXPECT_EQ(shortcut_key_of(VK_F5), ShortcutKey::F5);
    EXPECT_EQ(shortcut_key_of('R'), ShortcutKey::R);
    EXPECT_EQ(shortcut_key_of('P'), ShortcutKey::P);
    EXPECT_EQ(shortcut_key_of('F'), ShortcutKey::F);
    EXPECT_EQ(shortcut_key_of(VK_OEM_PLUS), ShortcutKey::Plus);
    EXPECT_EQ(shortcut_key_of(VK_ADD), ShortcutKey::Plus);
    EXPECT_EQ(shortcut_key_of(VK_NUMPAD0), ShortcutKey::Zero);
    // Lower-case letters are not virtual keys, and other keys are the page's.
    EXPECT_EQ(shortcut_key_of('r'), std::nullopt);
    EXPECT_EQ(shortcut_key_of(VK_F3), std::nullopt);
    EXPECT_EQ(shortcut_key_of(VK_BROWSER_BACK), std::nullopt);
    // The window keeps history, reload, print and close from the runtime; zoom stays the
    // runtime's, which obeys the window's zoom setting.
    EXPECT_TRUE(window_takes(WindowAction::GoBack));
    EXPECT_TRUE(window_takes(WindowAction::Reload));
    EXPECT_TRUE(window_takes(WindowAction::Print));
    EXPECT_TRUE(window_takes(WindowAction::Close));
    EXPECT_FALSE(window_takes(WindowAction::ZoomIn));
    // Ctrl+F opens the runtime's own find bar.
    EXPECT_FALSE(window_takes(WindowAction::Find));
}

TEST(WebView2ScriptDialogs, OnlyOtherSitesNameTheirHost)
{
    std::string const app = "http://orbelwick.localhost";
    EXPECT_EQ(other_site_host(hosted_origin() + "/dashboard", app), std::nullopt);
    EXPECT_EQ(other_site_host(app + "/index.html", app), std::nullopt);
    EXPECT_EQ(other_site_host("https://example.org/page", app), "example.org");
    EXPECT_EQ(other_site_host("https://example.org:8443/page", app), "example.org");
    // Another scheme of the hosted host is another origin.
    std::string const hosted_host = hosted_origin().substr(hosted_origin().find("://") + 3);
    EXPECT_EQ(other_site_host("http://" + hosted_host + "/", app), hosted_host);
    // Pages without a web origin: the program's own, shown from text.
    EXPECT_EQ(other_site_host("about:blank", app), std::nullopt);
    EXPECT_EQ(other_site_host("data:text/html;base64,PHA+", app), std::nullopt);
}

TEST(UserLanguage, NamesOfAMultiString)
{
    using namespace std::string_view_literals;
    EXPECT_EQ(language_names_of(L"ar-SA\0en-US\0\0"sv), (std::vector<std::string> { "ar-SA", "en-US" }));
    EXPECT_EQ(language_names_of(L"en-GB\0"sv), (std::vector<std::string> { "en-GB" }));
    // Without its final terminator, the last name still counts.
    EXPECT_EQ(language_names_of(L"fr-FR\0ar"sv), (std::vector<std::string> { "fr-FR", "ar" }));
    EXPECT_TRUE(language_names_of(L"\0\0"sv).empty());
    EXPECT_TRUE(language_names_of(L""sv).empty());
}

TEST(WebView2FailedLoads, WebErrorStatusesAsFailureKinds)
{
    using enum LoadFailureKind;
    using webview2::WebErrorStatus;
    struct Case {
        WebErrorStatus status;
        std::optional<int> http;
        LoadFailureKind expected;
    };
    Case const cases[] = {
        { WebErrorStatus::HostNameNotResolved, 0, HostNotFound },
        { WebErrorStatus::Disconnected, 0, NoNetwork },
        { WebErrorStatus::CannotConnect, 0, ConnectionRefused },
        { WebErrorStatus::ServerUnreachable, std::nullopt, ConnectionRefused },
        { WebErrorStatus::ConnectionAborted, 0, ConnectionLost },
        { WebErrorStatus::ConnectionReset, 0, ConnectionLost },
        { WebErrorStatus::Timeout, 0, TimedOut },
        { WebErrorStatus::CertificateExpired, 0, CertificateRejected },
        { WebErrorStatus::CertificateIsInvalid, std::nullopt, CertificateRejected },
        { WebErrorStatus::OperationCanceled, 0, NotANetworkFailure },
        { WebErrorStatus::ValidAuthenticationCredentialsRequired, 0, NotANetworkFailure },
        { WebErrorStatus::ValidProxyAuthenticationRequired, 0, NotANetworkFailure },
        { WebErrorStatus::ErrorHttpInvalidServerResponse, 0, OtherNetworkFailure },
        { WebErrorStatus::RedirectFailed, 0, OtherNetworkFailure },
        { WebErrorStatus::UnexpectedError, 0, OtherNetworkFailure },
        { static_cast<WebErrorStatus>(42), 0, OtherNetworkFailure },
        // Any HTTP answer is the site's own: a 503, or a page that stopped its own loading.
        { WebErrorStatus::Unknown, 503, ServerAnswered },
        { WebErrorStatus::ConnectionAborted, 200, ServerAnswered },
        // An unknown failure is one only where the runtime says no answer came.
        { WebErrorStatus::Unknown, 0, OtherNetworkFailure },
        { WebErrorStatus::Unknown, std::nullopt, NotANetworkFailure },
    };
    for (auto const& c : cases)
        EXPECT_EQ(load_failure_kind_of(c.status, c.http), c.expected) << static_cast<int>(c.status);
}

// Whether a failed top-level navigation counts as a failure to load, from what the runtime
// reports and whether a download of its address started within the wait.
TEST(WebView2FailedLoads, ANavigationThatBecomesADownloadIsNoFailure)
{
    using webview2::WebErrorStatus;
    struct Case {
        WebErrorStatus status;
        std::optional<int> http;
        bool download_within_the_wait;
        CancelledByUs cancelled;
        bool failure;
    };
    // clang-format off
    Case const cases[] = {
        // The documented order for a link to a file: aborted, no status, then the download.
        { WebErrorStatus::ConnectionAborted, 0,            true,  CancelledByUs::No,  false },
        { WebErrorStatus::ConnectionAborted, std::nullopt, true,  CancelledByUs::No,  false },
        // Aborted and no download came: the connection was lost.
        { WebErrorStatus::ConnectionAborted, 0,            false, CancelledByUs::No,  true },
        { WebErrorStatus::ConnectionAborted, std::nullopt, false, CancelledByUs::No,  true },
        // Aborted after an answer: the site's own page, download or not.
        { WebErrorStatus::ConnectionAborted, 200,          false, CancelledByUs::No,  false },
        // A reset or a refused connection is a failure at once, even beside a download.
        { WebErrorStatus::ConnectionReset,   0,            true,  CancelledByUs::No,  true },
        { WebErrorStatus::CannotConnect,     0,            false, CancelledByUs::No,  true },
        { WebErrorStatus::HostNameNotResolved, 0,          true,  CancelledByUs::No,  true },
        // Stopped, or cancelled by the program's own rules: never a failure.
        { WebErrorStatus::OperationCanceled, 0,            false, CancelledByUs::No,  false },
        { WebErrorStatus::OperationCanceled, 0,            false, CancelledByUs::Yes, false },
        { WebErrorStatus::ConnectionAborted, 0,            false, CancelledByUs::Yes, false },
    };
    // clang-format on
    for (auto const& c : cases) {
        LoadFailureKind const kind = load_failure_kind_of(c.status, c.http);
        NavigationEnding const ending = navigation_ending_of(c.status, c.http);
        FailedNavigationVerdict verdict
            = judge_failed_navigation(kind, ending, c.cancelled, DownloadOfTheAddress::NotYet);
        if (verdict == FailedNavigationVerdict::WaitForDownload)
            verdict = judge_failed_navigation(kind, ending, c.cancelled,
                c.download_within_the_wait ? DownloadOfTheAddress::Started
                                           : DownloadOfTheAddress::NotWithinTheWait);
        EXPECT_NE(verdict, FailedNavigationVerdict::WaitForDownload);
        EXPECT_EQ(verdict == FailedNavigationVerdict::LoadFailure, c.failure)
            << static_cast<int>(c.status) << " " << c.http.value_or(-1) << " " << c.download_within_the_wait
            << " " << static_cast<int>(c.cancelled);
    }
}

TEST(WebView2Downloads, NamesWindowsCanHold)
{
    struct Case {
        char const* name;
        char const* expected;
    };
    Case const cases[] = {
        { "report.pdf", "report.pdf" },
        { "a<b>c:d\"e|f?g*h.txt", "a_b_c_d_e_f_g_h.txt" },
        { "notes.", "notes" },
        { "CON", "_CON" },
        { "nul.txt", "_nul.txt" },
        { "Com1.log", "_Com1.log" },
        { "lpt9", "_lpt9" },
        { "COM10.txt", "COM10.txt" },
        { "console.txt", "console.txt" },
        { "...", "download" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(windows_download_name(c.name), c.expected) << c.name;
}

TEST(WebView2Downloads, ReservedFilesAreNewAndNumbered)
{
    wchar_t temp[MAX_PATH + 1] {};
    ASSERT_TRUE(GetTempPathW(MAX_PATH + 1, temp));
    std::wstring const folder
        = std::wstring(temp) + L"orbelwick-download-test-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    auto const first = reserve_download_file(folder, "report.pdf");
    auto const second = reserve_download_file(folder, "report.pdf");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, folder + L"\\report.pdf");
    EXPECT_EQ(*second, folder + L"\\report (1).pdf");
    EXPECT_FALSE(reserve_download_file(folder + L"\\missing", "report.pdf"));
    DeleteFileW(first->c_str());
    DeleteFileW(second->c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(WebView2Downloads, OnlyAnEmptyFileIsRemoved)
{
    wchar_t temp[MAX_PATH + 1] {};
    ASSERT_TRUE(GetTempPathW(MAX_PATH + 1, temp));
    std::wstring const folder
        = std::wstring(temp) + L"orbelwick-empty-file-test-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    auto const make = [&](wchar_t const* name, char const* content) {
        std::wstring const path = folder + L"\\" + name;
        HANDLE const file = CreateFileW(
            path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, content, static_cast<DWORD>(std::strlen(content)), &written, nullptr);
        CloseHandle(file);
        return path;
    };
    std::wstring const empty = make(L"empty.pdf", "");
    std::wstring const partial = make(L"partial.pdf", "%PDF");
    std::wstring const inner = folder + L"\\inner";
    ASSERT_TRUE(CreateDirectoryW(inner.c_str(), nullptr));

    EXPECT_TRUE(remove_empty_file(empty));
    EXPECT_EQ(GetFileAttributesW(empty.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(remove_empty_file(empty)) << "already gone";
    EXPECT_FALSE(remove_empty_file(partial));
    EXPECT_NE(GetFileAttributesW(partial.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(remove_empty_file(inner)) << "a folder is no file";
    EXPECT_NE(GetFileAttributesW(inner.c_str()), INVALID_FILE_ATTRIBUTES);

    DeleteFileW(partial.c_str());
    RemoveDirectoryW(inner.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(WebView2Downloads, InterruptionsInTheNoticesWords)
{
    using Reason = webview2::DownloadInterruptReason;
    struct Case {
        Reason reason;
        std::optional<DownloadFailure> expected;
    };
    // As GTK words WebKit's network, cancellation and destination errors; a pause or a partial
    // file the runtime restarts by itself is no end at all.
    Case const cases[] = {
        { Reason::NetworkFailed, DownloadFailure::Connection },
        { Reason::NetworkDisconnected, DownloadFailure::Connection },
        { Reason::ServerForbidden, DownloadFailure::Connection },
        { Reason::UserCanceled, DownloadFailure::Stopped },
        { Reason::UserShutdown, DownloadFailure::Stopped },
        { Reason::FileFailed, DownloadFailure::NotWritten },
        { Reason::FileAccessDenied, DownloadFailure::NotWritten },
        { Reason::FileNoSpace, DownloadFailure::NotWritten },
        { Reason::FileNameTooLong, DownloadFailure::BadName },
        { Reason::FileMalicious, DownloadFailure::NotSaved },
        { Reason::DownloadProcessCrashed, DownloadFailure::NotSaved },
        { Reason::None, DownloadFailure::NotSaved },
        { static_cast<Reason>(99), DownloadFailure::NotSaved },
        { Reason::UserPaused, std::nullopt },
        { Reason::FileTooShort, std::nullopt },
        { Reason::FileHashMismatch, std::nullopt },
    };
    for (Case const& c : cases)
        EXPECT_EQ(failure_of_interruption(c.reason), c.expected) << static_cast<int>(c.reason);
}

TEST(WebView2Permissions, DeviceKinds)
{
    using webview2::PermissionKind;
    EXPECT_EQ(devices_of(PermissionKind::Camera), std::vector<Device> { Device::Camera });
    EXPECT_EQ(devices_of(PermissionKind::Microphone), std::vector<Device> { Device::Microphone });
    EXPECT_EQ(devices_of(PermissionKind::Geolocation), std::vector<Device> { Device::Location });
    EXPECT_EQ(devices_of(PermissionKind::Notifications), std::vector<Device> { Device::Notifications });
    for (auto kind : { PermissionKind::Unknown, PermissionKind::OtherSensors, PermissionKind::ClipboardRead })
        EXPECT_TRUE(devices_of(kind).empty());
}

TEST(WebView2Loader, AClientLibraryThatCannotBeLoadedIsNamed)
{
    auto missing = load_webview2_entry(
        RuntimeLocation { L"C:\\no such runtime\\EBWebView\\x64\\EmbeddedBrowserWebView.dll",
            RuntimeKind::Installed, L"120.0.0.0" });
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("could not be loaded from C:\\no such runtime"), std::string::npos)
        << missing.error().message;
}

TEST(UiTimer, RunsOnceFromTheMessageLoopUnlessStoppedOrReplaced)
{
    int runs = 0;
    UiTimer timer;
    ASSERT_TRUE(timer.start(std::chrono::milliseconds(20), [&] { ++runs; }));
    EXPECT_EQ(runs, 0) << "never from inside start()";
    EXPECT_TRUE(run_messages_until([&] { return runs > 0; }, 5000));
    EXPECT_FALSE(run_messages_until([&] { return runs > 1; }, 200)) << "a one-shot timer";
    EXPECT_FALSE(timer.pending());

    // Replaced, then stopped: nothing runs.
    timer.start(std::chrono::milliseconds(20), [&] { runs += 10; });
    timer.start(std::chrono::milliseconds(20), [&] { runs += 100; });
    timer.stop();
    EXPECT_FALSE(run_messages_until([&] { return runs != 1; }, 200));

    // Work that starts its own timer again (a retry that reschedules itself).
    int again = 0;
    std::function<void()> work = [&] {
        if (++again < 3)
            timer.start(std::chrono::milliseconds(10), work);
    };
    timer.start(std::chrono::milliseconds(10), work);
    EXPECT_TRUE(run_messages_until([&] { return again == 3; }, 5000));
}

TEST(NetworkChangeWatch, ConnectedStatesAndOneAnswerPerBurst)
{
    EXPECT_EQ(network_state_of(NLM_CONNECTIVITY_DISCONNECTED), NetworkState::Unavailable);
    EXPECT_EQ(network_state_of(NLM_CONNECTIVITY_IPV4_NOTRAFFIC | NLM_CONNECTIVITY_IPV6_NOTRAFFIC),
        NetworkState::Unavailable);
    EXPECT_EQ(network_state_of(NLM_CONNECTIVITY_IPV4_INTERNET), NetworkState::Available);
    EXPECT_EQ(network_state_of(NLM_CONNECTIVITY_IPV6_LOCALNETWORK), NetworkState::Available);
    EXPECT_EQ(network_state_of(NLM_CONNECTIVITY_IPV4_NOTRAFFIC | NLM_CONNECTIVITY_IPV6_SUBNET),
        NetworkState::Available);

    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        int answers = 0;
        NetworkChangeWatch watch([&] { ++answers; });
        // Wine's network list manager takes the subscription, as Windows does.
        EXPECT_TRUE(watch.watching());
        EXPECT_NE(current_network_state(), NetworkState::Unavailable) << "this machine has a network";

        // A burst of reports as the network comes up: one answer once it has settled.
        watch.connectivity_changed(NLM_CONNECTIVITY_IPV4_SUBNET);
        watch.connectivity_changed(NLM_CONNECTIVITY_IPV4_INTERNET);
        watch.connectivity_changed(NLM_CONNECTIVITY_IPV4_INTERNET | NLM_CONNECTIVITY_IPV6_INTERNET);
        EXPECT_EQ(answers, 0) << "never from inside the report";
        EXPECT_TRUE(run_messages_until([&] { return answers > 0; }, 5000));
        EXPECT_FALSE(run_messages_until([&] { return answers > 1; }, 600));

        // Gone again before it settled: no answer.
        watch.connectivity_changed(NLM_CONNECTIVITY_IPV4_INTERNET);
        watch.connectivity_changed(NLM_CONNECTIVITY_DISCONNECTED);
        EXPECT_FALSE(run_messages_until([&] { return answers > 1; }, 600));
    }
    CoUninitialize();
}

}
}
