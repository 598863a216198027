// What the web engine can do for the hosted login while the start page is still on its way:
// the start page sends the window there at once, so the name lookup and the connection to
// the hosted host need not wait for that navigation.
#pragma once

#include "shell/gtk/app_scheme.h"

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace orbelwick {

// The name in a host as the build gives it ("school.example:8443", "[2001:db8::1]"),
// without its port or an IPv6 literal's brackets.
std::string host_name_of(std::string_view host);

// Has the web engine look up the hosted host's name ahead of the first navigation there.
// Not for a context that reaches the web through a proxy: the proxy looks names up then,
// and a lookup of our own would go around it.
void prefetch_hosted_host(WebKitWebContext* context);

// The value of a "Link" response header that has the web engine open a connection to the
// hosted origin (rel=preconnect: name lookup, TCP and TLS, no request is sent).
std::string hosted_preconnect_link();

// `server`, whose first successful HTML answer carries hosted_preconnect_link(): the
// first app-origin document of a run is the start page. One hint is enough; every
// later navigation finds the connection, or makes its own.
SchemeServer with_hosted_preconnect(SchemeServer server);

}
