#include "settings/window_description.h"

#include "base/ascii_case.h"
#include "base/hex_digit.h"
#include "settings/json_text.h"
#include "settings/window_keys.h"

#include <algorithm>
#include <limits>
#include <set>

namespace orbelwick {

namespace {

using nlohmann::json;

template<typename Enum, std::size_t N> struct WordTable {
    std::array<std::string_view, N> words;

    constexpr std::string_view word_of(Enum value) const { return words[static_cast<std::size_t>(value)]; }

    std::optional<Enum> value_of(std::string_view word) const
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (words[i] == word)
                return static_cast<Enum>(i);
        }
        return std::nullopt;
    }

    std::string expected() const
    {
        std::string out = "one of ";
        for (std::size_t i = 0; i < N; ++i)
            out += (i ? ", `" : "`") + std::string(words[i]) + "`";
        return out;
    }
};

// Each table is in its enum's order.
constexpr WordTable<Effect, effect_count> effect_words { { "appearanceBased", "light", "dark", "mediumLight",
    "ultraDark", "titlebar", "selection", "menu", "popover", "sidebar", "headerView", "sheet",
    "windowBackground", "hudWindow", "fullScreenUI", "tooltip", "contentBackground", "underWindowBackground",
    "underPageBackground", "mica", "micaDark", "micaLight", "tabbed", "tabbedDark", "tabbedLight", "blur",
    "acrylic" } };
constexpr WordTable<EffectState, 3> effect_state_words { { "followsWindowActiveState", "active",
    "inactive" } };
constexpr WordTable<BackgroundThrottling, 3> throttling_words { { "disabled", "suspend", "throttle" } };
constexpr WordTable<ScrollBarStyle, 2> scroll_bar_words { { "default", "fluentOverlay" } };
constexpr WordTable<TitleBarStyle, 3> title_bar_words { { "visible", "transparent", "overlay" } };
constexpr WordTable<Theme, 2> theme_words { { "light", "dark" } };

// What a value was, for messages: its JSON type, or the text itself for short strings.
std::string found(json const& value)
{
    if (value.is_string()) {
        auto const& text = value.get_ref<std::string const&>();
        if (text.size() <= 40)
            return "string \"" + text + "\"";
    }
    if (value.is_number_float())
        return "number " + value.dump();
    if (value.is_number_integer())
        return "integer " + value.dump();
    return std::string(value.type_name());
}

// Reads one value; `name` is the key as written (or a dotted path inside a setting).
class ValueReader {
public:
    explicit ValueReader(std::string name)
        : m_name(std::move(name))
    {
    }

    Error invalid(std::string_view expected, json const& value) const
    {
        return Error { "invalid value for `" + m_name + "`: expected " + std::string(expected) + ", found "
            + found(value) };
    }

    Error invalid_message(std::string_view message) const
    {
        return Error { "invalid value for `" + m_name + "`: " + std::string(message) };
    }

    ValueReader field(std::string_view field) const { return ValueReader(m_name + "." + std::string(field)); }

    Result<bool> boolean(json const& value) const
    {
        if (!value.is_boolean())
            return invalid("a boolean", value);
        return value.get<bool>();
    }

    Result<double> number(json const& value) const
    {
        if (!value.is_number())
            return invalid("a number", value);
        return value.get<double>();
    }

    Result<std::string> text(json const& value) const
    {
        if (!value.is_string())
            return invalid("a string", value);
        return value.get<std::string>();
    }

    template<typename T> Result<T> integer(json const& value, T low, T high, std::string_view expected) const
    {
        if (value.is_number_unsigned()) {
            auto n = value.get<std::uint64_t>();
            if (n >= static_cast<std::uint64_t>(low) && n <= static_cast<std::uint64_t>(high))
                return static_cast<T>(n);
        } else if (value.is_number_integer()) {
            auto n = value.get<std::int64_t>();
            if (n >= static_cast<std::int64_t>(low) && n <= static_cast<std::int64_t>(high))
                return static_cast<T>(n);
        }
        return invalid(expected, value);
    }

