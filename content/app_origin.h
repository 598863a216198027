// The app origin: the private origin under which the shell serves the asset table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbelwick {

// The name of the shell's own app scheme; on Windows it is also the first label of the
// app origin's host.
inline constexpr std::string_view app_scheme = "orbelwick";

// The reserved loopback domain suffix that ends every private host the shell serves.
inline constexpr std::string_view loopback_suffix = ".localhost";

enum class AppOriginScheme {
    Http,
    Https,
};

// Windows form: "http://orbelwick.localhost" (or https when the window uses the https scheme).
inline std::string windows_app_origin(AppOriginScheme scheme = AppOriginScheme::Http)
{
    return std::string(scheme == AppOriginScheme::Https ? "https://" : "http://") + std::string(app_scheme)
        + std::string(loopback_suffix);
}

// Linux form: the app scheme registered as a WebKit URI scheme with host "localhost".
inline std::string linux_app_origin() { return std::string(app_scheme) + "://localhost"; }

// The app origin that `url` is under, in any of its forms (the Windows form with "http" or
// "https", or the Linux form), or nullopt when the URL is under none of them. The origin must be
// followed by the end of the URL or by "/", "?" or "#".
inline std::optional<std::string> app_origin_of_url(std::string_view url)
{
    for (std::string origin : { windows_app_origin(AppOriginScheme::Http),
             windows_app_origin(AppOriginScheme::Https), linux_app_origin() }) {
        if (url.starts_with(origin)
            && (url.size() == origin.size()
                || std::string_view("/?#").find(url[origin.size()]) != std::string_view::npos))
            return origin;
    }
    return std::nullopt;
}

}
