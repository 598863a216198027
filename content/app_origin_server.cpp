#include "content/app_origin_server.h"

#include "content/asset_key.h"
#include "content/content_type.h"
#include "content/policy.h"
#include "content/request_path.h"
#include "content/utf8_repair.h"

#include <optional>
#include <string>

namespace orbelwick {

namespace {

constexpr std::string_view log_target = "orbelwick::app_origin";

struct FoundAsset {
    std::string key;
    std::vector<std::uint8_t> bytes;
};

std::optional<FoundAsset> probe(Assets const& assets, std::string const& path)
{
    std::string key = asset_key_of(path);
    std::optional<std::vector<std::uint8_t>> bytes = assets.get(key);
    if (!bytes)
        return std::nullopt;
    return FoundAsset { std::move(key), std::move(*bytes) };
}

void debug(DiagnosticSink const& diagnostics, std::string const& path, std::string_view fallback)
{
    if (diagnostics)
        diagnostics(DiagnosticLevel::Debug, log_target,
            "Asset `" + path + "` not found; fallback to " + std::string(fallback));
}

std::optional<FoundAsset> find_with_fallbacks(
    Assets const& assets, std::string const& path, DiagnosticSink const& diagnostics)
{
    if (auto found = probe(assets, path))
        return found;
    debug(diagnostics, path, path + ".html");
    if (auto found = probe(assets, path + ".html"))
        return found;
    debug(diagnostics, path, path + "/index.html");
    if (auto found = probe(assets, path + "/index.html"))
        return found;
    debug(diagnostics, path, "index.html");
    return probe(assets, "index.html");
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return { text.begin(), text.end() }; }

AppOriginResponse not_found(
    std::string const& path, std::string_view origin, DiagnosticSink const& diagnostics)
{
    if (diagnostics)
        diagnostics(DiagnosticLevel::Error, log_target, "AssetNotFound(\"" + path + "\")");
    return {
        500,
        "Internal Server Error",
        { { "Content-Type", "text/plain" }, { "Access-Control-Allow-Origin", std::string(origin) } },
        bytes_of("asset not found: " + path),
    };
}

}

AppOriginResponse serve_app_origin_request(Assets const& assets, ServingPolicy const& policy,
    std::string_view request_url, std::string_view origin, DiagnosticSink const& diagnostics)
{
    std::string const path = request_path_of(request_url, origin);
    std::optional<FoundAsset> found = find_with_fallbacks(assets, path, diagnostics);
    if (!found)
        return not_found(path, origin, diagnostics);

    std::optional<std::string> policy_header;
    std::vector<std::uint8_t> body = std::move(found->bytes);
    if (found->key.ends_with(".html")) {
        std::string page
            = utf8_repair(std::string_view(reinterpret_cast<char const*>(body.data()), body.size()));
        if (policy.content_security_policy) {
            std::vector<PolicyHash> const hashes = assets.policy_hashes_for(found->key);
            policy_header = apply_policy_steps(
                page, *policy.content_security_policy, policy.asset_policy_switch, hashes);
        }
        body = bytes_of(page);
    }

    AppOriginResponse response { 200, "OK", {}, {} };
    if (policy.extra_response_headers)
        response.headers = *policy.extra_response_headers;
    response.headers.push_back({ "Access-Control-Allow-Origin", std::string(origin) });
    response.headers.push_back({ "Content-Type", std::string(content_type_for(body, path)) });
    if (policy_header)
        response.headers.push_back({ "Content-Security-Policy", std::move(*policy_header) });
    response.body = std::move(body);
    return response;
}

}
