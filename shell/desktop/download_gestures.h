// Downloads a page starts on its own. One download per press of the user's (a click, a key)
// goes ahead at once; the first one a page starts without a press since its last download
// asks the user, once, and the downloads it starts while the question is open wait for the
// answer; after "Allow" the rest of that page's downloads in this run go ahead, after "Block"
// none do. Both backends feed it and carry out what it answers.
#pragma once

#include "shell/desktop/ui_text.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace orbelwick {

enum class DownloadGate {
    // Saved at once.
    Start,
    // The first without a press: ask the user, and hold it until the answer.
    Ask,
    // The question about its page is open: hold it until the answer.
    Wait,
    // The user blocked the page's downloads: cancel it.
    Refuse,
};

enum class DownloadsAnswer {
    Allow,
    Block,
};

class GestureDownloads {
public:
    // A download that `site` (the page's origin, as the question names it) starts, when the
    // user had pressed a button or a key `presses` times in all so far.
    DownloadGate started(std::string_view site, std::uint64_t presses);

    // How many of `site`'s downloads wait for the answer, the one that asked included.
    std::size_t waiting(std::string_view site) const;

    // The user's answer about `site`: what waits goes ahead or is cancelled (the backend
    // does that), and so does every later download of that page.
    void answered(std::string_view site, DownloadsAnswer answer);

private:
    enum class State {
        Open,
        Asking,
        Allowed,
        Blocked,
    };
    struct Site {
        // The presses counted when the page's last download went ahead.
        std::uint64_t presses_used { 0 };
        State state { State::Open };
        std::size_t waiting { 0 };
    };
    std::map<std::string, Site, std::less<>> m_sites;
};

// The question: "Allow {site} to download several files?", and how many it has started.
struct DownloadsQuestion {
    std::string question;
    std::string detail;
};
DownloadsQuestion downloads_question(UiTexts const& texts, std::string_view site, std::size_t count);

}
