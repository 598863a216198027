#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_targets.h"
#include "settings/url.h"

namespace orbelwick::fuzz {

int url_parser(std::uint8_t const* data, std::size_t size)
{
    auto const url = parse_url(text_of(data, size));
    if (!url)
        return 0;

    // The parser's own promise: a URL's text reads back as the same URL, and writing it
    // again gives the same text.
    std::string const text = url->to_string();
    auto const again = parse_url(text);
    fuzz_check(again.has_value(), "the text of a parsed URL does not parse");
    fuzz_check(*again == *url, "the text of a parsed URL reads back as another URL");
    fuzz_check(again->to_string() == text, "writing a URL twice gives two texts");

    fuzz_check(!url->scheme.empty(), "a parsed URL has no scheme");
    if (is_special_scheme(url->scheme)) {
        fuzz_check(url->has_authority, "a special URL without an authority");
        fuzz_check(
            !url->path.empty() && url->path.front() == '/', "a special URL's path does not start with /");
        fuzz_check(!url->port || url->port != default_port(url->scheme), "a default port was kept");
    }
    return 0;
}

}
