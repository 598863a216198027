// The window-description reader on the program's own `main` record.
#include "settings/window_description.h"

#include <benchmark/benchmark.h>

namespace orbelwick {
namespace {

void window_description_read_value(benchmark::State& state)
{
    nlohmann::json const description = write_window_description(main_window_record());
    for (auto _ : state) {
        auto record = read_window_description(description);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(window_description_read_value);

// The same description from its JSON text: parsing included.
void window_description_read_text(benchmark::State& state)
{
    std::string const text = write_window_description(main_window_record()).dump();
    for (auto _ : state) {
        auto record = read_window_description_text(text);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(window_description_read_text);

}
}
