// The keys of the window-description format: one row per window setting, in the format's
// order, with the camelCase key and its kebab-case aliases. The description reader and
// writer both work from this table.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace orbelwick {

// One value per window setting, in key order.
enum class WindowKey {
    Label,
    Create,
    Url,
    UserAgent,
    DragDropEnabled,
    Center,
    X,
    Y,
    Width,
    Height,
    MinWidth,
    MinHeight,
    MaxWidth,
    MaxHeight,
    PreventOverflow,
    Resizable,
    Maximizable,
    Minimizable,
    Closable,
    Title,
    Fullscreen,
    Focus,
    Focusable,
    Transparent,
    Maximized,
    Visible,
    Decorations,
    AlwaysOnBottom,
    AlwaysOnTop,
    VisibleOnAllWorkspaces,
    ContentProtected,
    SkipTaskbar,
    WindowClassname,
    Theme,
    TitleBarStyle,
    TrafficLightPosition,
    HiddenTitle,
    AcceptFirstMouse,
    TabbingIdentifier,
    AdditionalBrowserArgs,
    Shadow,
    WindowEffects,
    Incognito,
    Parent,
    ProxyUrl,
    ZoomHotkeysEnabled,
    BrowserExtensionsEnabled,
    UseHttpsScheme,
    Devtools,
    BackgroundColor,
    BackgroundThrottling,
    JavascriptDisabled,
    AllowLinkPreview,
    DisableInputAccessoryView,
    DataDirectory,
    DataStoreIdentifier,
    ScrollBarStyle,
    ActivityName,
    CreatedByActivityName,
    RequestedBySceneIdentifier,
    GeneralAutofillEnabled,
};

struct WindowKeyRow {
    WindowKey setting;
    std::string_view key;
    // Unused slots are empty.
    std::array<std::string_view, 2> aliases;
};

inline constexpr std::size_t window_setting_count = 61;

// clang-format off
inline constexpr std::array<WindowKeyRow, window_setting_count> window_key_table { {
    { WindowKey::Label,                      "label",                      {} },
    { WindowKey::Create,                     "create",                     {} },
    { WindowKey::Url,                        "url",                        {} },
    { WindowKey::UserAgent,                  "userAgent",                  { "user-agent" } },
    { WindowKey::DragDropEnabled,            "dragDropEnabled",            { "drag-drop-enabled" } },
    { WindowKey::Center,                     "center",                     {} },
    { WindowKey::X,                          "x",                          {} },
    { WindowKey::Y,                          "y",                          {} },
    { WindowKey::Width,                      "width",                      {} },
    { WindowKey::Height,                     "height",                     {} },
    { WindowKey::MinWidth,                   "minWidth",                   { "min-width" } },
    { WindowKey::MinHeight,                  "minHeight",                  { "min-height" } },
    { WindowKey::MaxWidth,                   "maxWidth",                   { "max-width" } },
    { WindowKey::MaxHeight,                  "maxHeight",                  { "max-height" } },
    { WindowKey::PreventOverflow,            "preventOverflow",            { "prevent-overflow" } },
    { WindowKey::Resizable,                  "resizable",                  {} },
    { WindowKey::Maximizable,                "maximizable",                {} },
    { WindowKey::Minimizable,                "minimizable",                {} },
    { WindowKey::Closable,                   "closable",                   {} },
    { WindowKey::Title,                      "title",                      {} },
    { WindowKey::Fullscreen,                 "fullscreen",                 {} },
    { WindowKey::Focus,                      "focus",                      {} },
    { WindowKey::Focusable,                  "focusable",                  {} },
    { WindowKey::Transparent,                "transparent",                {} },
    { WindowKey::Maximized,                  "maximized",                  {} },
    { WindowKey::Visible,                    "visible",                    {} },
    { WindowKey::Decorations,                "decorations",                {} },
    { WindowKey::AlwaysOnBottom,             "alwaysOnBottom",             { "always-on-bottom" } },
    { WindowKey::AlwaysOnTop,                "alwaysOnTop",                { "always-on-top" } },
    { WindowKey::VisibleOnAllWorkspaces,     "visibleOnAllWorkspaces",     { "visible-on-all-workspaces" } },
    { WindowKey::ContentProtected,           "contentProtected",           { "content-protected" } },
    { WindowKey::SkipTaskbar,                "skipTaskbar",                { "skip-taskbar" } },
    { WindowKey::WindowClassname,            "windowClassname",            {} },
    { WindowKey::Theme,                      "theme",                      {} },
    { WindowKey::TitleBarStyle,              "titleBarStyle",              { "title-bar-style" } },
    { WindowKey::TrafficLightPosition,       "trafficLightPosition",       { "traffic-light-position" } },
    { WindowKey::HiddenTitle,                "hiddenTitle",                { "hidden-title" } },
    { WindowKey::AcceptFirstMouse,           "acceptFirstMouse",           { "accept-first-mouse" } },
    { WindowKey::TabbingIdentifier,          "tabbingIdentifier",          { "tabbing-identifier" } },
    { WindowKey::AdditionalBrowserArgs,      "additionalBrowserArgs",      { "additional-browser-args" } },
    { WindowKey::Shadow,                     "shadow",                     {} },
    { WindowKey::WindowEffects,              "windowEffects",              { "window-effects" } },
    { WindowKey::Incognito,                  "incognito",                  {} },
    { WindowKey::Parent,                     "parent",                     {} },
    { WindowKey::ProxyUrl,                   "proxyUrl",                   { "proxy-url" } },
    { WindowKey::ZoomHotkeysEnabled,         "zoomHotkeysEnabled",         { "zoom-hotkeys-enabled" } },
    { WindowKey::BrowserExtensionsEnabled,   "browserExtensionsEnabled",   { "browser-extensions-enabled" } },
    { WindowKey::UseHttpsScheme,             "useHttpsScheme",             { "use-https-scheme" } },
    { WindowKey::Devtools,                   "devtools",                   {} },
    { WindowKey::BackgroundColor,            "backgroundColor",            { "background-color" } },
    { WindowKey::BackgroundThrottling,       "backgroundThrottling",       { "background-throttling" } },
    { WindowKey::JavascriptDisabled,         "javascriptDisabled",         { "javascript-disabled" } },
    { WindowKey::AllowLinkPreview,           "allowLinkPreview",           { "allow-link-preview" } },
    { WindowKey::DisableInputAccessoryView,  "disableInputAccessoryView",  { "disable-input-accessory-view", "disable_input_accessory_view" } },
    { WindowKey::DataDirectory,              "dataDirectory",              { "data-directory" } },
    { WindowKey::DataStoreIdentifier,        "dataStoreIdentifier",        { "data-store-identifier" } },
    { WindowKey::ScrollBarStyle,             "scrollBarStyle",             { "scroll-bar-style" } },
    { WindowKey::ActivityName,               "activityName",               { "activity-name" } },
    { WindowKey::CreatedByActivityName,      "createdByActivityName",      { "created-by-activity-name" } },
    { WindowKey::RequestedBySceneIdentifier, "requestedBySceneIdentifier", { "requested-by-scene-identifier" } },
    { WindowKey::GeneralAutofillEnabled,     "generalAutofillEnabled",     { "general-autofill-enabled" } },
} };
// clang-format on

