// Access resolution: the authority's work for every call from a page.
#include "settings/authority.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace orbelwick {
namespace {

Authority const& program_authority()
{
    static auto const authority = build_authority();
    if (!authority)
        std::abort();
    return **authority;
}

void access_admitted(benchmark::State& state)
{
    Authority const& authority = program_authority();
    CallerOrigin const caller = CallerOrigin::local();
    for (auto _ : state) {
        auto grants = authority.resolve_access("plugin:window|title", "main", "main", caller);
        benchmark::DoNotOptimize(grants);
    }
}
BENCHMARK(access_admitted);

// A granted key from the hosted application's page: no grant is remote.
void access_refused_remote(benchmark::State& state)
{
    Authority const& authority = program_authority();
    CallerOrigin const caller = CallerOrigin::remote("https://attendance.orbelwick.com/login");
    for (auto _ : state) {
        auto grants = authority.resolve_access("plugin:window|title", "main", "main", caller);
        benchmark::DoNotOptimize(grants);
    }
}
BENCHMARK(access_refused_remote);

// A catalogue command outside the default permission sets: no entry in the table.
void access_refused_unknown_key(benchmark::State& state)
{
    Authority const& authority = program_authority();
    CallerOrigin const caller = CallerOrigin::local();
    for (auto _ : state) {
        auto grants = authority.resolve_access("plugin:window|set_title", "main", "main", caller);
        benchmark::DoNotOptimize(grants);
    }
}
BENCHMARK(access_refused_unknown_key);

}
}