    Result<std::uint8_t> byte(json const& value) const
    {
        return integer<std::uint8_t>(value, 0, 255, "an integer from 0 to 255");
    }

    template<typename Enum, std::size_t N>
    Result<Enum> word(json const& value, WordTable<Enum, N> const& table) const
    {
        if (value.is_string()) {
            if (auto e = table.value_of(value.get_ref<std::string const&>()))
                return *e;
        }
        return invalid(table.expected(), value);
    }

    // Checks that an object has only the named fields and all the required ones.
    Result<void> fields(json const& value, std::initializer_list<std::string_view> allowed,
        std::initializer_list<std::string_view> required) const
    {
        if (!value.is_object())
            return invalid("an object", value);
        for (auto const& [key, _] : value.items()) {
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
                std::string list;
                for (auto a : allowed)
                    list += (list.empty() ? "`" : ", `") + std::string(a) + "`";
                return invalid_message("unknown field `" + key + "`, expected one of " + list);
            }
        }
        for (auto r : required) {
            if (!value.contains(r))
                return invalid_message("missing field `" + std::string(r) + "`");
        }
        return {};
    }

    Result<Color> color(json const& value) const
    {
        if (value.is_string())
            return hex_color(value.get_ref<std::string const&>());
        if (value.is_array()) {
            if (value.size() != 3 && value.size() != 4)
                return invalid("a list of 3 or 4 colour components", value);
            std::array<std::uint8_t, 4> rgba { 0, 0, 0, 255 };
            for (std::size_t i = 0; i < value.size(); ++i) {
                auto component = byte(value[i]);
                if (!component)
                    return component.error();
                rgba[i] = *component;
            }
            return Color { rgba[0], rgba[1], rgba[2], rgba[3] };
        }
        if (value.is_object()) {
            if (auto checked
                = fields(value, { "red", "green", "blue", "alpha" }, { "red", "green", "blue", "alpha" });
                !checked)
                return checked.error();
            std::array<std::uint8_t, 4> rgba {};
            std::size_t i = 0;
            for (auto name : { "red", "green", "blue", "alpha" }) {
                auto component = field(name).byte(value[name]);
                if (!component)
                    return component.error();
                rgba[i++] = *component;
            }
            return Color { rgba[0], rgba[1], rgba[2], rgba[3] };
        }
        return invalid("a colour: \"#rrggbb\", [r, g, b, a] or {red, green, blue, alpha}", value);
    }

    Result<Color> hex_color(std::string_view text) const
    {
        if (text.empty() || text.front() != '#')
            return invalid_message("a colour text must start with \"#\"");
        auto digits = text.substr(1);
        if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8)
            return Error { std::string(hex_color_length_message) };
        std::array<std::uint8_t, 4> rgba { 0, 0, 0, 255 };
        for (char c : digits) {
            if (hex_digit_value(c) < 0)
                return invalid_message("\"" + std::string(text) + "\" is not a hex colour");
        }
        if (digits.size() == 3) {
            for (std::size_t i = 0; i < 3; ++i)
                rgba[i] = static_cast<std::uint8_t>(hex_digit_value(digits[i]) * 17);
        } else {
            for (std::size_t i = 0; i < digits.size() / 2; ++i)
                rgba[i] = static_cast<std::uint8_t>(
                    hex_digit_value(digits[2 * i]) * 16 + hex_digit_value(digits[2 * i + 1]));
        }
        return Color { rgba[0], rgba[1], rgba[2], rgba[3] };
    }

    Result<PreventOverflow> prevent_overflow(json const& value) const
    {
        if (value.is_boolean())
            return PreventOverflow { value.get<bool>() };
        if (!value.is_object())
            return invalid("a boolean or an object with `width` and `height`", value);
        if (auto checked = fields(value, { "width", "height" }, { "width", "height" }); !checked)
            return checked.error();
        constexpr std::string_view expected = "an unsigned 32-bit integer";
        auto width = field("width").integer<std::uint32_t>(
            value["width"], 0, std::numeric_limits<std::uint32_t>::max(), expected);
        if (!width)
            return width.error();
        auto height = field("height").integer<std::uint32_t>(
            value["height"], 0, std::numeric_limits<std::uint32_t>::max(), expected);
        if (!height)
            return height.error();
        return PreventOverflow { OverflowMargin { *width, *height } };
    }

    Result<LogicalPosition> position(json const& value) const
    {
        if (auto checked = fields(value, { "x", "y" }, { "x", "y" }); !checked)
            return checked.error();
        auto x = field("x").number(value["x"]);
        if (!x)
            return x.error();
        auto y = field("y").number(value["y"]);
        if (!y)
            return y.error();
        return LogicalPosition { *x, *y };
    }

    Result<WindowEffects> window_effects(json const& value) const
    {
        if (auto checked = fields(value, { "effects", "state", "radius", "color" }, { "effects" }); !checked)
            return checked.error();
        WindowEffects effects;
        auto const& list = value["effects"];
        if (!list.is_array())
            return field("effects").invalid("a list of effects", list);
        for (auto const& item : list) {
            auto effect = field("effects").word(item, effect_words);
            if (!effect)
                return effect.error();
            effects.effects.push_back(*effect);
        }
        if (auto it = value.find("state"); it != value.end() && !it->is_null()) {
            auto state = field("state").word(*it, effect_state_words);
            if (!state)
                return state.error();
            effects.state = *state;
        }
        if (auto it = value.find("radius"); it != value.end() && !it->is_null()) {
            auto radius = field("radius").number(*it);
            if (!radius)
                return radius.error();
            effects.radius = *radius;
        }
        if (auto it = value.find("color"); it != value.end() && !it->is_null()) {
            auto color = field("color").color(*it);
            if (!color)
                return color.error();
            effects.color = *color;
        }
        return effects;
    }

    Result<std::array<std::uint8_t, 16>> data_store_identifier(json const& value) const
    {
        if (!value.is_array())
            return invalid("a list of exactly 16 bytes", value);
        if (value.size() != 16)
            return invalid_message(
                "expected a list of exactly 16 bytes, found " + std::to_string(value.size()));
        std::array<std::uint8_t, 16> bytes {};
        for (std::size_t i = 0; i < 16; ++i) {
            auto b = byte(value[i]);
            if (!b)
                return b.error();
            bytes[i] = *b;
        }
        return bytes;
    }

    Result<Url> url(json const& value) const
    {
        if (!value.is_string())
            return invalid("a URL string", value);
        auto url = parse_url(value.get_ref<std::string const&>());
        if (!url)
            return invalid_message("not an absolute URL: " + url.error().message);
        return std::move(*url);
    }

