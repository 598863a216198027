// Prints the app-origin answer for the URL in argv[1] from the table linked in: status line,
// headers, a blank line and the body, for the browser test to replay over HTTP.
#include "content/app_origin.h"
#include "content/app_origin_server.h"
#include "content/embedded_assets.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace orbelwick;
    if (argc != 2)
        return 2;
    std::optional<std::string> const origin = app_origin_of_url(argv[1]);
    if (!origin)
        return 2;
    Assets const assets(embedded_asset_table());
    AppOriginResponse const response = serve_app_origin_request(assets, ServingPolicy {}, argv[1], *origin);
    std::string head
        = "HTTP/1.1 " + std::to_string(response.status) + " " + std::string(response.reason) + "\r\n";
    for (HttpHeader const& header : response.headers)
        head += header.name + ": " + header.value + "\r\n";
    head += "\r\n";
    std::fwrite(head.data(), 1, head.size(), stdout);
    std::fwrite(response.body.data(), 1, response.body.size(), stdout);
    return 0;
}
