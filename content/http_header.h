// One HTTP header of an app-origin response.
#pragma once

#include <string>

namespace orbelwick {

struct HttpHeader {
    std::string name;
    std::string value;

    friend bool operator==(HttpHeader const&, HttpHeader const&) = default;
};

}
