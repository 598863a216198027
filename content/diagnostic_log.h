// The content subsystem's diagnostics. The program installs no sink, so nothing is written;
// tests and tools may pass one to see what the server reports.
#pragma once

#include <functional>
#include <string_view>

namespace orbelwick {

enum class DiagnosticLevel {
    Debug,
    Error,
};

// Receives each diagnostic with the name it is filed under ("orbelwick::app_origin").
using DiagnosticSink
    = std::function<void(DiagnosticLevel level, std::string_view target, std::string_view message)>;

}
