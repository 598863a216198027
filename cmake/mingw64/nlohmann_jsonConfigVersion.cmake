# Accepts any 3.x request (the headers' own version is read by nlohmann_jsonConfig.cmake).
set(PACKAGE_VERSION 3.11.2)
if(PACKAGE_FIND_VERSION_MAJOR STREQUAL "3" OR NOT PACKAGE_FIND_VERSION)
    set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
