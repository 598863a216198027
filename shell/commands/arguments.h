// Reading a call's arguments: named fields of the JSON object a page sends.
#pragma once

#include "base/result.h"
#include "shell/bridge/call_pipeline.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {

// Each fails with "invalid argument `<name>` of command <command>: <what is wrong>" when
// the field is missing or of another type; the optional_* forms answer nullopt for a
// missing field or a null.
Result<std::string> string_argument(CommandInvocation const& call, std::string_view name);
Result<std::optional<std::string>> optional_string_argument(
    CommandInvocation const& call, std::string_view name);
Result<std::vector<std::string>> string_list_argument(CommandInvocation const& call, std::string_view name);
Result<std::uint32_t> id_argument(CommandInvocation const& call, std::string_view name);

}
