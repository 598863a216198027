/*
 * Checks how the table of base directories is built from a lookup that answers, for each kind of
 * user folder, a path or nothing. The program's own folders are derived from the user's by adding
 * the identifier, with the separator of the given style. Two made-up users show what happens when
 * folders coincide or are absent.
 */
#include "shell/commands/path_folders.h"

#include <gtest/gtest.h>

#include <map>

namespace orbelwick {
namespace {

using Folders = std::map<std::string, std::string, std::less<>>;

TEST(PathFolders, TheProgramsFoldersInsideTheUsersWithTheStylesSeparator)
{
    // A Linux user: data and local data are one folder; no Public folder.
    PathEnvironment const linux = path_environment_of(
        PathStyle::Posix, "/work", "com.example.app", [](UserFolder folder) -> std::optional<std::string> {
            switch (folder) {
            case UserFolder::Home:
                return "/home/ada";
            case UserFolder::Data:
            case UserFolder::LocalData:
                return "/home/ada/.local/share";
            case UserFolder::Cache:
                return "/home/ada/.cache";
            case UserFolder::Config:
                return "/home/ada/.config";
            case UserFolder::Download:
                return "/home/ada/Downloads";
            // Having no answer is normal, not an error: the folder's name is then left out of the
            // table.
            default:
                return std::nullopt;
            }
        });
    EXPECT_EQ(linux.style, PathStyle::Posix);
    EXPECT_EQ(linux.current_dir, "/work");
    // Compares the whole table, so a surplus entry fails as well as a missing one.
    EXPECT_EQ(linux.base_directories,
        (Folders { { "home", "/home/ada" }, { "data", "/home/ada/.local/share" },
            { "localData", "/home/ada/.local/share" }, { "cache", "/home/ada/.cache" },
            { "config", "/home/ada/.config" }, { "download", "/home/ada/Downloads" },
            { "appData", "/home/ada/.local/share/com.example.app" },
            { "appLocalData", "/home/ada/.local/share/com.example.app" },
            { "appCache", "/home/ada/.cache/com.example.app" },
            { "appConfig", "/home/ada/.config/com.example.app" },
            { "appLog", "/home/ada/.local/share/com.example.app/logs" } }));

    // A Windows user without a roaming folder: no appData, no appConfig.
    PathEnvironment const windows = path_environment_of(
        PathStyle::Windows, "C:\\", "com.example.app", [](UserFolder folder) -> std::optional<std::string> {
            // One folder serves both kinds, so appLocalData and appCache below come out equal.
            if (folder == UserFolder::LocalData || folder == UserFolder::Cache)
                return "C:\\Users\\ada\\AppData\\Local";
            // The resource folder is passed on as it is; no identifier is added to it.
            if (folder == UserFolder::Resource)
                return "C:\\Programs\\Example";
            return std::nullopt;
        });
    // This case tells local data from data: appLog is present although there is no data folder, so
    // it is built from local data, as local data, then the identifier, then "logs". With no Data
    // and no Config answer, the folders built on them are absent too.
    EXPECT_EQ(windows.base_directories,
        (Folders { { "localData", "C:\\Users\\ada\\AppData\\Local" },
            { "cache", "C:\\Users\\ada\\AppData\\Local" }, { "resource", "C:\\Programs\\Example" },
            { "appLocalData", "C:\\Users\\ada\\AppData\\Local\\com.example.app" },
            { "appCache", "C:\\Users\\ada\\AppData\\Local\\com.example.app" },
            { "appLog", "C:\\Users\\ada\\AppData\\Local\\com.example.app\\logs" } }));
}

}
}
