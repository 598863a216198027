// The fuzz targets: one entry function per input kind, each taking raw bytes.
//
// The same functions serve two callers: the libFuzzer programs (fuzz/libfuzzer_main.cpp,
// one per target, built with clang when ORBELWICK_BUILD_FUZZERS is on) and the corpus
// replay test (tests/fuzz), which runs every committed corpus file through its target in
// the ordinary test suite and so under the sanitizer builds too.
//
// An entry returns 0. It never throws; a broken invariant ends the process through
// fuzz_failure() (fuzz/fuzz_check.h), which is what both callers treat as a finding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orbelwick::fuzz {

using OneInput = int (*)(std::uint8_t const* data, std::size_t size);

// Text of an absolute URL -> parse_url(); a parsed URL must read back from its own text.
int url_parser(std::uint8_t const* data, std::size_t size);

// A glob pattern and a label separated by the first NUL byte -> GlobPattern.
int glob_match(std::uint8_t const* data, std::size_t size);

// JSON text of a window description -> read_window_description().
int window_description(std::uint8_t const* data, std::size_t size);

// A path -> asset_key_of().
int asset_key(std::uint8_t const* data, std::size_t size);

// A request URL -> serve_app_origin_request() over the program's own asset table.
int app_origin_request(std::uint8_t const* data, std::size_t size);

// A bridge message (JSON text, as a page posts it) -> PageCall -> CallPipeline::handle().
int call_pipeline(std::uint8_t const* data, std::size_t size);

// A message as the bridge's posting half writes it (a key, then the call) ->
// read_posted_bridge_message() -> CallPipeline::handle().
int posted_bridge_message(std::uint8_t const* data, std::size_t size);

// Text of a resolved address -> is_local_only_address().
int resolved_address(std::uint8_t const* data, std::size_t size);

// A file name as a server or page suggests it -> safe_download_name(), numbered_download_name().
int download_name(std::uint8_t const* data, std::size_t size);

struct FuzzTarget {
    // Also the name of its corpus folder, fuzz/corpus/<name>/.
    std::string_view name;
    OneInput one_input;
};

inline constexpr std::array fuzz_targets {
    FuzzTarget { "url_parser", &url_parser },
    FuzzTarget { "glob_match", &glob_match },
    FuzzTarget { "window_description", &window_description },
    FuzzTarget { "asset_key", &asset_key },
    FuzzTarget { "app_origin_request", &app_origin_request },
    FuzzTarget { "call_pipeline", &call_pipeline },
    FuzzTarget { "download_name", &download_name },
    FuzzTarget { "posted_bridge_message", &posted_bridge_message },
    FuzzTarget { "resolved_address", &resolved_address },
};

}