private:
    std::string m_name;
};

// Stores a read value, or passes the error on.
template<typename T, typename U> Result<void> assign(T& target, Result<U> value)
{
    if (!value)
        return value.error();
    target = std::move(*value);
    return {};
}

// Reads an optional setting: null leaves it absent.
template<typename T, typename Read>
Result<void> assign_optional(std::optional<T>& target, json const& value, Read read)
{
    if (value.is_null()) {
        target.reset();
        return {};
    }
    return assign(target, read(value));
}

Result<void> read_setting(WindowRecord& r, WindowKey key, std::string_view written, json const& v)
{
    ValueReader in { std::string(written) };
    auto text = [&](json const& x) { return in.text(x); };
    auto number = [&](json const& x) { return in.number(x); };
    switch (key) {
    case WindowKey::Label:
        return assign(r.label, in.text(v));
    case WindowKey::Create:
        return assign(r.create, in.boolean(v));
    case WindowKey::Url: {
        auto t = in.text(v);
        if (!t)
            return t.error();
        r.url = WebviewUrl::from_text(*t);
        return {};
    }
    case WindowKey::UserAgent:
        return assign_optional(r.user_agent, v, text);
    case WindowKey::DragDropEnabled:
        return assign(r.drag_drop_enabled, in.boolean(v));
    case WindowKey::Center:
        return assign(r.center, in.boolean(v));
    case WindowKey::X:
        return assign_optional(r.x, v, number);
    case WindowKey::Y:
        return assign_optional(r.y, v, number);
    case WindowKey::Width:
        return assign(r.width, in.number(v));
    case WindowKey::Height:
        return assign(r.height, in.number(v));
    case WindowKey::MinWidth:
        return assign_optional(r.min_width, v, number);
    case WindowKey::MinHeight:
        return assign_optional(r.min_height, v, number);
    case WindowKey::MaxWidth:
        return assign_optional(r.max_width, v, number);
    case WindowKey::MaxHeight:
        return assign_optional(r.max_height, v, number);
    case WindowKey::PreventOverflow:
        return assign_optional(r.prevent_overflow, v, [&](json const& x) { return in.prevent_overflow(x); });
    case WindowKey::Resizable:
        return assign(r.resizable, in.boolean(v));
    case WindowKey::Maximizable:
        return assign(r.maximizable, in.boolean(v));
    case WindowKey::Minimizable:
        return assign(r.minimizable, in.boolean(v));
    case WindowKey::Closable:
        return assign(r.closable, in.boolean(v));
    case WindowKey::Title:
        return assign(r.title, in.text(v));
    case WindowKey::Fullscreen:
        return assign(r.fullscreen, in.boolean(v));
    case WindowKey::Focus:
        return assign(r.focus, in.boolean(v));
    case WindowKey::Focusable:
        return assign(r.focusable, in.boolean(v));
    case WindowKey::Transparent:
        return assign(r.transparent, in.boolean(v));
    case WindowKey::Maximized:
        return assign(r.maximized, in.boolean(v));
    case WindowKey::Visible:
        return assign(r.visible, in.boolean(v));
    case WindowKey::Decorations:
        return assign(r.decorations, in.boolean(v));
    case WindowKey::AlwaysOnBottom:
        return assign(r.always_on_bottom, in.boolean(v));
    case WindowKey::AlwaysOnTop:
        return assign(r.always_on_top, in.boolean(v));
    case WindowKey::VisibleOnAllWorkspaces:
        return assign(r.visible_on_all_workspaces, in.boolean(v));
    case WindowKey::ContentProtected:
        return assign(r.content_protected, in.boolean(v));
    case WindowKey::SkipTaskbar:
        return assign(r.skip_taskbar, in.boolean(v));
    case WindowKey::WindowClassname:
        return assign_optional(r.window_classname, v, text);
    case WindowKey::Theme:
        return assign_optional(r.theme, v, [&](json const& x) -> Result<Theme> {
            auto t = in.text(x);
            if (!t)
                return t.error();
            return ascii_lower(*t) == "dark" ? Theme::Dark : Theme::Light;
        });
    case WindowKey::TitleBarStyle: {
        auto t = in.text(v);
        if (!t)
            return t.error();
        auto lower = ascii_lower(*t);
        r.title_bar_style = lower == "overlay" ? TitleBarStyle::Overlay
            : lower == "transparent"           ? TitleBarStyle::Transparent
                                               : TitleBarStyle::Visible;
        return {};
    }
    case WindowKey::TrafficLightPosition:
        return assign_optional(r.traffic_light_position, v, [&](json const& x) { return in.position(x); });
    case WindowKey::HiddenTitle:
        return assign(r.hidden_title, in.boolean(v));
    case WindowKey::AcceptFirstMouse:
        return assign(r.accept_first_mouse, in.boolean(v));
    case WindowKey::TabbingIdentifier:
        return assign_optional(r.tabbing_identifier, v, text);
    case WindowKey::AdditionalBrowserArgs:
        return assign_optional(r.additional_browser_args, v, text);
    case WindowKey::Shadow:
        return assign(r.shadow, in.boolean(v));
    case WindowKey::WindowEffects:
        return assign_optional(r.window_effects, v, [&](json const& x) { return in.window_effects(x); });
    case WindowKey::Incognito:
        return assign(r.incognito, in.boolean(v));
    case WindowKey::Parent:
        return assign_optional(r.parent, v, text);
    case WindowKey::ProxyUrl:
        return assign_optional(r.proxy_url, v, [&](json const& x) { return in.url(x); });
    case WindowKey::ZoomHotkeysEnabled:
        return assign(r.zoom_hotkeys_enabled, in.boolean(v));
    case WindowKey::BrowserExtensionsEnabled:
        return assign(r.browser_extensions_enabled, in.boolean(v));
    case WindowKey::UseHttpsScheme:
        return assign(r.use_https_scheme, in.boolean(v));
    case WindowKey::Devtools:
        return assign_optional(r.devtools, v, [&](json const& x) { return in.boolean(x); });
    case WindowKey::BackgroundColor:
        return assign_optional(r.background_color, v, [&](json const& x) { return in.color(x); });
    case WindowKey::BackgroundThrottling:
        return assign_optional(
            r.background_throttling, v, [&](json const& x) { return in.word(x, throttling_words); });
    case WindowKey::JavascriptDisabled:
        return assign(r.javascript_disabled, in.boolean(v));
    case WindowKey::AllowLinkPreview:
        return assign(r.allow_link_preview, in.boolean(v));
    case WindowKey::DisableInputAccessoryView:
        return assign(r.disable_input_accessory_view, in.boolean(v));
    case WindowKey::DataDirectory:
        return assign_optional(r.data_directory, v, [&](json const& x) -> Result<PlatformPath> {
            auto t = in.text(x);
            if (!t)
                return t.error();
            return path_from_utf8(*t);
        });
    case WindowKey::DataStoreIdentifier:
        return assign_optional(
            r.data_store_identifier, v, [&](json const& x) { return in.data_store_identifier(x); });
    case WindowKey::ScrollBarStyle:
        return assign(r.scroll_bar_style, in.word(v, scroll_bar_words));
    case WindowKey::ActivityName:
        return assign_optional(r.activity_name, v, text);
    case WindowKey::CreatedByActivityName:
        return assign_optional(r.created_by_activity_name, v, text);
    case WindowKey::RequestedBySceneIdentifier:
        return assign_optional(r.requested_by_scene_identifier, v, text);
    case WindowKey::GeneralAutofillEnabled:
        return assign(r.general_autofill_enabled, in.boolean(v));
    }
    return Error { "unhandled window setting" };
}

