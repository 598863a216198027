#include "shell/gtk/context_menu.h"

#include "shell/desktop/context_menu_rule.h"
#include "shell/desktop/ui_text.h"
#include "shell/gtk/browser_window.h"
#include "shell/gtk/device_permissions.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/history_guard.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/window_shortcuts.h"

#include <optional>
#include <string>
#include <vector>

namespace orbelwick {

namespace {

struct OwnItem {
    char const* action_name;
    // Nothing for Reset permissions, which is the web context's, not the window's.
    std::optional<WindowAction> action;
};

OwnItem own_item(OwnMenuItem item)
{
    switch (item) {
    case OwnMenuItem::Back:
        return { "orbelwick-back", WindowAction::GoBack };
    case OwnMenuItem::Forward:
        return { "orbelwick-forward", WindowAction::GoForward };
    case OwnMenuItem::Reload:
        return { "orbelwick-reload", WindowAction::Reload };
    case OwnMenuItem::Print:
        return { "orbelwick-print", WindowAction::Print };
    case OwnMenuItem::ResetPermissions:
        return { "orbelwick-reset-permissions", std::nullopt };
    }
    return { "orbelwick-reload", WindowAction::Reload };
}

// What the diagnostic log calls an entry of the menu.
std::string_view log_name(EngineMenuItem item)
{
    switch (item) {
    case EngineMenuItem::Cut:
        return "cut";
    case EngineMenuItem::Copy:
        return "copy";
    case EngineMenuItem::Paste:
        return "paste";
    case EngineMenuItem::PasteAsPlainText:
        return "paste-as-plain-text";
    case EngineMenuItem::Delete:
        return "delete";
    case EngineMenuItem::SelectAll:
        return "select-all";
    case EngineMenuItem::Undo:
        return "undo";
    case EngineMenuItem::Redo:
        return "redo";
    case EngineMenuItem::InsertEmoji:
        return "insert-emoji";
    case EngineMenuItem::InputMethods:
        return "input-methods";
    case EngineMenuItem::UnicodeControl:
        return "unicode";
    case EngineMenuItem::SpellingGuess:
        return "spelling-guess";
    case EngineMenuItem::NoGuessesFound:
        return "no-guesses-found";
    case EngineMenuItem::IgnoreSpelling:
        return "ignore-spelling";
    case EngineMenuItem::LearnSpelling:
        return "learn-spelling";
    case EngineMenuItem::IgnoreGrammar:
        return "ignore-grammar";
    case EngineMenuItem::CopyLink:
        return "copy-link";
    case EngineMenuItem::CopyImage:
        return "copy-image";
    case EngineMenuItem::CopyImageAddress:
        return "copy-image-address";
    case EngineMenuItem::CopyMediaAddress:
        return "copy-media-address";
    case EngineMenuItem::OpenLink:
        return "open-link";
    case EngineMenuItem::OpenLinkInNewWindow:
        return "open-link-in-new-window";
    case EngineMenuItem::DownloadLink:
        return "download-link";
    case EngineMenuItem::OpenImageInNewWindow:
        return "open-image-in-new-window";
    case EngineMenuItem::DownloadImage:
        return "download-image";
    case EngineMenuItem::OpenFrameInNewWindow:
        return "open-frame-in-new-window";
    case EngineMenuItem::OpenMediaInNewWindow:
        return "open-media-in-new-window";
    case EngineMenuItem::DownloadMedia:
        return "download-media";
    case EngineMenuItem::MediaControls:
        return "media-controls";
    case EngineMenuItem::Back:
        return "engine-back";
    case EngineMenuItem::Forward:
        return "engine-forward";
    case EngineMenuItem::Stop:
        return "stop";
    case EngineMenuItem::Reload:
        return "engine-reload";
    case EngineMenuItem::Inspect:
        return "inspect";
    case EngineMenuItem::Separator:
        return "separator";
    case EngineMenuItem::Other:
        return "other";
    }
    return "other";
}

std::string_view log_name(OwnMenuItem item)
{
    switch (item) {
    case OwnMenuItem::Back:
        return "back";
    case OwnMenuItem::Forward:
        return "forward";
    case OwnMenuItem::Reload:
        return "reload";
    case OwnMenuItem::Print:
        return "print";
    case OwnMenuItem::ResetPermissions:
        return "reset-permissions";
    }
    return "reload";
}

std::string listing(std::vector<std::string_view> const& names)
{
    std::string text;
    for (std::string_view name : names)
        text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

// The engine's item labelled in the user's language (WebKit labels its items in the locale's),
// doing what it did: its stock action, or its submenu.
WebKitContextMenuItem* in_users_words(WebKitContextMenuItem* item, EngineMenuItem kind, UiTexts const& texts)
{
    std::optional<std::string_view> const label = engine_item_label(kind, texts);
    if (!label)
        return item;
    std::string const text(*label);
    if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(item)) {
        // The new item takes the submenu over from the engine's, which is dropped.
        auto const held = GObjectPtr<WebKitContextMenu>::retain(submenu);
        webkit_context_menu_item_set_submenu(item, nullptr);
        return webkit_context_menu_item_new_with_submenu(text.c_str(), held.get());
    }
    return webkit_context_menu_item_new_from_stock_action_with_label(
        webkit_context_menu_item_get_stock_action(item), text.c_str());
}

gboolean on_context_menu(
    WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer self)
{
    try {
        auto* window = static_cast<BrowserWindow*>(self);
        WebKitWebView* view = window->web_view();
        if (!view)
            return TRUE;

        // The engine's items, held while the menu is rebuilt.
        std::vector<GObjectPtr<WebKitContextMenuItem>> items;
        std::vector<EngineMenuItem> offered;
        std::vector<std::string_view> offered_names;
        for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
            auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
            items.push_back(GObjectPtr<WebKitContextMenuItem>::retain(item));
            EngineMenuItem kind = webkit_context_menu_item_is_separator(item)
                ? EngineMenuItem::Separator
                : engine_menu_item_of(webkit_context_menu_item_get_stock_action(item));
            // The control characters' submenu is GTK's, in the C library's locale, which may
            // lack the user's language: in Arabic it is left out rather than shown in English.
            if (kind == EngineMenuItem::UnicodeControl && system_ui_language() != UiLanguage::English)
                kind = EngineMenuItem::Other;
            offered.push_back(kind);
            offered_names.push_back(log_name(kind));
        }

        std::vector<MenuEntry> const entries = compose_context_menu(offered, history_choices(view),
            { .answers_kept = has_device_answers(webkit_web_view_get_context(view)) });
        UiTexts const& texts = ui_texts(system_ui_language());
        std::vector<std::string_view> shown_names;
        webkit_context_menu_remove_all(menu);
        for (MenuEntry const& entry : entries) {
            switch (entry.source) {
            case MenuEntry::Source::Engine:
                webkit_context_menu_append(menu,
                    in_users_words(items[entry.engine_index].get(), offered[entry.engine_index], texts));
                shown_names.push_back(log_name(offered[entry.engine_index]));
                break;
            case MenuEntry::Source::Separator:
                webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
                shown_names.push_back("separator");
                break;
            case MenuEntry::Source::Own: {
                OwnItem const own = own_item(entry.own);
                auto action = GObjectPtr<GSimpleAction>::adopt(g_simple_action_new(own.action_name, nullptr));
                // The window outlives its menu: the menu is gone before the window is.
                g_object_set_data(G_OBJECT(action.get()), "orbelwick-window-action",
                    GINT_TO_POINTER(own.action ? static_cast<int>(*own.action) + 1 : 0));
                g_signal_connect(action.get(), "activate",
                    G_CALLBACK(+[](GSimpleAction* action, GVariant*, gpointer data) {
                        try {
                            auto& window = *static_cast<BrowserWindow*>(data);
                            int const which = GPOINTER_TO_INT(
                                g_object_get_data(G_OBJECT(action), "orbelwick-window-action"));
                            if (which == 0) {
                                if (WebKitWebView* view = window.web_view())
                                    reset_device_answers(webkit_web_view_get_context(view));
                                return;
                            }
                            perform_window_action(window, static_cast<WindowAction>(which - 1));
                        } catch (...) {
                        }
                    }),
                    window);
                webkit_context_menu_append(menu,
                    webkit_context_menu_item_new_from_gaction(
                        G_ACTION(action.get()), std::string(menu_label(entry.own, texts)).c_str(), nullptr));
                shown_names.push_back(log_name(entry.own));
                break;
            }
            }
        }
        g_log("orbelwick", G_LOG_LEVEL_DEBUG, "context menu offered: %s; shown: %s",
            listing(offered_names).c_str(), listing(shown_names).c_str());
        // An empty menu is not shown at all.
        return entries.empty();
    } catch (...) {
        return TRUE;
    }
}

}