namespace detail {

constexpr std::size_t count_window_key_texts()
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < window_key_table.size(); ++i) {
        ++count;
        for (std::size_t j = 0; j < window_key_table[i].aliases.size(); ++j)
            count += window_key_table[i].aliases[j].empty() ? 0 : 1;
    }
    return count;
}

}

inline constexpr std::size_t window_key_text_count = detail::count_window_key_texts();
static_assert(window_key_text_count == 97);

namespace detail {

constexpr std::array<std::string_view, window_key_text_count> list_window_key_texts()
{
    std::array<std::string_view, window_key_text_count> texts {};
    std::size_t n = 0;
    for (std::size_t i = 0; i < window_key_table.size(); ++i) {
        texts[n++] = window_key_table[i].key;
        for (std::size_t j = 0; j < window_key_table[i].aliases.size(); ++j) {
            if (!window_key_table[i].aliases[j].empty())
                texts[n++] = window_key_table[i].aliases[j];
        }
    }
    return texts;
}

constexpr bool window_key_table_in_enum_order()
{
    for (std::size_t i = 0; i < window_key_table.size(); ++i) {
        if (static_cast<std::size_t>(window_key_table[i].setting) != i)
            return false;
    }
    return true;
}

}

// Every key text the format accepts: each setting's key, then its aliases, in table order.
inline constexpr std::array<std::string_view, window_key_text_count> window_key_texts
    = detail::list_window_key_texts();

static_assert(detail::window_key_table_in_enum_order());

// The row of a setting; the table is in enum order.
constexpr WindowKeyRow const& window_key_row(WindowKey setting)
{
    return window_key_table[static_cast<std::size_t>(setting)];
}

// The setting a key text (a key or an alias) names; absent for any other text.
constexpr std::optional<WindowKey> window_key_of(std::string_view text)
{
    // Index loops: GCC 12 refuses a range-for over this table in a constant expression.
    for (std::size_t i = 0; i < window_key_table.size(); ++i) {
        auto const& row = window_key_table[i];
        if (row.key == text)
            return row.setting;
        for (std::size_t j = 0; j < row.aliases.size(); ++j) {
            if (!row.aliases[j].empty() && row.aliases[j] == text)
                return row.setting;
        }
    }
    return std::nullopt;
}

}