std::string unknown_field_message(std::string_view key)
{
    std::string message = "unknown field `" + std::string(key) + "`, expected one of ";
    bool first = true;
    for (auto text : window_key_texts) {
        message += first ? "`" : ", `";
        message += text;
        message += '`';
        first = false;
    }
    return message;
}

std::string duplicate_field_message(WindowKey key)
{
    return "duplicate field `" + std::string(window_key_row(key).key) + "`";
}

Result<WindowRecord> read_checked(json const& description)
{
    if (!description.is_object())
        return Error { "a window description must be a JSON object, found "
            + std::string(description.type_name()) };

    std::array<bool, window_setting_count> given {};
    for (auto const& [text, _] : description.items()) {
        auto key = window_key_of(text);
        if (!key)
            return Error { unknown_field_message(text) };
        auto& seen = given[static_cast<std::size_t>(*key)];
        if (seen)
            return Error { duplicate_field_message(*key) };
        seen = true;
    }

    WindowRecord record;
    for (auto const& [text, value] : description.items()) {
        if (auto read = read_setting(record, *window_key_of(text), text, value); !read)
            return read.error();
    }
    return record;
}

std::string hex_of(Color c)
{
    constexpr char digits[] = "0123456789abcdef";
    std::string out = "#";
    for (std::uint8_t component : { c.r, c.g, c.b, c.a }) {
        out += digits[component >> 4];
        out += digits[component & 0xF];
    }
    return out;
}

