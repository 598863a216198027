#include "shell/desktop/window_family.h"

#include <algorithm>

namespace orbelwick {

namespace {

bool contains(std::vector<std::string> const& labels, std::string_view label)
{
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

}

WindowFamilies::Member const* WindowFamilies::find(std::string_view label) const
{
    // The latest window of that label.
    for (auto member = m_members.rbegin(); member != m_members.rend(); ++member) {
        if (member->label == label)
            return &*member;
    }
    return nullptr;
}

void WindowFamilies::opened(std::string const& label)
{
    if (contains(m_open, label))
        return;
    // A label used again is a new window of the program's own.
    m_members.push_back(Member { .label = label });
    m_open.push_back(label);
}

PageWindowAnswer WindowFamilies::ask_to_open(PageWindowAsk const& ask)
{
    if (!contains(m_open, ask.opener))
        return PageWindowAnswer { .verdict = WindowOpenVerdict::RefusedOpenerGone, .family = ask.opener };
    std::string const family = head_of(ask.opener);
    std::size_t open_page_windows = 0;
    for (std::string const& member : family_of(family))
        open_page_windows += is_opened_by_page(member) ? 1 : 0;
    WindowOpenAnswer const judged = m_limit.judge(WindowOpenRequest {
        .family = family,
        .user_gesture = ask.user_gesture,
        .input_serial = ask.input_serial,
        .open_page_windows = open_page_windows,
        .at = ask.at,
    });
    PageWindowAnswer answer { .verdict = judged.verdict, .log = judged.log, .family = family };
    if (judged.verdict != WindowOpenVerdict::Open)
        return answer;
    // Never the label of a window that is open (a configured window may be called so).
    do {
        answer.label = "popup-" + std::to_string(++m_page_windows_made);
    } while (contains(m_open, answer.label));
    m_members.push_back(Member { .label = answer.label, .opener = ask.opener });
    m_open.push_back(answer.label);
    return answer;
}

bool WindowFamilies::is_opened_by_page(std::string_view label) const
{
    Member const* member = find(label);
    return member && !member->opener.empty();
}

std::string WindowFamilies::head_of(std::string_view label) const
{
    std::string head(label);
    // Each step moves to an earlier window: at most one step per window.
    for (std::size_t steps = 0; steps <= m_members.size(); ++steps) {
        Member const* member = find(head);
        if (!member || member->opener.empty())
            break;
        head = member->opener;
    }
    return head;
}

std::vector<std::string> WindowFamilies::family_of(std::string_view label) const
{
    std::string const head = head_of(label);
    std::vector<std::string> family;
    for (std::string const& open : m_open) {
        if (head_of(open) == head)
            family.push_back(open);
    }
    return family;
}

std::vector<std::string> WindowFamilies::closed(std::string_view label)
{
    auto const found = std::find(m_open.begin(), m_open.end(), label);
    if (found == m_open.end())
        return {};
    m_open.erase(found);

    bool const own_window_left = std::any_of(
        m_open.begin(), m_open.end(), [&](std::string const& open) { return !is_opened_by_page(open); });
    bool const heads_family = !is_opened_by_page(label);
    // A window asked before that stayed (its page's leave prompt) is asked again: closing
    // twice is harmless, a window left behind is not.
    std::vector<std::string> closing;
    for (std::string const& open : m_open) {
        if (!own_window_left || (heads_family && head_of(open) == label))
            closing.push_back(open);
    }
    return closing;
}

}
