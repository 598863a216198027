#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace orbelwick {

// nlohmann::json::parse over `text`, with the same callback and exception choice. Every reader
// of JSON text calls this one function, so the parser is compiled in one file only: each file
// that instantiated it would also keep its own copy of the parser's messages.
nlohmann::json parse_json_text(std::string_view text,
    nlohmann::json::parser_callback_t const& callback = nullptr, bool allow_exceptions = true);

}
