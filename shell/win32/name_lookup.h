// This machine's own lookup of a host name, for the navigation guard: WebView2 says nothing
// of where a name leads before it sends a request there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orbelwick::win32 {

// The addresses `host` resolves to, as text ("127.0.0.1", "::1"); empty when it resolves to
// none. Waits for the system's resolver.
std::vector<std::string> addresses_of(std::string_view host);

}
