#include "shell/win32/name_lookup.h"

#include "shell/win32/wide_text.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <memory>

namespace orbelwick::win32 {

namespace {

// Winsock, started for as long as one lookup runs (WSAStartup counts its callers).
class WinsockUse {
public:
    WinsockUse()
    {
        WSADATA data {};
        m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockUse()
    {
        if (m_started)
            WSACleanup();
    }
    WinsockUse(WinsockUse const&) = delete;
    WinsockUse& operator=(WinsockUse const&) = delete;
    bool started() const { return m_started; }

private:
    bool m_started { false };
};

struct AddressListFree {
    void operator()(ADDRINFOW* list) const { FreeAddrInfoW(list); }
};

}

std::vector<std::string> addresses_of(std::string_view host)
{
    std::vector<std::string> addresses;
    WinsockUse const winsock;
    if (!winsock.started())
        return addresses;
    ADDRINFOW hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW* found = nullptr;
    if (GetAddrInfoW(to_wide(host).c_str(), nullptr, &hints, &found) != 0)
        return addresses;
    std::unique_ptr<ADDRINFOW, AddressListFree> const list(found);
    for (ADDRINFOW const* entry = found; entry; entry = entry->ai_next) {
        wchar_t text[INET6_ADDRSTRLEN] {};
        void const* address = nullptr;
        if (entry->ai_family == AF_INET)
            address = &reinterpret_cast<sockaddr_in const*>(entry->ai_addr)->sin_addr;
        else if (entry->ai_family == AF_INET6)
            address = &reinterpret_cast<sockaddr_in6 const*>(entry->ai_addr)->sin6_addr;
        if (address && InetNtopW(entry->ai_family, address, text, INET6_ADDRSTRLEN))
            addresses.push_back(to_utf8(text));
    }
    return addresses;
}

}
