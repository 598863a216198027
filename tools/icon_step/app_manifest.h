// The executable's application manifest: a single line of UTF-8 XML, no XML declaration.
// It only binds version 6 of the common controls (which provides TaskDialogIndirect and
// themed controls); DPI awareness is set at run time, before the first window.
#pragma once

#include <string_view>

namespace orbelwick {

inline constexpr std::string_view app_manifest
    = R"(<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">)"
      R"(<dependency><dependentAssembly>)"
      R"(<assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0" )"
      R"(processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>)"
      R"(</dependentAssembly></dependency></assembly>)";

}
