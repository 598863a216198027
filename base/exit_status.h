// The process exit statuses, in one place.
#pragma once

namespace orbelwick {

enum class ExitStatus : int {
    // The event loop ended normally: the last window closed.
    Success = 0,
    // Any fatal start-up failure.
    StartupFailure = 101,
};

}
