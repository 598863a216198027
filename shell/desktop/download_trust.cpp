/*
 * Decides whether a download may start without a question and, if not, which site the question
 * names. Both compare origins taken by web_origin_of(), so a full URL and a bare origin can be
 * given alike.
 */
#include "shell/desktop/download_trust.h"

#include "shell/desktop/site_origin.h"

namespace orbelwick {

namespace {

// A missing value, one without a web origin and an empty hosted_origin all count as not hosted,
// which leads to asking.
bool is_hosted(std::optional<std::string_view> origin_or_url, std::string_view hosted_origin)
{
    if (!origin_or_url || hosted_origin.empty())
        return false;
    auto const origin = web_origin_of(*origin_or_url);
    return origin && *origin == hosted_origin;
}

}

DownloadAsk judge_download_start(std::optional<std::string_view> initiator,
    std::optional<std::string_view> referer, std::string_view hosted_origin)
{
    // One hosted value is not enough: a hosted initiator with no referer still asks.
    if (is_hosted(initiator, hosted_origin) && is_hosted(referer, hosted_origin))
        return DownloadAsk::SaveWithoutAsking;
    return DownloadAsk::AskFirst;
}

std::string download_site_to_name(std::optional<std::string_view> initiator,
    std::optional<std::string_view> referer, std::string_view hosted_origin, std::string_view download_url)
{
    // The initiator goes before the referer, and hosted origins are passed over, so the first
    // foreign site is named. If neither gives one, the download's own origin is used, then its URL
    // as it stands.
    for (auto const& candidate : { initiator, referer }) {
        if (!candidate)
            continue;
        auto origin = web_origin_of(*candidate);
        if (origin && *origin != hosted_origin)
            return *std::move(origin);
    }
    if (auto origin = web_origin_of(download_url))
        return *std::move(origin);
    return std::string(download_url);
}

}
