// orbelwick-icon-step: turns the committed icon art into build inputs.
//
//   orbelwick-icon-step pixels <32x32.png> <out.h>
//       the default window icon's 32 x 32 RGBA pixels as a constexpr array
#include "tools/icon_step/pixel_source.h"
#include "tools/icon_step/png_codec.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace orbelwick {
namespace {

constexpr std::uint32_t default_window_icon_size = 32;

int fail(std::string const& message)
{
    std::fprintf(stderr, "orbelwick-icon-step: %s\n", message.c_str());
    return 1;
}

bool write_file(std::filesystem::path const& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

int run_pixels(std::filesystem::path const& png, std::filesystem::path const& out)
{
    auto image = read_png_file(png);
    if (!image)
        return fail(image.error().message);
    if (image->width != default_window_icon_size || image->height != default_window_icon_size)
        return fail(png.string() + ": the default window icon must be 32 x 32 pixels");
    if (!write_file(out, pixel_source(*image)))
        return fail("cannot write " + out.string());
    return 0;
}

int usage()
{
    std::fputs("usage: orbelwick-icon-step pixels <32x32.png> <out.h>\n", stderr);
    return 2;
}

}
}

int main(int argc, char** argv)
{
    using namespace orbelwick;
    if (argc < 2)
        return usage();
    std::string_view const mode = argv[1];
    if (mode == "pixels" && argc == 4)
        return run_pixels(argv[2], argv[3]);
    return usage();
}