template<typename T, typename Write> json optional_value(std::optional<T> const& value, Write write)
{
    return value ? write(*value) : json(nullptr);
}

template<typename T> json optional_value(std::optional<T> const& value)
{
    return value ? json(*value) : json(nullptr);
}

json setting_value(WindowRecord const& r, WindowKey key)
{
    switch (key) {
    case WindowKey::Label:
        return r.label;
    case WindowKey::Create:
        return r.create;
    case WindowKey::Url:
        return r.url.to_string();
    case WindowKey::UserAgent:
        return optional_value(r.user_agent);
    case WindowKey::DragDropEnabled:
        return r.drag_drop_enabled;
    case WindowKey::Center:
        return r.center;
    case WindowKey::X:
        return optional_value(r.x);
    case WindowKey::Y:
        return optional_value(r.y);
    case WindowKey::Width:
        return r.width;
    case WindowKey::Height:
        return r.height;
    case WindowKey::MinWidth:
        return optional_value(r.min_width);
    case WindowKey::MinHeight:
        return optional_value(r.min_height);
    case WindowKey::MaxWidth:
        return optional_value(r.max_width);
    case WindowKey::MaxHeight:
        return optional_value(r.max_height);
    case WindowKey::PreventOverflow:
        return optional_value(r.prevent_overflow, [](PreventOverflow const& p) {
            if (auto const* flag = std::get_if<bool>(&p))
                return json(*flag);
            auto const& margin = std::get<OverflowMargin>(p);
            return json { { "width", margin.width }, { "height", margin.height } };
        });
    case WindowKey::Resizable:
        return r.resizable;
    case WindowKey::Maximizable:
        return r.maximizable;
    case WindowKey::Minimizable:
        return r.minimizable;
    case WindowKey::Closable:
        return r.closable;
    case WindowKey::Title:
        return r.title;
    case WindowKey::Fullscreen:
        return r.fullscreen;
    case WindowKey::Focus:
        return r.focus;
    case WindowKey::Focusable:
        return r.focusable;
    case WindowKey::Transparent:
        return r.transparent;
    case WindowKey::Maximized:
        return r.maximized;
    case WindowKey::Visible:
        return r.visible;
    case WindowKey::Decorations:
        return r.decorations;
    case WindowKey::AlwaysOnBottom:
        return r.always_on_bottom;
    case WindowKey::AlwaysOnTop:
        return r.always_on_top;
    case WindowKey::VisibleOnAllWorkspaces:
        return r.visible_on_all_workspaces;
    case WindowKey::ContentProtected:
        return r.content_protected;
    case WindowKey::SkipTaskbar:
        return r.skip_taskbar;
    case WindowKey::WindowClassname:
        return optional_value(r.window_classname);
    case WindowKey::Theme:
        return optional_value(r.theme, [](Theme t) { return json(theme_words.word_of(t)); });
    case WindowKey::TitleBarStyle:
        return title_bar_words.word_of(r.title_bar_style);
    case WindowKey::TrafficLightPosition:
        return optional_value(r.traffic_light_position, [](LogicalPosition const& p) {
            return json { { "x", p.x }, { "y", p.y } };
        });
    case WindowKey::HiddenTitle:
        return r.hidden_title;
    case WindowKey::AcceptFirstMouse:
        return r.accept_first_mouse;
    case WindowKey::TabbingIdentifier:
        return optional_value(r.tabbing_identifier);
    case WindowKey::AdditionalBrowserArgs:
        return optional_value(r.additional_browser_args);
    case WindowKey::Shadow:
        return r.shadow;
    case WindowKey::WindowEffects:
        return optional_value(r.window_effects, [](WindowEffects const& e) {
            json effects = json::array();
            for (auto effect : e.effects)
                effects.push_back(effect_words.word_of(effect));
            return json {
                { "effects", std::move(effects) },
                { "state",
                    optional_value(
                        e.state, [](EffectState s) { return json(effect_state_words.word_of(s)); }) },
                { "radius", optional_value(e.radius) },
                { "color", optional_value(e.color, [](Color c) { return json(hex_of(c)); }) },
            };
        });
    case WindowKey::Incognito:
        return r.incognito;
    case WindowKey::Parent:
        return optional_value(r.parent);
    case WindowKey::ProxyUrl:
        return optional_value(r.proxy_url, [](Url const& u) { return json(u.to_string()); });
    case WindowKey::ZoomHotkeysEnabled:
        return r.zoom_hotkeys_enabled;
    case WindowKey::BrowserExtensionsEnabled:
        return r.browser_extensions_enabled;
    case WindowKey::UseHttpsScheme:
        return r.use_https_scheme;
    case WindowKey::Devtools:
        return optional_value(r.devtools);
    case WindowKey::BackgroundColor:
        return optional_value(r.background_color, [](Color c) { return json(hex_of(c)); });
    case WindowKey::BackgroundThrottling:
        return optional_value(r.background_throttling,
            [](BackgroundThrottling t) { return json(throttling_words.word_of(t)); });
    case WindowKey::JavascriptDisabled:
        return r.javascript_disabled;
    case WindowKey::AllowLinkPreview:
        return r.allow_link_preview;
    case WindowKey::DisableInputAccessoryView:
        return r.disable_input_accessory_view;
    case WindowKey::DataDirectory:
        return optional_value(r.data_directory, [](PlatformPath const& p) { return json(path_to_utf8(p)); });
    case WindowKey::DataStoreIdentifier:
        return optional_value(r.data_store_identifier);
    case WindowKey::ScrollBarStyle:
        return scroll_bar_words.word_of(r.scroll_bar_style);
    case WindowKey::ActivityName:
        return optional_value(r.activity_name);
    case WindowKey::CreatedByActivityName:
        return optional_value(r.created_by_activity_name);
    case WindowKey::RequestedBySceneIdentifier:
        return optional_value(r.requested_by_scene_identifier);
    case WindowKey::GeneralAutofillEnabled:
        return r.general_autofill_enabled;
    }
    return nullptr;
}

}

