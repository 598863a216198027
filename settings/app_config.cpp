#include "settings/app_config.h"

namespace orbelwick {

Result<AppConfig> build_app_config() { return build_app_config_from(app_dev_server_url); }

Result<AppConfig> build_app_config_from(std::string_view dev_url_text)
{
    AppConfig config;
    config.identity.product_name = std::string(app_product_name);
    config.identity.version = std::string(app_version);
    config.identity.identifier = std::string(app_identifier);
    config.app.windows.push_back(main_window_record());

    auto dev_url = parse_url(dev_url_text);
    if (!dev_url)
        return Error { "invalid development server URL: " + dev_url.error().message };
    config.build.dev_url = std::move(*dev_url);
    // The window's "index.html" is already an app path in the platform's form.
    config.build.frontend_dist = path_from_utf8(app_frontend_folder);

    // Every packaging group starts from its defaults; only the icon list is set.
    for (auto icon : app_icon_list)
        config.packaging.icon.emplace_back(icon);
    return config;
}

}
