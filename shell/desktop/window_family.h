// Windows that pages open belong to the window they came from. The program's own windows
// (those it made from its configuration or a command) each head a family: the windows their
// pages opened, and the windows those opened in turn. A family goes with its head, and the
// program ends with the last of its own windows, whatever pages have left open.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {

class WindowFamilies {
public:
    // A page of window `opener` opened window `label`.
    void opened_by_page(std::string const& label, std::string const& opener);

    // Whether a page opened window `label`.
    bool is_opened_by_page(std::string_view label) const;

    // The window no page opened whose family `label` belongs to (`label` itself for one).
    std::string head_of(std::string_view label) const;

    // Window `label` has closed; `still_open` are the windows left. Returns those of them that
    // are to close now, in the order given: for one of the program's own windows, the rest
    // of its family; when none of the program's own windows is left, every other one too.
    std::vector<std::string> closing_after(
        std::string_view label, std::vector<std::string> const& still_open) const;

private:
    // Page-opened window -> the window whose page opened it.
    std::map<std::string, std::string, std::less<>> m_openers;
};

}
