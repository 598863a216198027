#include "shell/commands/path_folders.h"

#include <iterator>
#include <string_view>

namespace orbelwick {

namespace {

struct NamedFolder {
    std::string_view name;
    UserFolder folder;
};

constexpr NamedFolder user_folders[] = {
    { "home", UserFolder::Home },
    { "temp", UserFolder::Temp },
    { "data", UserFolder::Data },
    { "config", UserFolder::Config },
    { "localData", UserFolder::LocalData },
    { "cache", UserFolder::Cache },
    { "desktop", UserFolder::Desktop },
    { "document", UserFolder::Document },
    { "download", UserFolder::Download },
    { "audio", UserFolder::Audio },
    { "picture", UserFolder::Picture },
    { "public", UserFolder::Public },
    { "template", UserFolder::Template },
    { "video", UserFolder::Video },
    { "resource", UserFolder::Resource },
};

// Each folder at its own index, so that a folder's name is found by its value.
constexpr bool in_folder_order()
{
    for (std::size_t index = 0; index < std::size(user_folders); ++index) {
        if (static_cast<std::size_t>(user_folders[index].folder) != index)
            return false;
    }
    return std::size(user_folders) == static_cast<std::size_t>(UserFolder::Resource) + 1;
}
static_assert(in_folder_order());

struct ProgramFolder {
    std::string_view name;
    UserFolder inside;
    std::string_view below;
};

constexpr ProgramFolder program_folders[] = {
    { "appData", UserFolder::Data, "" },
    { "appConfig", UserFolder::Config, "" },
    { "appLocalData", UserFolder::LocalData, "" },
    { "appCache", UserFolder::Cache, "" },
    { "appLog", UserFolder::LocalData, "logs" },
};

}

PathEnvironment path_environment_of(
    PathStyle style, std::string current_dir, std::string const& identifier, FindUserFolder find)
{
    PathEnvironment environment { .style = style, .current_dir = std::move(current_dir) };
    char const separator = style == PathStyle::Windows ? '\\' : '/';
    auto& dirs = environment.base_directories;
    for (NamedFolder const& named : user_folders) {
        if (auto path = find(named.folder))
            dirs.emplace(named.name, std::move(*path));
    }
    for (ProgramFolder const& program : program_folders) {
        auto const user = dirs.find(user_folders[static_cast<int>(program.inside)].name);
        if (user == dirs.end())
            continue;
        std::string path = user->second + separator + identifier;
        if (!program.below.empty())
            path += separator + std::string(program.below);
        dirs.emplace(program.name, std::move(path));
    }
    return environment;
}

}
