#include "shell/win32/hosted_site.h"

#include "shell/desktop/site_origin.h"

#ifndef ORBELWICK_HOSTED_HOST
#    error "the build names the hosted host in ORBELWICK_HOSTED_HOST"
#endif

namespace orbelwick::win32 {

std::string_view hosted_host() { return ORBELWICK_HOSTED_HOST; }

std::string const& hosted_origin()
{
    static std::string const origin = hosted_origin_of(hosted_host());
    return origin;
}

}
