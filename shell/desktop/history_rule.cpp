#include "shell/desktop/history_rule.h"

#include "content/app_origin.h"

namespace orbelwick {

HistoryEntryKind history_entry_kind(std::string_view url)
{
    return app_origin_of_url(url) ? HistoryEntryKind::StartPage : HistoryEntryKind::SitePage;
}

std::optional<std::size_t> history_steps(std::span<HistoryEntryKind const> entries_nearest_first)
{
    for (std::size_t i = 0; i < entries_nearest_first.size(); ++i) {
        switch (entries_nearest_first[i]) {
        case HistoryEntryKind::SitePage:
            return i + 1;
        case HistoryEntryKind::StartPage:
            break;
        }
    }
    return std::nullopt;
}

HistoryVerdict judge_history_navigation(HistoryEntryKind target)
{
    switch (target) {
    case HistoryEntryKind::StartPage:
        return HistoryVerdict::Refuse;
    case HistoryEntryKind::SitePage:
        return HistoryVerdict::Proceed;
    }
    return HistoryVerdict::Refuse;
}

}
