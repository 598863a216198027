#include "shell/commands/path.h"

#include "shell/commands/arguments.h"

#include <cctype>
#include <memory>
#include <utility>

namespace orbelwick {

namespace {

bool is_separator(PathStyle style, char c)
{
    switch (style) {
    case PathStyle::Posix:
        return c == '/';
    case PathStyle::Windows:
        return c == '/' || c == '\\';
    }
    return false;
}

char separator_of(PathStyle style)
{
    switch (style) {
    case PathStyle::Posix:
        return '/';
    case PathStyle::Windows:
        return '\\';
    }
    return '/';
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A path cut into its root and the rest.
struct RootedPath {
    // The device of a Windows path: "C:" or "\\server\share"; empty otherwise.
    std::string device;
    // The root as written out: "", "/", "\", "C:", "C:\", "\\server\share\".
    std::string root;
    bool absolute { false };
    std::string_view rest;
};

RootedPath split_root(PathStyle style, std::string_view path)
{
    RootedPath out;
    auto skip_separators = [&](std::size_t i) {
        while (i < path.size() && is_separator(style, path[i]))
            ++i;
        return i;
    };
    auto component_end = [&](std::size_t i) {
        while (i < path.size() && !is_separator(style, path[i]))
            ++i;
        return i;
    };

    switch (style) {
    case PathStyle::Posix:
        if (!path.empty() && path[0] == '/') {
            out.root = "/";
            out.absolute = true;
        }
        out.rest = path.substr(skip_separators(0));
        return out;
    case PathStyle::Windows:
        break;
    }

    if (path.size() >= 2 && is_separator(style, path[0]) && is_separator(style, path[1])) {
        // "\\server\share\rest": a UNC root, when both names are there.
        std::size_t const server = 2;
        std::size_t const server_end = component_end(server);
        std::size_t const share = skip_separators(server_end);
        std::size_t const share_end = component_end(share);
        if (server_end > server && share_end > share && share > server_end) {
            out.device = "\\\\" + std::string(path.substr(server, server_end - server)) + "\\"
                + std::string(path.substr(share, share_end - share));
            out.root = out.device + "\\";
            out.absolute = true;
            out.rest = path.substr(skip_separators(share_end));
            return out;
        }
    }
    if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') {
        out.device = std::string(path.substr(0, 2));
        if (path.size() >= 3 && is_separator(style, path[2])) {
            out.root = out.device + "\\";
            out.absolute = true;
            out.rest = path.substr(skip_separators(2));
        } else {
            out.root = out.device;
            out.rest = path.substr(2);
        }
        return out;
    }
    if (!path.empty() && is_separator(style, path[0])) {
        out.root = "\\";
        out.absolute = true;
    }
    out.rest = path.substr(skip_separators(0));
    return out;
}

// The components of `rest`, runs of separators counting as one.
std::vector<std::string_view> components_of(PathStyle style, std::string_view rest)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && is_separator(style, rest[i]))
            ++i;
        std::size_t const start = i;
        while (i < rest.size() && !is_separator(style, rest[i]))
            ++i;
        if (i > start)
            out.push_back(rest.substr(start, i - start));
    }
    return out;
}

std::string joined(PathStyle style, std::vector<std::string_view> const& parts, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += separator_of(style);
        out += parts[i];
    }
    return out;
}

bool same_device(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string without_trailing_separator(PathStyle style, std::string path, std::string_view root)
{
    while (path.size() > root.size() && is_separator(style, path.back()))
        path.pop_back();
    return path;
}

}

std::string path_dirname(PathStyle style, std::string_view path)
{
    RootedPath const split = split_root(style, path);
    auto const parts = components_of(style, split.rest);
    if (parts.size() <= 1)
        return split.root.empty() ? "." : split.root;
    return split.root + joined(style, parts, parts.size() - 1);
}

std::string path_basename(PathStyle style, std::string_view path, std::optional<std::string_view> suffix)
{
    RootedPath const split = split_root(style, path);
    auto const parts = components_of(style, split.rest);
    if (parts.empty()) {
        switch (style) {
        case PathStyle::Posix:
            return split.root;
        case PathStyle::Windows:
            return {};
        }
    }
    std::string_view name = parts.back();
    if (suffix && !suffix->empty() && name.size() > suffix->size() && name.ends_with(*suffix))
        name.remove_suffix(suffix->size());
    return std::string(name);
}

std::string path_extname(PathStyle style, std::string_view path)
{
    auto const parts = components_of(style, split_root(style, path).rest);
    if (parts.empty())
        return {};
    std::string_view const name = parts.back();
    if (name == "." || name == "..")
        return {};
    auto const dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return std::string(name.substr(dot));
}

bool path_is_absolute(PathStyle style, std::string_view path) { return split_root(style, path).absolute; }