EngineMenuItem engine_menu_item_of(WebKitContextMenuAction action)
{
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
        return EngineMenuItem::Cut;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
        return EngineMenuItem::Copy;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
        return EngineMenuItem::Paste;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
        return EngineMenuItem::PasteAsPlainText;
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
        return EngineMenuItem::Delete;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        return EngineMenuItem::SelectAll;
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
        return EngineMenuItem::InsertEmoji;
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
        return EngineMenuItem::InputMethods;
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
        return EngineMenuItem::UnicodeControl;
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
        return EngineMenuItem::SpellingGuess;
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
        return EngineMenuItem::NoGuessesFound;
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
        return EngineMenuItem::IgnoreSpelling;
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
        return EngineMenuItem::LearnSpelling;
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
        return EngineMenuItem::IgnoreGrammar;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
        return EngineMenuItem::CopyLink;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
        return EngineMenuItem::CopyImage;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
        return EngineMenuItem::CopyImageAddress;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
        return EngineMenuItem::CopyMediaAddress;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
        return EngineMenuItem::OpenLink;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
        return EngineMenuItem::OpenLinkInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
        return EngineMenuItem::DownloadLink;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
        return EngineMenuItem::OpenImageInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
        return EngineMenuItem::DownloadImage;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
        return EngineMenuItem::OpenFrameInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
        return EngineMenuItem::OpenMediaInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
        return EngineMenuItem::DownloadMedia;
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS:
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP:
    case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE:
        return EngineMenuItem::MediaControls;
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
        return EngineMenuItem::Back;
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
        return EngineMenuItem::Forward;
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
        return EngineMenuItem::Stop;
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
        return EngineMenuItem::Reload;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
        return EngineMenuItem::Inspect;
    case WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION:
    case WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU:
    case WEBKIT_CONTEXT_MENU_ACTION_BOLD:
    case WEBKIT_CONTEXT_MENU_ACTION_ITALIC:
    case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_OUTLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_CUSTOM:
        return EngineMenuItem::Other;
    }
    // Actions of later WebKit versions.
    return EngineMenuItem::Other;
}

void connect_context_menu(BrowserWindow& window)
{
    g_signal_connect(window.web_view(), "context-menu", G_CALLBACK(on_context_menu), &window);
}

}
