#include "shell/desktop/window_state.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace orbelwick {

namespace {

// Beyond these a value is not a window's: the file has been damaged or written by hand.
constexpr int largest_extent = 32767;
constexpr int farthest_coordinate = 1'000'000;

std::optional<int> number_of(std::string_view text, int low, int high)
{
    int value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// A section as read so far: each value is set at most once.
struct Section {
    std::optional<int> x, y, width, height;
    std::optional<bool> maximized;
    bool damaged { false };

    std::optional<WindowPlacement> placement() const
    {
        if (damaged || !x || !y || !width || !height || !maximized)
            return std::nullopt;
        return WindowPlacement { *x, *y, *width, *height, *maximized };
    }

    void set(std::string_view key, std::string_view value)
    {
        auto const assign = [&](std::optional<int>& field, int low, int high) {
            std::optional<int> const number = number_of(value, low, high);
            if (!number || field)
                damaged = true;
            else
                field = number;
        };
        if (key == "x")
            assign(x, -farthest_coordinate, farthest_coordinate);
        else if (key == "y")
            assign(y, -farthest_coordinate, farthest_coordinate);
        else if (key == "width")
            assign(width, 1, largest_extent);
        else if (key == "height")
            assign(height, 1, largest_extent);
        else if (key == "maximized") {
            if (maximized || (value != "0" && value != "1"))
                damaged = true;
            else
                maximized = value == "1";
        }
        // Other keys are a later version's: passed over.
    }
};

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The length of the overlap of [a, a + a_length) and [b, b + b_length).
std::int64_t overlap(int a, int a_length, int b, int b_length)
{
    std::int64_t const start = std::max<std::int64_t>(a, b);
    std::int64_t const end = std::min<std::int64_t>(std::int64_t(a) + a_length, std::int64_t(b) + b_length);
    return std::max<std::int64_t>(0, end - start);
}

}

WindowStates parse_window_states(std::string_view text)
{
    WindowStates states;
    std::optional<std::string> label;
    Section section;
    auto const finish = [&] {
        if (label) {
            if (auto placement = section.placement())
                states.insert_or_assign(*label, *placement);
        }
        label.reset();
        section = Section {};
    };
    while (!text.empty()) {
        std::size_t const end = text.find('\n');
        std::string_view const line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            finish();
            if (line.size() > 2 && line.back() == ']')
                label = std::string(line.substr(1, line.size() - 2));
            continue;
        }
        std::size_t const equals = line.find('=');
        if (equals == std::string_view::npos) {
            section.damaged = true;
            continue;
        }
        section.set(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
    }
    finish();
    return states;
}

std::string serialize_window_states(WindowStates const& states)
{
    std::string text;
    for (auto const& [label, placement] : states) {
        // A label that would break the file's lines is not kept.
        if (label.empty() || label.find_first_of("[]\r\n") != std::string::npos)
            continue;
        text += "[" + label + "]\n";
        text += "x=" + std::to_string(placement.x) + "\n";
        text += "y=" + std::to_string(placement.y) + "\n";
        text += "width=" + std::to_string(placement.width) + "\n";
        text += "height=" + std::to_string(placement.height) + "\n";
        text += std::string("maximized=") + (placement.maximized ? "1" : "0") + "\n";
    }
    return text;
}

WindowPlacement placement_on_screen(WindowPlacement saved, std::span<ScreenArea const> monitors)
{
    if (monitors.empty())
        return saved;
    ScreenArea const* best = &monitors.front();
    std::int64_t best_shown = 0;
    for (ScreenArea const& monitor : monitors) {
        std::int64_t const shown = overlap(saved.x, saved.width, monitor.x, monitor.width)
            * overlap(saved.y, saved.height, monitor.y, monitor.height);
        if (shown > best_shown) {
            best = &monitor;
            best_shown = shown;
        }
    }
    WindowPlacement placed = saved;
    placed.width = std::clamp(saved.width, 1, std::max(1, best->width));
    placed.height = std::clamp(saved.height, 1, std::max(1, best->height));
    placed.x = std::clamp(saved.x, best->x, best->x + std::max(0, best->width - placed.width));
    placed.y = std::clamp(saved.y, best->y, best->y + std::max(0, best->height - placed.height));
    return placed;
}

}
