/*
 * Wraps libspng, libpng and stb behind one shape of function, so a benchmark can swap them freely.
 * Encoders turn an engine::Image of 8-bit RGB or RGBA into a complete PNG in a vector; decoders
 * turn PNG bytes back into an image of 3 or 4 channels, whatever layout the file stores. A failure
 * reported by a library comes back as nullopt. The callbacks at the top move bytes between the
 * libraries and the vector or span of the caller. Calls share no state except stb's global encoder
 * settings, so two encodeStb calls must not overlap.
 */
#include "bench/image/CandidateCodecs.h"

#include <png.h>
#include <spng.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace bench {
namespace {

// PNG colour type 6 is RGB with alpha and 2 is plain RGB. Anything but 4 channels is labelled RGB,
// so callers must pass images of 3 or 4 channels.
int colourType(const engine::Image& image) {
    return image.channels == 4 ? 6 : 2;
}

// ---- libspng -------------------------------------------------------------------------------------

struct SpngDeleter {
    // Lets every early return in the spng functions release the context without its own cleanup.
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngPtr = std::unique_ptr<spng_ctx, SpngDeleter>;

// ---- libpng --------------------------------------------------------------------------------------

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    // The pointer is the vector given to png_set_write_fn. libpng calls this many times for one
    // file, so each call has to append rather than assign.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Read position for libpng, which pulls its input in small pieces. The offset never passes
// bytes.size().
struct ReadCursor {
    std::span<const uint8_t> bytes;
    size_t offset = 0;
};

void readFromCursor(png_structp png, png_bytep data, png_size_t length) {
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    // Subtracting cannot wrap because offset stays within the size, while offset + length could
    // overflow. png_error does not return: it jumps to the setjmp in decodeLibpng, so the copy
    // below never reads past the end.
    if (length > cursor->bytes.size() - cursor->offset) png_error(png, "truncated");
    std::memcpy(data, cursor->bytes.data() + cursor->offset, length);
    cursor->offset += length;
}

// ---- stb -----------------------------------------------------------------------------------------

void stbAppend(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

std::optional<std::vector<uint8_t>> encodeSpng(const engine::Image& image, PngSettings settings) {
    SpngPtr ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) return std::nullopt;
    // Makes the context keep the output in memory, which spng_get_png_buffer relies on further
    // down.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, settings.level);
    if (settings.subFilterOnly) spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(image.width);
    ihdr.height = static_cast<uint32_t>(image.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = static_cast<uint8_t>(colourType(image));
    if (spng_set_ihdr(ctx.get(), &ihdr)) return std::nullopt;
    // SPNG_FMT_PNG says the pixels already have the layout declared in the header, so nothing is
    // converted. SPNG_ENCODE_FINALIZE writes the closing chunk; without it the PNG would be
    // incomplete.
    if (spng_encode_image(ctx.get(), image.pixels.data(), image.pixels.size(), SPNG_FMT_PNG,
                          SPNG_ENCODE_FINALIZE))
        return std::nullopt;
    size_t length = 0;
    int error = 0;
    // Ownership of the buffer passes to the caller. It comes from the C allocator, hence the copy
    // into a vector and then std::free.
    auto* buffer = static_cast<uint8_t*>(spng_get_png_buffer(ctx.get(), &length, &error));
    if (!buffer) return std::nullopt;
    std::vector<uint8_t> out(buffer, buffer + length);
    std::free(buffer);
    return out;
}

std::optional<engine::Image> decodeSpng(std::span<const uint8_t> png) {
    SpngPtr ctx(spng_ctx_new(0));
    if (!ctx || spng_set_png_buffer(ctx.get(), png.data(), png.size())) return std::nullopt;
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr)) return std::nullopt;
    spng_trns trns{};
    // Types 4 and 6 store alpha per pixel. Other types can still be transparent through a tRNS
    // chunk, for which spng_get_trns returns 0, so a palette image with tRNS becomes RGBA.
    const bool alpha = ihdr.color_type == 4 || ihdr.color_type == 6 || spng_get_trns(ctx.get(), &trns) == 0;
    const int format = alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    size_t size = 0;
    if (spng_decoded_image_size(ctx.get(), format, &size)) return std::nullopt;
    engine::Image image;
    image.width = static_cast<int>(ihdr.width);
    image.height = static_cast<int>(ihdr.height);
    image.channels = alpha ? 4 : 3;
    image.pixels.resize(size);
    // SPNG_DECODE_TRNS applies the tRNS chunk to the alpha channel; without it those pixels would
    // come out opaque.
    if (spng_decode_image(ctx.get(), image.pixels.data(), size, format, SPNG_DECODE_TRNS))
        return std::nullopt;
    return image;
}

std::optional<std::vector<uint8_t>> encodeLibpng(const engine::Image& image, PngSettings settings) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    // An error inside libpng jumps back here with a non-zero value and takes the cleanup branch.
    // The vectors are constructed above this line, so the return in that branch destroys them
    // normally.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &out, appendToVector, nullptr);
    png_set_compression_level(png, settings.level);
    if (settings.subFilterOnly) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 image.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // libpng asks for non-const row pointers but only reads them when writing without transforms.
    // They point into the image itself, so no pixels are copied.
    for (int y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.at(0, y));
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::optional<engine::Image> decodeLibpng(std::span<const uint8_t> bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    ReadCursor cursor{bytes};
    // Declared before setjmp so a longjmp out of libpng leaves them in a defined state.
    engine::Image image;
    std::vector<png_bytep> rows;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &cursor, readFromCursor);
    png_read_info(png, info);
    // These calls bring every input to 8 bits with 3 or 4 channels: palettes and tRNS are
    // expanded, 16-bit samples cut to 8, and grey turned into RGB. They must come after
    // png_read_info and before png_read_update_info, which makes the channel count read below
    // describe the converted rows. An 8-bit grey file thus reports 3.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.channels = png_get_channels(png, info);
    // rowBytes needs the final width and channels, so sizing comes after them. The row pointers
    // refer into this buffer, which must not be resized until the read is done.
    image.pixels.resize(image.rowBytes() * static_cast<size_t>(image.height));
    rows.resize(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[y] = image.at(0, y);
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data also takes the error path.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

std::optional<std::vector<uint8_t>> encodeStb(const engine::Image& image, PngSettings settings) {
    // stb's deflate has its own quality scale (at least 5, default 8); these globals are what libstb exports.
    stbi_write_png_compression_level = settings.level <= 1 ? 5 : 8;
    stbi_write_force_png_filter = settings.subFilterOnly ? 1 : -1;
    std::vector<uint8_t> out;
    const int ok = stbi_write_png_to_func(stbAppend, &out, image.width, image.height, image.channels,
                                          image.pixels.data(), static_cast<int>(image.rowBytes()));
    // The defaults go back before the result is checked, so a failed encode does not leak its
    // settings into the next one.
    stbi_write_png_compression_level = 8;
    stbi_write_force_png_filter = -1;
    if (!ok) return std::nullopt;
    return out;
}

std::optional<engine::Image> decodeStb(std::span<const uint8_t> png) {
    int width = 0, height = 0, stored = 0;
    const auto length = static_cast<int>(png.size());
    if (!stbi_info_from_memory(png.data(), length, &width, &height, &stored)) return std::nullopt;
    // stb counts grey with alpha as 2 channels and RGBA as 4, so those keep alpha and the rest
    // become RGB.
    const int channels = (stored == 2 || stored == 4) ? 4 : 3;
    // The last argument forces the output layout, while stored still receives the count in the
    // file. That is why the image takes its channel count from channels.
    stbi_uc* data = stbi_load_from_memory(png.data(), length, &width, &height, &stored, channels);
    if (!data) return std::nullopt;
    engine::Image image;
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.pixels.assign(data, data + image.rowBytes() * static_cast<size_t>(height));
    stbi_image_free(data);
    return image;
}

} // namespace bench
