// Windows that pages open belong to the window they came from. The program's own windows
// (those it made from its configuration or a command) each head a family: the windows their
// pages opened, and the windows those opened in turn. A family goes with its head, and the
// program ends with the last of its own windows, whatever pages have left open.
//
// One object per run, owned by the backend's app: it is told which windows open and close,
// judges every window a page would open (one per gesture, a handful per family; see
// window_open_limit.h) and says which windows close with which.
#pragma once

#include "shell/desktop/window_open_limit.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {

// A page asks for a window.
struct PageWindowAsk {
    // The window whose page asks.
    std::string opener;
    // Whether the page asked within a gesture of the user's.
    bool user_gesture { false };
    // The backend's count of the user's input events when the page asked; 0 where it keeps
    // none (see WindowOpenRequest).
    std::uint64_t input_serial { 0 };
    std::chrono::steady_clock::time_point at;
};

struct PageWindowAnswer {
    WindowOpenVerdict verdict { WindowOpenVerdict::Open };
    // Whether this refusal is the one to log (see WindowOpenAnswer).
    bool log { false };
    // The label of the family's head, for the log.
    std::string family;
    // For a window that may open: its label, "popup-<n>". It counts as open from now on; the
    // backend reports closed() for it when it could not make it after all.
    std::string label;
};

class WindowFamilies {
public:
    // One of the program's own windows has opened.
    void opened(std::string const& label);

    // Judges `ask` (an opener that is not open gets nothing). A window it lets open is open
    // in the opener's family from now on.
    PageWindowAnswer ask_to_open(PageWindowAsk const& ask);

    // Whether a page opened window `label`.
    bool is_opened_by_page(std::string_view label) const;

    // The window no page opened whose family `label` belongs to (`label` itself for one).
    std::string head_of(std::string_view label) const;

    // The open windows of `label`'s family, in the order they opened.
    std::vector<std::string> family_of(std::string_view label) const;

    // The open windows, in the order they opened.
    std::vector<std::string> const& open_windows() const { return m_open; }

    // Window `label` has closed. Returns the open windows that are to close now, in the
    // order they opened: for one of the program's own windows, the rest of its
    // family; when none of the program's own windows is left, every other one too.
    std::vector<std::string> closed(std::string_view label);

private:
    struct Member {
        std::string label;
        // The window whose page opened it; empty for one of the program's own.
        std::string opener;
    };
    Member const* find(std::string_view label) const;

    // Every window so far, in the order they opened; closed ones stay, so that a window
    // still open keeps its family when the window between it and its head has gone.
    std::vector<Member> m_members;
    std::vector<std::string> m_open;
    WindowOpenLimit m_limit;
    unsigned m_page_windows_made { 0 };
};

}
