/*
 * Decides per site whether a download starts, from the site's state and the presses already spent.
 * The first download without a new press moves the site from Open to Asking. answered() then moves
 * it to Allowed or Blocked, which nothing here undoes.
 */
#include "shell/desktop/download_gestures.h"

namespace orbelwick {

DownloadGate GestureDownloads::started(std::string_view site, std::uint64_t presses)
{
    auto found = m_sites.find(site);
    if (found == m_sites.end())
        found = m_sites.emplace(std::string(site), Site {}).first;
    Site& page = found->second;
    switch (page.state) {
    case State::Allowed:
        return DownloadGate::Start;
    case State::Blocked:
        return DownloadGate::Refuse;
    case State::Asking:
        ++page.waiting;
        return DownloadGate::Wait;
    case State::Open:
        break;
    }
    // A download spends all presses so far: at presses = 3 the first starts and stores 3, a second
    // at 3 asks.
    if (presses > page.presses_used) {
        page.presses_used = presses;
        return DownloadGate::Start;
    }
    page.state = State::Asking;
    page.waiting = 1;
    return DownloadGate::Ask;
}

std::size_t GestureDownloads::waiting(std::string_view site) const
{
    auto const found = m_sites.find(site);
    return found == m_sites.end() ? 0 : found->second.waiting;
}

void GestureDownloads::answered(std::string_view site, DownloadsAnswer answer)
{
    auto const found = m_sites.find(site);
    if (found == m_sites.end() || found->second.state != State::Asking)
        return;
    found->second.state = answer == DownloadsAnswer::Allow ? State::Allowed : State::Blocked;
    // The count is lost here, so a caller that needs it reads waiting() before answered().
    found->second.waiting = 0;
}

DownloadsQuestion downloads_question(UiTexts const& texts, std::string_view site, std::size_t count)
{
    std::string const where = isolated(site);
    return DownloadsQuestion {
        .question = fill_in(texts.downloads_question, { { "site", where } }),
        .detail = fill_in(texts.downloads_detail, { { "site", where }, { "count", std::to_string(count) } }),
    };
}

}
