#include "content/app_origin.h"
#include "content/app_origin_server.h"
#include "content/embedded_assets.h"
#include "content/request_path.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_targets.h"

#include <array>
#include <optional>
#include <string>

namespace orbelwick::fuzz {

namespace {

std::optional<std::string_view> header_value(AppOriginResponse const& response, std::string_view name)
{
    for (auto const& header : response.headers) {
        if (header.name == name)
            return header.value;
    }
    return std::nullopt;
}

}

// The first byte picks the origin the server is registered with and whether the rest is
// appended to it (most requests a web view makes) or taken as the whole URL.
int app_origin_request(std::uint8_t const* data, std::size_t size)
{
    static Assets const assets(embedded_asset_table());
    static auto const start_page = assets.get("/index.html");
    static std::array<std::string, 3> const origins {
        linux_app_origin(),
        windows_app_origin(AppOriginScheme::Http),
        windows_app_origin(AppOriginScheme::Https),
    };
    fuzz_check(start_page.has_value(), "the start page does not decode");
    if (size == 0)
        return 0;

    std::string const& origin = origins[(data[0] & 0x7F) % origins.size()];
    std::string_view const rest = text_of(data + 1, size - 1);
    std::string const url = (data[0] & 0x80) != 0 ? std::string(rest) : origin + std::string(rest);

    std::string const path = request_path_of(url, origin);
    fuzz_check(!path.empty(), "an empty request path");
    fuzz_check(is_utf8(path), "a request path that is not UTF-8");

    AppOriginResponse const response = serve_app_origin_request(assets, ServingPolicy {}, url, origin);
    // The last probe is the start page, which is in the table: every request is answered
    // with it, whatever the URL.
    fuzz_check(response.status == 200, "a request not answered with 200");
    fuzz_check(response.reason == "OK", "200 without its reason phrase");
    fuzz_check(response.body == *start_page, "a request answered with another body than the start page");
    fuzz_check(
        header_value(response, "Access-Control-Allow-Origin") == origin, "wrong Access-Control-Allow-Origin");
    std::string_view const expected_type = path.ends_with(".svg") ? "image/svg+xml" : "text/html";
    fuzz_check(
        header_value(response, "Content-Type") == expected_type, "wrong Content-Type for the start page");
    fuzz_check(!header_value(response, "Content-Security-Policy"), "a policy header without a policy");
    return 0;
}

}
