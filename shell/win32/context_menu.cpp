#include "shell/win32/context_menu.h"

#include "shell/desktop/context_menu_rule.h"
#include "shell/desktop/ui_text.h"
#include "shell/win32/ui_tasks.h"
#include "shell/win32/user_language.h"
#include "shell/win32/wide_text.h"

#include <utility>
#include <vector>

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using MenuRequestedHandler = Callback<ICoreWebView2ContextMenuRequestedEventHandler, ICoreWebView2*,
    ICoreWebView2ContextMenuRequestedEventArgs*>;
using ItemSelectedHandler
    = Callback<ICoreWebView2CustomItemSelectedEventHandler, ICoreWebView2ContextMenuItem*, IUnknown*>;

struct NamedItem {
    std::wstring_view name;
    EngineMenuItem item;
};

// The runtime's item names, each its English label in lower camel case; names of later
// runtimes (and "other", "custom", "extension") are unknown here and so left out.
constexpr NamedItem named_items[] = {
    { L"cut", EngineMenuItem::Cut },
    { L"copy", EngineMenuItem::Copy },
    { L"paste", EngineMenuItem::Paste },
    { L"pasteAsPlainText", EngineMenuItem::PasteAsPlainText },
    { L"pasteAndMatchStyle", EngineMenuItem::PasteAsPlainText },
    { L"delete", EngineMenuItem::Delete },
    { L"selectAll", EngineMenuItem::SelectAll },
    { L"undo", EngineMenuItem::Undo },
    { L"redo", EngineMenuItem::Redo },
    { L"emoji", EngineMenuItem::InsertEmoji },
    { L"spellCheck", EngineMenuItem::SpellingGuess },
    { L"copyLink", EngineMenuItem::CopyLink },
    { L"copyLinkLocation", EngineMenuItem::CopyLink },
    { L"copyImage", EngineMenuItem::CopyImage },
    { L"copyImageLocation", EngineMenuItem::CopyImageAddress },
    { L"copyImageLink", EngineMenuItem::CopyImageAddress },
    { L"openLinkInNewWindow", EngineMenuItem::OpenLinkInNewWindow },
    { L"saveLinkAs", EngineMenuItem::DownloadLink },
    { L"openImageInNewTab", EngineMenuItem::OpenImageInNewWindow },
    { L"saveImageAs", EngineMenuItem::DownloadImage },
    { L"saveMediaAs", EngineMenuItem::DownloadMedia },
    { L"back", EngineMenuItem::Back },
    { L"forward", EngineMenuItem::Forward },
    { L"stop", EngineMenuItem::Stop },
    { L"reload", EngineMenuItem::Reload },
    { L"inspectElement", EngineMenuItem::Inspect },
};

std::wstring name_of(ICoreWebView2ContextMenuItem* item)
{
    TaskMemString name;
    if (!item || FAILED(item->get_Name(name.put())))
        return {};
    return name.text();
}

}

EngineMenuItem engine_menu_item_of(std::wstring_view name, ContextMenuItemKind kind)
{
    if (kind == ContextMenuItemKind::Separator)
        return EngineMenuItem::Separator;
    for (NamedItem const& named : named_items) {
        if (named.name == name)
            return named.item;
    }
    return EngineMenuItem::Other;
}

// One menu on its way: the runtime's items as offered and the event's deferral.
struct ContextMenus::Request {
    ComPtr<ICoreWebView2ContextMenuRequestedEventArgs> args;
    ComPtr<ICoreWebView2ContextMenuItemCollection> items;
    std::vector<ComPtr<ICoreWebView2ContextMenuItem>> offered_items;
    std::vector<EngineMenuItem> offered;
    ComPtr<ICoreWebView2Deferral> deferral;
};

ContextMenus::ContextMenus()
    : m_self(std::make_shared<ContextMenus*>(this))
{
}

ContextMenus::~ContextMenus()
{
    detach();
    m_self.reset();
}

bool ContextMenus::attach(ComPtr<ICoreWebView2> webview, ComPtr<ICoreWebView2Environment> environment,
    Perform perform, PermissionRequests* permissions)
{
    detach();
    m_permissions = permissions;
    ComPtr<ICoreWebView2Settings> settings;
    if (!webview || FAILED(webview->get_Settings(settings.put())) || !settings)
        return false;
    auto webview11 = webview.query<ICoreWebView2_11>(iid_webview11);
    std::weak_ptr<ContextMenus*> self = m_self;
    auto handler = MenuRequestedHandler::make(iid_context_menu_requested_handler,
        [self](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs* args) {
            auto alive = self.lock();
            // Without the program, no menu at all.
            if (!alive)
                return args ? args->put_Handled(TRUE) : S_OK;
            return (*alive)->on_menu(args);
        });
    EventToken token {};
    // Without the event the menus stay as the settings left them: off (on only with the
    // developer tools).
    if (!webview11 || FAILED(webview11->add_ContextMenuRequested(handler.get(), &token)))
        return false;
    m_token = token;
    m_webview = std::move(webview);
    m_webview11 = std::move(webview11);
    m_environment9 = environment.query<ICoreWebView2Environment9>(iid_environment9);
    m_perform = std::move(perform);
    // The runtime asks only while its menus are on.
    settings->put_AreDefaultContextMenusEnabled(TRUE);
    return true;
}

