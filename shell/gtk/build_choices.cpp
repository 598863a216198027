#include "shell/gtk/build_choices.h"

#ifndef ORBELWICK_HOSTED_HOST
#    error "the build names the hosted host in ORBELWICK_HOSTED_HOST"
#endif

namespace orbelwick {

// Weak, so that a test program's own definitions take their place at link time.
[[gnu::weak]] std::string_view build_hosted_host() { return ORBELWICK_HOSTED_HOST; }

[[gnu::weak]] bool build_uses_mock_capture_devices() { return false; }

}
