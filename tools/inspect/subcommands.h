// orbelwick-inspect: each subcommand lives in its own file and returns the exit status.
#pragma once

#include <span>
#include <string_view>

namespace orbelwick::inspect {

using Args = std::span<char const* const>;

int config(Args args);             // inspect_config.cpp
int window_description(Args args); // inspect_config.cpp
int acl(Args args);                // inspect_permissions.cpp
int permissions(Args args);        // inspect_permissions.cpp
int serve(Args args);              // inspect_content.cpp
int assets(Args args);             // inspect_content.cpp

}
