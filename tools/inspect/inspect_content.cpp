// orbelwick-inspect serve URL: the app-origin server's answer for URL, as the shell would hand
//   it to the web view: status line, headers in order, a blank line, then the body bytes.
// orbelwick-inspect assets: the compiled-in asset table as JSON (seed, displacement pairs,
//   entries in slot order with their stored Brotli bytes in base64).
#include "content/app_origin.h"
#include "content/app_origin_server.h"
#include "content/assets.h"
#include "content/embedded_assets.h"
#include "content/serving_policy.h"
#include "settings/app_config.h"
#include "tools/inspect/subcommands.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace orbelwick::inspect {

namespace {

std::string base64(std::span<std::uint8_t const> bytes)
{
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = std::uint32_t { bytes[i] } << 16;
        if (i + 1 < bytes.size())
            group |= std::uint32_t { bytes[i + 1] } << 8;
        if (i + 2 < bytes.size())
            group |= bytes[i + 2];
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return text;
}

}

int serve(Args args)
{
    if (args.size() != 1) {
        std::fputs("usage: orbelwick-inspect serve URL\n", stderr);
        return 2;
    }
    std::string_view const url = args[0];
    std::optional<std::string> const origin = app_origin_of_url(url);
    if (!origin) {
        std::fprintf(stderr, "orbelwick-inspect: '%s' is not under the app origin (%s or %s)\n", args[0],
            windows_app_origin().c_str(), linux_app_origin().c_str());
        return 2;
    }
    // Served with the compiled-in security settings, as the shell serves it.
    auto const config = build_app_config();
    if (!config) {
        std::fprintf(stderr, "orbelwick-inspect: %s\n", config.error().message.c_str());
        return 1;
    }
    Assets const assets(embedded_asset_table());
    AppOriginResponse const response
        = serve_app_origin_request(assets, serving_policy_of(config->app.security), url, *origin);

    std::string head
        = "HTTP/1.1 " + std::to_string(response.status) + " " + std::string(response.reason) + "\r\n";
    for (HttpHeader const& header : response.headers)
        head += header.name + ": " + header.value + "\r\n";
    head += "\r\n";
    std::fwrite(head.data(), 1, head.size(), stdout);
    std::fwrite(response.body.data(), 1, response.body.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int assets(Args args)
{
    if (!args.empty()) {
        std::fputs("usage: orbelwick-inspect assets\n", stderr);
        return 2;
    }
    AssetTable const table = embedded_asset_table();
    nlohmann::ordered_json json;
    json["hash_seed"] = table.assets.hash_seed;
    json["displacements"] = nlohmann::ordered_json::array();
    for (DisplacementPair const& pair : table.assets.displacements)
        json["displacements"].push_back({ pair.d1, pair.d2 });
    json["entries"] = nlohmann::ordered_json::array();
    for (AssetEntry const& entry : table.assets.entries)
        json["entries"].push_back({ { "key", std::string(entry.key) }, { "stored", base64(entry.value) } });
    std::string const text = json.dump(2) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}
