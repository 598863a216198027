#include "shell/win32/navigation_policy.h"

#include "shell/desktop/history_rule.h"
#include "shell/desktop/outside_schemes.h"
#include "shell/win32/name_lookup.h"
#include "shell/win32/webview2_com.h"
#include "shell/win32/wide_text.h"

namespace orbelwick::win32 {

namespace {

using namespace webview2;

// The navigation's kind, from the runtime versions that report it.
std::optional<NavigationKind> kind_of(ICoreWebView2NavigationStartingEventArgs* args)
{
    auto const args3 = ComPtr<ICoreWebView2NavigationStartingEventArgs>::retain(args)
                           .query<ICoreWebView2NavigationStartingEventArgs3>(iid_navigation_starting_args3);
    NavigationKind kind {};
    if (!args3 || FAILED(args3->get_NavigationKind(&kind)))
        return std::nullopt;
    return kind;
}

}

NavigationVerdict judge_starting_navigation(std::string_view uri, NavigatingDocument document,
    std::optional<NavigationKind> kind, NavigationOrigins const& origins)
{
    if (judge_navigation(uri, origins.app_origin, origins.hosted_origin) == NavigationVerdict::Refuse)
        return NavigationVerdict::Refuse;
    // The program's own pages are http here. mailto: and tel: are left to the runtime, which
    // asks before it hands them to their program.
    if (scheme_handling(uri, {}) == SchemeHandling::Refuse)
        return NavigationVerdict::Refuse;
    switch (document) {
    case NavigatingDocument::Frame:
        return NavigationVerdict::Allow;
    case NavigatingDocument::TopLevel:
        break;
    }
    if (kind != NavigationKind::BackOrForward)
        return NavigationVerdict::Allow;
    switch (judge_history_navigation(history_entry_kind(uri))) {
    case HistoryVerdict::Proceed:
        return NavigationVerdict::Allow;
    case HistoryVerdict::Refuse:
        return NavigationVerdict::Refuse;
    }
    return NavigationVerdict::Refuse;
}

bool guard_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args, NavigatingDocument document,
    NavigationOrigins const& origins)
{
    if (!args)
        return false;
    TaskMemString uri;
    // A navigation whose target cannot be read cannot be judged: it does not start.
    if (FAILED(args->get_Uri(uri.put())) || !uri) {
        args->put_Cancel(TRUE);
        return true;
    }
    std::optional<NavigationKind> const kind
        = document == NavigatingDocument::TopLevel ? kind_of(args) : std::nullopt;
    std::string const target = to_utf8(uri.text());
    NavigationVerdict verdict = judge_starting_navigation(target, document, kind, origins);
    // Where a name other than the hosted host leads: the runtime offers no hook between its
    // lookup and its request, so the program looks the name up itself, now.
    if (verdict == NavigationVerdict::Allow) {
        if (auto const name = name_to_resolve(target, origins.app_origin, origins.hosted_origin))
            verdict = judge_resolved_addresses(addresses_of(*name));
    }
    if (verdict == NavigationVerdict::Allow)
        return false;
    args->put_Cancel(TRUE);
    return true;
}

}
