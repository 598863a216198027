// orbelwick-inspect: prints what is compiled into the program and explains its answers.
// The program itself reads no arguments; this separate tool is for maintainers and scripts.
#include "tools/inspect/subcommands.h"

#include <cstdio>
#include <string_view>

namespace {

struct Subcommand {
    std::string_view name;
    std::string_view usage;
    int (*run)(orbelwick::inspect::Args);
};

constexpr Subcommand subcommands[] = {
    { "config", "config", orbelwick::inspect::config },
    { "window-description", "window-description FILE|-", orbelwick::inspect::window_description },
    { "permissions", "permissions", orbelwick::inspect::permissions },
    { "acl", "acl COMMAND WINDOW WEBVIEW PAGE_URL", orbelwick::inspect::acl },
    { "serve", "serve URL", orbelwick::inspect::serve },
    { "assets", "assets", orbelwick::inspect::assets },
};

int usage(std::FILE* out)
{
    std::fputs("usage: orbelwick-inspect SUBCOMMAND\n", out);
    for (auto const& s : subcommands)
        std::fprintf(out, "  orbelwick-inspect %.*s\n", static_cast<int>(s.usage.size()), s.usage.data());
    return out == stdout ? 0 : 2;
}

}

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage(stderr);
    std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help")
        return usage(stdout);
    for (auto const& s : subcommands) {
        if (s.name == name)
            return s.run(orbelwick::inspect::Args(argv + 2, static_cast<std::size_t>(argc - 2)));
    }
    std::fprintf(stderr, "orbelwick-inspect: unknown subcommand '%s'\n", argv[1]);
    return usage(stderr);
}