void ContextMenus::detach()
{
    if (m_webview11 && m_token)
        m_webview11->remove_ContextMenuRequested(*m_token);
    m_token.reset();
    m_webview11.reset();
    m_webview.reset();
    m_environment9.reset();
    m_perform = nullptr;
}

HRESULT ContextMenus::on_menu(ICoreWebView2ContextMenuRequestedEventArgs* args)
{
    if (!args)
        return E_INVALIDARG;
    auto request = std::make_shared<Request>();
    request->args = ComPtr<ICoreWebView2ContextMenuRequestedEventArgs>::retain(args);
    if (FAILED(args->get_MenuItems(request->items.put())) || !request->items)
        return args->put_Handled(TRUE);
    UINT32 count = 0;
    request->items->get_Count(&count);
    for (UINT32 i = 0; i < count; ++i) {
        ComPtr<ICoreWebView2ContextMenuItem> item;
        if (FAILED(request->items->GetValueAtIndex(i, item.put())) || !item)
            continue;
        ContextMenuItemKind kind {};
        item->get_Kind(&kind);
        request->offered.push_back(engine_menu_item_of(name_of(item.get()), kind));
        request->offered_items.push_back(std::move(item));
    }

    // The menu waits for the history, read without blocking the runtime.
    if (FAILED(args->GetDeferral(request->deferral.put())) || !request->deferral) {
        compose(request, {});
        return S_OK;
    }
    std::weak_ptr<ContextMenus*> self = m_self;
    bool const asked = read_history(m_webview, [self, request](HistoryTargets const& targets) {
        if (auto alive = self.lock())
            (*alive)->compose(request, targets);
        else
            request->args->put_Handled(TRUE);
        request->deferral->Complete();
    });
    if (!asked) {
        compose(request, {});
        request->deferral->Complete();
    }
    return S_OK;
}

void ContextMenus::compose(std::shared_ptr<Request> const& request, HistoryTargets targets)
{
    HistoryChoices const history {
        .can_go_back = targets.back_entry.has_value(),
        .can_go_forward = targets.forward_entry.has_value(),
    };
    PermissionChoices const permissions { .answers_kept = m_permissions && m_permissions->has_answers() };
    std::vector<MenuEntry> const entries = compose_context_menu(request->offered, history, permissions);
    if (entries.empty()) {
        request->args->put_Handled(TRUE);
        return;
    }
    std::vector<ComPtr<ICoreWebView2ContextMenuItem>> menu;
    for (MenuEntry const& entry : entries) {
        switch (entry.source) {
        case MenuEntry::Source::Engine:
            menu.push_back(request->offered_items[entry.engine_index]);
            break;
        case MenuEntry::Source::Separator: {
            ComPtr<ICoreWebView2ContextMenuItem> separator;
            if (m_environment9
                && SUCCEEDED(m_environment9->CreateContextMenuItem(
                    L"", nullptr, ContextMenuItemKind::Separator, separator.put()))
                && separator)
                menu.push_back(std::move(separator));
            break;
        }
        case MenuEntry::Source::Own:
            if (auto item = own_item(entry.own, targets))
                menu.push_back(std::move(item));
            break;
        }
    }
    UINT32 count = 0;
    request->items->get_Count(&count);
    while (count > 0)
        request->items->RemoveValueAtIndex(--count);
    for (auto const& item : menu) {
        if (SUCCEEDED(request->items->InsertValueAtIndex(count, item.get())))
            ++count;
    }
}

ComPtr<ICoreWebView2ContextMenuItem> ContextMenus::own_item(OwnMenuItem own, HistoryTargets const& targets)
{
    if (!m_environment9)
        return {};
    // "&" before the letter that chooses the item, as the runtime's own labels have it.
    std::wstring const label = to_wide(windows_mnemonic(menu_label(own, ui_texts(user_ui_language()))));
    ComPtr<ICoreWebView2ContextMenuItem> item;
    if (FAILED(m_environment9->CreateContextMenuItem(
            label.c_str(), nullptr, ContextMenuItemKind::Command, item.put()))
        || !item)
        return {};
    std::weak_ptr<ContextMenus*> self = m_self;
    std::function<void()> choose;
    switch (own) {
    case OwnMenuItem::Back:
    case OwnMenuItem::Forward: {
        std::optional<std::int64_t> const entry
            = own == OwnMenuItem::Back ? targets.back_entry : targets.forward_entry;
        if (!entry)
            return {};
        choose = [self, entry = *entry] {
            if (auto alive = self.lock())
                go_to_history_entry((*alive)->m_webview, entry);
        };
        break;
    }
    case OwnMenuItem::Reload:
    case OwnMenuItem::Print: {
        WindowAction const action = own == OwnMenuItem::Reload ? WindowAction::Reload : WindowAction::Print;
        choose = [self, action] {
            if (auto alive = self.lock(); alive && (*alive)->m_perform)
                (*alive)->m_perform(action);
        };
        break;
    }
    case OwnMenuItem::ResetPermissions:
        choose = [self] {
            if (auto alive = self.lock(); alive && (*alive)->m_permissions)
                (*alive)->m_permissions->reset();
        };
        break;
    }
    auto selected = ItemSelectedHandler::make(
        iid_custom_item_selected_handler, [choose](ICoreWebView2ContextMenuItem*, IUnknown*) {
            // Carried out from the message loop, once the menu is gone.
            post_task(choose);
            return S_OK;
        });
    EventToken token {};
    if (FAILED(item->add_CustomItemSelected(selected.get(), &token)))
        return {};
    return item;
}

}
