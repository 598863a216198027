/*
 * Sorts history addresses into kinds and decides from the kind alone where Back and Forward may
 * go; history_steps() and judge_history_navigation() both let only a SitePage be a destination.
 */
#include "shell/desktop/history_rule.h"

#include "base/ascii_case.h"
#include "content/app_origin.h"

namespace orbelwick {

HistoryEntryKind history_entry_kind(std::string_view url)
{
    if (app_origin_of_url(url))
        return HistoryEntryKind::StartPage;
    // Schemes are case-insensitive; about:blank may carry a query or fragment.
    bool const blank = starts_with_ignoring_case(url, "about:blank")
        && (url.size() == 11 || url[11] == '?' || url[11] == '#');
    if (blank || starts_with_ignoring_case(url, "data:"))
        return HistoryEntryKind::StandInPage;
    return HistoryEntryKind::SitePage;
}

std::optional<std::size_t> history_steps(std::span<HistoryEntryKind const> entries_nearest_first)
{
    for (std::size_t i = 0; i < entries_nearest_first.size(); ++i) {
        switch (entries_nearest_first[i]) {
        case HistoryEntryKind::SitePage:
            // Index 0 is already one step away: StandInPage, StartPage, SitePage gives 3.
            return i + 1;
        case HistoryEntryKind::StartPage:
        case HistoryEntryKind::StandInPage:
            break;
        }
    }
    return std::nullopt;
}

HistoryVerdict judge_history_navigation(HistoryEntryKind target)
{
    switch (target) {
    case HistoryEntryKind::StartPage:
    case HistoryEntryKind::StandInPage:
        return HistoryVerdict::Refuse;
    case HistoryEntryKind::SitePage:
        return HistoryVerdict::Proceed;
    }
    // Reached only by a value outside the enum, which is refused too.
    return HistoryVerdict::Refuse;
}

}
