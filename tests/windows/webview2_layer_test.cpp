// The WebView2 layer's decisions that need no runtime: engine arguments, data folder, start
// address, new-window requests and where the runtime is entered. Runs under Wine.
#include "shell/win32/webview2_environment.h"
#include "shell/win32/webview2_host.h"
#include "shell/win32/webview2_loader.h"
#include "shell/win32/win32_app.h"

#include <gtest/gtest.h>

namespace orbelwick::win32 {
namespace {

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
    EXPECT_EQ(folder->filename(), "com.orbelwick.app");
    EXPECT_EQ(folder->parent_path().filename(), "Local");

    WindowRecord own;
    own.data_directory = std::filesystem::path(L"D:\\profiles\\x");
    EXPECT_EQ(webview2_data_folder(own, "com.orbelwick.app"), std::filesystem::path(L"D:\\profiles\\x"));
}

TEST(WebView2StartUrl, AppPathsUnderTheOriginOthersAsWritten)
{
    struct Case {
        char const* url;
        char const* expected;
    };
    Case const cases[] = {
        { "index.html", "http://orbelwick.localhost/index.html" },
        { "/docs/a b.html", "http://orbelwick.localhost/docs/a%20b.html" },
        { "\xd8\xb5.html", "http://orbelwick.localhost/%D8%B5.html" },
        { "https://attendance.example/login", "https://attendance.example/login" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(start_url_of(WebviewUrl::from_text(c.url), "http://orbelwick.localhost"), c.expected)
            << c.url;
}

TEST(WebView2NewWindow, RequestsByScheme)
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
        // Same origin, or a script's window.open: the runtime's own window.
        { "https://attendance.example/report", "https://attendance.example/login", true, LeaveToRuntime },
        { "https://example.org/x", "https://attendance.example/login", false, LeaveToRuntime },
        { "http://orbelwick.localhost/other.html", "https://attendance.example/login", true, LeaveToRuntime },
        // Another port is another origin.
        { "https://attendance.example:8443/x", "https://attendance.example/login", true, OpenInBrowser },
        // Any other scheme is refused, whoever asked.
        { "mailto:someone@example.org", "https://attendance.example/login", true, Refuse },
        { "file:///C:/Windows/win.ini", "https://attendance.example/login", true, Refuse },
        { "javascript:alert(1)", "https://attendance.example/login", false, Refuse },
        { "orbelwick://localhost/index.html", "https://attendance.example/login", true, Refuse },
        { "not a url", "https://attendance.example/login", true, Refuse },
    };
    for (auto const& c : cases)
        EXPECT_EQ(decide_new_window(c.uri, c.page, c.user), c.expected) << c.uri << " from " << c.page;
}

TEST(WebView2Loader, ClientLibraryOfTheRegisteredRuntime)
{
    InstalledRuntime const runtime { L"120.0.2210.91",
        L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application" };
    EXPECT_EQ(webview2_client_library(runtime)->wstring(),
        L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91\\EBWebView\\x64\\"
        L"EmbeddedBrowserWebView.dll");
    EXPECT_FALSE(webview2_client_library(InstalledRuntime { L"120.0.2210.91", std::nullopt }));
}

TEST(WebView2Loader, ARuntimeThatCannotBeEnteredIsReported)
{
    // No loader beside a folder that does not exist, and a runtime without a folder.
    auto const nowhere = std::filesystem::path(L"C:\\no such folder");
    auto without_folder = load_webview2_entry(nowhere, InstalledRuntime { L"1.2.3.4", std::nullopt });
    ASSERT_FALSE(without_folder);
    EXPECT_NE(without_folder.error().message.find("1.2.3.4"), std::string::npos);

    auto missing_library
        = load_webview2_entry(nowhere, InstalledRuntime { L"1.2.3.4", L"C:\\no such runtime" });
    ASSERT_FALSE(missing_library);
    EXPECT_NE(missing_library.error().message.find("could not be loaded"), std::string::npos);
}

}
}
