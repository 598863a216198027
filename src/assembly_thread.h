// A named thread with an explicit stack reservation, used once per run to assemble the
// application context off the main thread.
#pragma once

#include "base/result.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace orbelwick {

// The context-assembly thread's stack: 8 MiB, reserved explicitly when it starts.
inline constexpr std::size_t assembly_thread_stack_bytes = 8 * 1024 * 1024;

// Its name. Linux keeps only the first 15 bytes as the kernel's thread name.
inline constexpr std::string_view assembly_thread_name = "morva: generating the application context";

// Starts `work` on a new thread named `name` with `stack_bytes` reserved and waits, without a
// time limit, for it to end. Fails only when the thread cannot be created; the error then
// carries the operating system's description.
Result<void> run_on_thread_and_wait(
    std::string_view name, std::size_t stack_bytes, std::function<void()> work);

}
