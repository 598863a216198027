#include "shell/desktop/window_family.h"

#include <algorithm>

namespace orbelwick {

void WindowFamilies::opened_by_page(std::string const& label, std::string const& opener)
{
    // A window is never its own opener, nor the opener of one of its openers.
    if (label == opener || head_of(opener) == label)
        return;
    m_openers[label] = opener;
}

bool WindowFamilies::is_opened_by_page(std::string_view label) const { return m_openers.contains(label); }

std::string WindowFamilies::head_of(std::string_view label) const
{
    std::string head(label);
    // Each step moves to an opener: at most one step per recorded window.
    for (std::size_t steps = 0; steps <= m_openers.size(); ++steps) {
        auto const found = m_openers.find(head);
        if (found == m_openers.end())
            break;
        head = found->second;
    }
    return head;
}

std::vector<std::string> WindowFamilies::closing_after(
    std::string_view label, std::vector<std::string> const& still_open) const
{
    std::vector<std::string> closing;
    if (!is_opened_by_page(label)) {
        for (std::string const& open : still_open) {
            if (open != label && head_of(open) == label)
                closing.push_back(open);
        }
    }
    bool const own_window_left = std::any_of(still_open.begin(), still_open.end(),
        [&](std::string const& open) { return open != label && !is_opened_by_page(open); });
    if (!own_window_left) {
        for (std::string const& open : still_open) {
            if (open != label && std::find(closing.begin(), closing.end(), open) == closing.end())
                closing.push_back(open);
        }
    }
    return closing;
}

}
