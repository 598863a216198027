// Whether a download may be saved at once or the user is asked first. The decision is taken
// when the download starts, from facts about where it started (the document that started it
// and the origin its request names as referrer), never later from whatever document the web
// view shows by the time the response headers arrive. Both backends feed it and follow it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbelwick {

enum class DownloadAsk {
    // Saved into the Downloads folder at once.
    SaveWithoutAsking,
    // Saved only after the user agreed in the program's dialog naming the site and the file.
    AskFirst,
};

// The answer for a download that started from a document of `initiator` with a request
// whose Referer names `referer`. Each may be an origin or a URL (only its web origin counts,
// see web_origin_of()); nullopt when the engine did not say. A download is saved without
// asking only when both are `hosted_origin` (from hosted_origin_of()); an unknown initiator,
// a missing Referer (a page can drop it with its referrer policy), an initiator or referrer
// of any other origin, and anything that is not an http or https origin are asked about.
DownloadAsk judge_download_start(std::optional<std::string_view> initiator,
    std::optional<std::string_view> referer, std::string_view hosted_origin);

// The site the dialog names for such a download: the first of `initiator` and `referer`
// whose origin is known and is not `hosted_origin`, otherwise the origin of `download_url`,
// otherwise `download_url` itself (a data: or blob: URL, say).
std::string download_site_to_name(std::optional<std::string_view> initiator,
    std::optional<std::string_view> referer, std::string_view hosted_origin, std::string_view download_url);

}
