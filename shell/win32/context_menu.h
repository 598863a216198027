// The program's context menu on WebView2 (see shell/desktop/context_menu_rule.h), made from the
// runtime's on ContextMenuRequested (ICoreWebView2_11): the runtime's items are told apart by
// their names (the English label in lower camel case, "saveImageAs"), those the rule keeps
// stay, and the program's own Back, Forward, Reload, Print and Reset permissions are items of its own
// (ICoreWebView2Environment9::CreateContextMenuItem). Where Back and Forward lead is read
// from the web view's history (history_guard.h), so they are only offered when a site page
// lies that way and go straight to it.
//
// A runtime without ContextMenuRequested keeps its default menus off altogether (on only
// where the developer tools are).
#pragma once

#include "shell/desktop/context_menu_rule.h"
#include "shell/desktop/window_shortcuts.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"
#include "shell/win32/history_guard.h"
#include "shell/win32/device_permissions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orbelwick::win32 {

// The engine item a runtime item of `kind` named `name` stands for.
EngineMenuItem engine_menu_item_of(std::wstring_view name, webview2::ContextMenuItemKind kind);

class ContextMenus {
public:
    // Carries out the program's Reload and Print.
    using Perform = std::function<void(WindowAction)>;

    ContextMenus();
    ~ContextMenus();
    ContextMenus(ContextMenus const&) = delete;
    ContextMenus& operator=(ContextMenus const&) = delete;

    // Shows the program's menus in `webview` from now on, with items of its own made by
    // `environment` and worded in the user's language. Returns false when the runtime has no
    // ContextMenuRequested; its menus then stay as the settings have them.
    bool attach(ComPtr<webview2::ICoreWebView2> webview,
        ComPtr<webview2::ICoreWebView2Environment> environment, Perform perform,
        PermissionRequests* permissions = nullptr);
    void detach();

private:
    struct Request;

    HRESULT on_menu(webview2::ICoreWebView2ContextMenuRequestedEventArgs* args);
    void compose(std::shared_ptr<Request> const& request, HistoryTargets targets);
    ComPtr<webview2::ICoreWebView2ContextMenuItem> own_item(OwnMenuItem item, HistoryTargets const& targets);

    ComPtr<webview2::ICoreWebView2> m_webview;
    ComPtr<webview2::ICoreWebView2_11> m_webview11;
    ComPtr<webview2::ICoreWebView2Environment9> m_environment9;
    std::optional<webview2::EventToken> m_token;
    Perform m_perform;
    // The answers to sites' permission questions, for Reset permissions (none: not offered).
    PermissionRequests* m_permissions { nullptr };
    std::shared_ptr<ContextMenus*> m_self;
};

}
