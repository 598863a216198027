// Serving the app origin, beside the Brotli decode every answer costs and a plain copy of
// the same page.
#include "content/app_origin.h"
#include "content/app_origin_server.h"
#include "content/brotli_decode.h"
#include "content/embedded_assets.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace orbelwick {
namespace {

Assets const& program_assets()
{
    static Assets const assets(embedded_asset_table());
    return assets;
}

void serve(benchmark::State& state, std::string const& path)
{
    Assets const& assets = program_assets();
    ServingPolicy const policy;
    std::string const origin = linux_app_origin();
    std::string const url = origin + path;
    for (auto _ : state) {
        AppOriginResponse response = serve_app_origin_request(assets, policy, url, origin);
        benchmark::DoNotOptimize(response);
    }
}

void app_origin_request_root(benchmark::State& state) { serve(state, "/"); }
BENCHMARK(app_origin_request_root)->Name("app_origin_request/root");

void app_origin_request_index_html(benchmark::State& state) { serve(state, "/index.html"); }
BENCHMARK(app_origin_request_index_html)->Name("app_origin_request/index_html");

// "/login" misses three probes ("/login", "/login.html", "/login/index.html") before the
// start page.
void app_origin_request_miss(benchmark::State& state) { serve(state, "/login"); }
BENCHMARK(app_origin_request_miss)->Name("app_origin_request/miss_falls_back");

void brotli_decode_start_page(benchmark::State& state)
{
    auto const stream = program_assets().entries().front().value;
    for (auto _ : state) {
        auto page = brotli_decode(stream);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(brotli_decode_start_page);

// The same bytes copied into a new buffer: what an answer would cost if the page were
// stored uncompressed.
void memcpy_start_page(benchmark::State& state)
{
    auto const page = program_assets().get("/index.html").value();
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(page.size());
        std::memcpy(copy.data(), page.data(), page.size());
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(memcpy_start_page);

}
}
