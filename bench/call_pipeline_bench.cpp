// The whole call pipeline for one page call: key check, caller origin, access, dispatch.
#include "settings/authority.h"
#include "shell/bridge/call_pipeline.h"
#include "shell/commands/core_registry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace orbelwick {
namespace {

constexpr char const* invocation_key = "0123456789abcdefghij";

class DiscardingSink : public EventSink {
public:
    void deliver(EventDelivery const&) override { }
};

struct Pipeline {
    std::unique_ptr<Authority> authority;
    DiscardingSink sink;
    std::unique_ptr<CallPipeline> pipeline;

    Pipeline()
    {
        auto built = build_authority();
        if (!built)
            std::abort();
        authority = std::move(*built);
        auto events = std::make_shared<EventBus>(sink);
        pipeline = std::make_unique<CallPipeline>(*authority, invocation_key,
            make_core_registry(orbelwick_app_info(), PathEnvironment { PathStyle::Posix, "/", {} }, events));
    }
};

CallPipeline const& program_pipeline()
{
    static Pipeline const pipeline;
    return *pipeline.pipeline;
}

PageCall call_from(std::string command, std::string page_url)
{
    return PageCall { std::move(command), nlohmann::json::object(), "main", "main", std::move(page_url),
        invocation_key };
}

void run(benchmark::State& state, PageCall const& call, CallAnswer::Kind expected)
{
    CallPipeline const& pipeline = program_pipeline();
    auto const first = pipeline.handle(call);
    if (!first || first->kind != expected) {
        state.SkipWithError("the call was not answered as expected");
        return;
    }
    for (auto _ : state) {
        auto answer = pipeline.handle(call);
        benchmark::DoNotOptimize(answer);
    }
}

// The start page asking for the application's version: admitted, answered by `app`.
void pipeline_admitted(benchmark::State& state)
{
    run(state, call_from("plugin:app|version", "orbelwick://localhost/index.html"), CallAnswer::Kind::Value);
}
BENCHMARK(pipeline_admitted);

// The hosted login page asking the same: refused with the ACL message.
void pipeline_refused(benchmark::State& state)
{
    run(state, call_from("plugin:app|version", "https://attendance.orbelwick.com/login"),
        CallAnswer::Kind::Error);
}
BENCHMARK(pipeline_refused);

}
}