Result<WindowRecord> read_window_description(json const& description)
{
    // A JSON value built in code may hold text that is not UTF-8; path conversion can then
    // throw on some platforms. Nothing thrown leaves the reader.
    try {
        return read_checked(description);
    } catch (std::exception const& e) {
        return Error { std::string("invalid window description: ") + e.what() };
    }
}

Result<WindowRecord> read_window_description_text(std::string_view text)
{
    // The parsed object keeps only the last of two equal keys, so repeats are caught while
    // parsing: the callback sees every key of the top-level object.
    std::set<std::string> keys;
    std::optional<WindowKey> repeated;
    auto note_keys = [&](int depth, json::parse_event_t event, json& parsed) {
        if (depth == 1 && event == json::parse_event_t::key && !repeated) {
            auto const& key = parsed.get_ref<std::string const&>();
            if (!keys.insert(key).second)
                repeated = window_key_of(key);
        }
        return true;
    };
    json description;
    try {
        description = parse_json_text(text, note_keys);
    } catch (json::exception const& e) {
        return Error { std::string("invalid JSON: ") + e.what() };
    }
    if (repeated && description.is_object())
        return Error { duplicate_field_message(*repeated) };
    return read_window_description(description);
}

json write_window_description(WindowRecord const& record)
{
    json description = json::object();
    for (auto const& row : window_key_table)
        description[std::string(row.key)] = setting_value(record, row.setting);
    return description;
}

}
