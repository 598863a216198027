// Which site a window shows, when it is not the program's own. While a window shows a
// top-level page of another site than the hosted application (and the program's own pages),
// a thin bar names that site, the window's title carries its host, and a button leads away:
// back to the hosted application in a window of the program's own, closed in a window that
// a page opened. Nothing here changes where pages may go: sign-in through another site keeps
// working, the bar only says where the user is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbelwick {

struct UiTexts;

enum class WindowKind {
    // A window the program opens itself (the configured windows).
    Program,
    // A window a page opened (window.open).
    OpenedByPage,
};

enum class SiteBarButton {
    ReturnToHostedSite,
    CloseWindow,
};

struct SiteBar {
    // The site as the bar and the title name it: its host, with ":port" when that is not the
    // scheme's default, and with "http://" in front of a page that is not sent securely.
    std::string host;
    SiteBarButton button;
    // False for a page reached over http://, which the bar says is not secure.
    bool secure { true };

    bool operator==(SiteBar const&) const = default;
};

// What a window shows about its committed top-level document `document_url` (never the
// view's active address, which names a navigation's target before its document arrives).
// Nothing for the hosted application's pages (`hosted_origin`, "https://attendance..."),
// for the backend's own origin (`app_origin`), and for documents without a web origin
// (about:, data:, the backend's own scheme); a bar for any other http or https page.
std::optional<SiteBar> site_bar_for(std::string_view document_url, WindowKind kind,
    std::string_view hosted_origin, std::string_view app_origin);

// The words before the host: "Another site", with "not secure" beside them for a page that
// is not sent securely, in the language of `texts`.
std::string site_bar_notice(SiteBar const& bar, UiTexts const& texts);

// The window's title while `bar` is on show: "Orbelwick — example.org".
std::string site_bar_title(std::string_view program_name, SiteBar const& bar);

// What one window's bar follows from document to document: the bar for each committed
// document, and where the return button goes (the hosted page the window showed last, or
// the hosted application's entry page when it has shown none).
class SiteWatch {
public:
    SiteWatch(WindowKind kind, std::string hosted_origin, std::string app_origin, std::string entry_url);

    // A top-level document committed at `document_url`: the bar to show from now on.
    std::optional<SiteBar> committed(std::string_view document_url);

    std::optional<SiteBar> const& bar() const { return m_bar; }
    std::string const& return_url() const { return m_return_url; }

private:
    WindowKind m_kind;
    std::string m_hosted_origin;
    std::string m_app_origin;
    std::string m_return_url;
    std::optional<SiteBar> m_bar;
};

// The hosted application's entry page, where the start page sends a window: "https://<host>/login".
std::string hosted_entry_url(std::string_view hosted_host);

}