std::string path_normalize(PathStyle style, std::string_view path)
{
    RootedPath const split = split_root(style, path);
    std::vector<std::string_view> kept;
    for (std::string_view part : components_of(style, split.rest)) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!split.absolute)
                kept.push_back(part);
            continue;
        }
        kept.push_back(part);
    }
    bool const trailing_separator = !split.rest.empty() && is_separator(style, split.rest.back());
    if (kept.empty() && split.absolute)
        return split.root;
    std::string out = split.root + (kept.empty() ? std::string(".") : joined(style, kept, kept.size()));
    if (trailing_separator)
        out += separator_of(style);
    return out;
}

std::string path_join(PathStyle style, std::vector<std::string> const& pieces)
{
    std::string out;
    for (auto const& piece : pieces) {
        if (piece.empty())
            continue;
        if (!out.empty())
            out += separator_of(style);
        out += piece;
    }
    return out.empty() ? "." : path_normalize(style, out);
}

std::string path_resolve(
    PathStyle style, std::vector<std::string> const& pieces, std::string_view current_dir)
{
    std::string device;
    std::string tail;
    bool absolute = false;
    // Takes one more piece on the left; true once the path is complete.
    auto prepend = [&](std::string_view piece) {
        if (piece.empty())
            return false;
        RootedPath const split = split_root(style, piece);
        if (!split.device.empty() && !device.empty() && !same_device(split.device, device))
            return false;
        if (device.empty())
            device = split.device;
        if (!absolute) {
            tail = tail.empty() ? std::string(split.rest)
                                : std::string(split.rest) + separator_of(style) + tail;
            absolute = split.absolute;
        }
        switch (style) {
        case PathStyle::Posix:
            return absolute;
        case PathStyle::Windows:
            return absolute && !device.empty();
        }
        return absolute;
    };

    bool complete = false;
    for (std::size_t i = pieces.size(); i > 0 && !complete; --i)
        complete = prepend(pieces[i - 1]);
    if (!complete) {
        if (!device.empty() && !same_device(split_root(style, current_dir).device, device)) {
            // A drive-relative path on a drive other than the current directory's: that
            // drive's root.
            prepend(device + "\\");
        } else {
            prepend(current_dir);
        }
    }

    std::string root;
    switch (style) {
    case PathStyle::Posix:
        root = absolute ? "/" : "";
        break;
    case PathStyle::Windows:
        root = device + (absolute ? "\\" : "");
        break;
    }
    std::string const normalized = path_normalize(style, root + tail);
    return without_trailing_separator(style, normalized, split_root(style, normalized).root);
}

void register_path_commands(CommandRegistry& registry, PathEnvironment environment)
{
    auto const env = std::make_shared<PathEnvironment const>(std::move(environment));
    PathStyle const style = env->style;

    // The commands that take one `path` and answer a text.
    auto one_path = [&](std::string_view name, std::string (*function)(PathStyle, std::string_view)) {
        registry.set(
            "path", name, [style, function](CommandInvocation const& call) -> Result<nlohmann::json> {
                auto path = string_argument(call, "path");
                if (!path)
                    return path.error();
                return nlohmann::json(function(style, *path));
            });
    };
    one_path("dirname", path_dirname);
    one_path("extname", path_extname);
    one_path("normalize", path_normalize);

    registry.set("path", "basename", [style](CommandInvocation const& call) -> Result<nlohmann::json> {
        auto path = string_argument(call, "path");
        if (!path)
            return path.error();
        auto ext = optional_string_argument(call, "ext");
        if (!ext)
            return ext.error();
        std::optional<std::string_view> suffix;
        if (*ext)
            suffix = **ext;
        return nlohmann::json(path_basename(style, *path, suffix));
    });
    registry.set("path", "is_absolute", [style](CommandInvocation const& call) -> Result<nlohmann::json> {
        auto path = string_argument(call, "path");
        if (!path)
            return path.error();
        return nlohmann::json(path_is_absolute(style, *path));
    });
    registry.set("path", "join", [style](CommandInvocation const& call) -> Result<nlohmann::json> {
        auto paths = string_list_argument(call, "paths");
        if (!paths)
            return paths.error();
        return nlohmann::json(path_join(style, *paths));
    });
    registry.set("path", "resolve", [env](CommandInvocation const& call) -> Result<nlohmann::json> {
        auto paths = string_list_argument(call, "paths");
        if (!paths)
            return paths.error();
        return nlohmann::json(path_resolve(env->style, *paths, env->current_dir));
    });
    registry.set("path", "resolve_directory", [env](CommandInvocation const& call) -> Result<nlohmann::json> {
        auto directory = string_argument(call, "directory");
        if (!directory)
            return directory.error();
        auto path = optional_string_argument(call, "path");
        if (!path)
            return path.error();
        auto base = env->base_directories.find(*directory);
        if (base == env->base_directories.end())
            return Error { "unknown base directory " + *directory };
        if (!*path)
            return nlohmann::json(base->second);
        return nlohmann::json(path_resolve(env->style, { base->second, **path }, env->current_dir));
    });
}

}
