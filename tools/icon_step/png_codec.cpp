#include "tools/icon_step/png_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>

namespace orbelwick {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors by longjmp; the message is kept here for the Result.
void on_png_error(png_structp png, png_const_charp message)
{
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text)
        *text = message;
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) { }

class ReadStruct {
public:
    explicit ReadStruct(std::string* error_text)
        : m_png(png_create_read_struct(PNG_LIBPNG_VER_STRING, error_text, on_png_error, on_png_warning))
        , m_info(m_png ? png_create_info_struct(m_png) : nullptr)
    {
    }
    ~ReadStruct() { png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr); }
    ReadStruct(ReadStruct const&) = delete;
    ReadStruct& operator=(ReadStruct const&) = delete;

    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png;
    png_infop m_info;
};

class WriteStruct {
public:
    explicit WriteStruct(std::string* error_text)
        : m_png(png_create_write_struct(PNG_LIBPNG_VER_STRING, error_text, on_png_error, on_png_warning))
        , m_info(m_png ? png_create_info_struct(m_png) : nullptr)
    {
    }
    ~WriteStruct() { png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr); }
    WriteStruct(WriteStruct const&) = delete;
    WriteStruct& operator=(WriteStruct const&) = delete;

    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png;
    png_infop m_info;
};

void append_to_buffer(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) { }

// The longjmp-guarded steps own no C++ objects, so a libpng error skips no destructor.
bool read_header(png_structp png, png_infop info, std::FILE* file, bool& has_colour_chunk)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_read_info(png, info);
    has_colour_chunk = png_get_valid(png, info, PNG_INFO_gAMA | PNG_INFO_iCCP | PNG_INFO_cHRM) != 0;

    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(png_get_image_width(png, info)) * 4)
        png_error(png, "unexpected row layout after conversion to RGBA");
    return true;
}

bool read_rows(png_structp png, png_infop, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

bool encode(png_structp png, png_infop info, RgbaImage const& image, std::vector<png_bytep> const& rows,
    std::vector<std::uint8_t>& out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, append_to_buffer, flush_nothing);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    return true;
}

}

Result<RgbaImage> read_png_file(std::filesystem::path const& path)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return Error { "cannot open " + path.string() };
    std::string error_text = "not a PNG file";
    ReadStruct reader(&error_text);
    if (!reader.png() || !reader.info())
        return Error { "libpng could not start" };
    bool has_colour_chunk = false;
    if (!read_header(reader.png(), reader.info(), file.get(), has_colour_chunk))
        return Error { path.string() + ": " + error_text };
    if (has_colour_chunk)
        return Error { path.string() + ": gamma or colour-profile chunks are not allowed in the icon art" };
    RgbaImage image;
    image.width = png_get_image_width(reader.png(), reader.info());
    image.height = png_get_image_height(reader.png(), reader.info());
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    std::vector<png_bytep> rows(image.height);
    for (std::uint32_t y = 0; y < image.height; ++y)
        rows[y] = image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4;
    if (!read_rows(reader.png(), reader.info(), rows.data()))
        return Error { path.string() + ": " + error_text };
    return image;
}

Result<std::vector<std::uint8_t>> encode_png(RgbaImage const& image)
{
    if (image.width == 0 || image.height == 0
        || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return Error { "image size does not match its pixels" };
    std::string error_text;
    WriteStruct writer(&error_text);
    if (!writer.png() || !writer.info())
        return Error { "libpng could not start" };
    std::vector<png_bytep> rows(image.height);
    for (std::uint32_t y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4);
    std::vector<std::uint8_t> out;
    if (!encode(writer.png(), writer.info(), image, rows, out))
        return Error { "PNG encoding failed: " + error_text };
    return out;
}

}
