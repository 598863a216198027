// How many windows pages may open. A page gets one window per gesture of the user's (a click,
// a key): a handler that calls window.open three hundred times opens the first window only,
// since every further request of that gesture, and any within a second of the window, is
// refused. Requests without a gesture are refused, and the pages of one family (a program
// window and the windows its pages opened) may have only a handful of windows open at once.
// WindowFamilies asks it for every window a page would open, after the backend's other
// rules agreed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orbelwick {

// After a window a page opened, the family's further requests within this long are refused.
inline constexpr std::chrono::milliseconds window_open_spacing { 1000 };

// The most windows that pages of one family may have open at once.
inline constexpr std::size_t most_page_windows_in_family = 5;

struct WindowOpenRequest {
    // The family that asks: the label of its program window.
    std::string family;
    // Whether the page asked within a gesture of the user's.
    bool user_gesture { false };
    // The backend's count of the user's input events (presses of buttons and keys) in the
    // program's windows when the page asked, where it keeps one; 0 where it does not. Two
    // requests with the same count came from one gesture, however long it took.
    std::uint64_t input_serial { 0 };
    // How many windows that pages of the family opened are open now.
    std::size_t open_page_windows { 0 };
    std::chrono::steady_clock::time_point at;
};

enum class WindowOpenVerdict {
    Open,
    RefusedWithoutGesture,
    // From the gesture that opened the family's last window, or within
    // `window_open_spacing` of it.
    RefusedTooSoon,
    // The family has `most_page_windows_in_family` open.
    RefusedFamilyFull,
    // The window that asked is closed or closing.
    RefusedOpenerGone,
};

struct WindowOpenAnswer {
    WindowOpenVerdict verdict { WindowOpenVerdict::Open };
    // Whether this refusal is the one to log: the first of the family's refusals since its
    // last window opened (or ever), so that a page calling in a loop leaves one line.
    bool log { false };
};

// Why a request was refused, in words for the program's log.
std::string_view describe(WindowOpenVerdict verdict);

// The requests of every family so far, for one run of the program.
class WindowOpenLimit {
public:
    // Judges `request` and counts it: a window it lets open starts the family's spacing.
    WindowOpenAnswer judge(WindowOpenRequest const& request);

private:
    struct Family {
        std::optional<std::chrono::steady_clock::time_point> last_opened;
        std::uint64_t last_serial { 0 };
        bool refusal_logged { false };
    };
    std::map<std::string, Family, std::less<>> m_families;
};

}
