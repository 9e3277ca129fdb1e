#include "engine/image/PngCodec.h"

#include <png.h>
#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"

// libpng won the measurement against libspng and stb (bench/image): a few to fifteen percent faster
// than libspng at the same settings, encode and decode, and several times faster than stb's encoder.

namespace engine {
namespace {

// zlib level 1 with the SUB filter only: the fastest encode we measured, so saving a livery does not
// stall a frame; the files are larger than level 6 with adaptive filters but stay lossless.
constexpr int kCompressionLevel = 1;
constexpr int kFilter = PNG_FILTER_SUB;

// Ancillary chunks (text, ICC profiles) are held in memory by libpng; image data is not.
constexpr png_alloc_size_t kChunkMemoryLimit = png_alloc_size_t{16} << 20;
constexpr png_uint_32 kChunkCountLimit = 1000;

struct StbDeleter {
    void operator()(stbi_uc* data) const { stbi_image_free(data); }
};

std::optional<Image> fail(std::string* error, std::string message) {
    Log::error("PngCodec: cannot decode image: " + message);
    if (error) *error = std::move(message);
    return std::nullopt;
}

bool sizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= PngCodec::kMaxDimension && height <= PngCodec::kMaxDimension &&
           width * height <= PngCodec::kMaxPixels;
}

std::string sizeText(int64_t width, int64_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// libpng reports errors by longjmp. Everything a longjmp could leave half-changed lives in this
// struct, owned by a caller frame outside the setjmp, and the frames libpng jumps over hold no
// objects with destructors.
struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string error;
    // Reading
    std::span<const uint8_t> input;
    size_t offset = 0;
    Image image;
    // Writing
    const Image* source = nullptr;
    std::vector<uint8_t>* output = nullptr;
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    session->error = message ? message : "unknown libpng error";
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {} // benign (odd ancillary chunks); the image still reads

void readInput(png_structp png, png_bytep data, png_size_t length) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    if (length > session->input.size() - session->offset) png_error(png, "file is cut short");
    std::memcpy(data, session->input.data() + session->offset, length);
    session->offset += length;
}

void writeOutput(png_structp png, png_bytep data, png_size_t length) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    session->output->insert(session->output->end(), data, data + length);
}

void flushOutput(png_structp) {}

// Returns false with session.error set. Holds the setjmp, so it touches state only through `session`.
bool readPng(PngSession& session) {
    if (setjmp(png_jmpbuf(session.png))) return false;
    png_set_user_limits(session.png, PngCodec::kMaxDimension, PngCodec::kMaxDimension);
    png_set_chunk_malloc_max(session.png, kChunkMemoryLimit);
    png_set_chunk_cache_max(session.png, kChunkCountLimit);
    png_set_read_fn(session.png, &session, readInput);
    png_read_info(session.png, session.info);

    const png_uint_32 width = png_get_image_width(session.png, session.info);
    const png_uint_32 height = png_get_image_height(session.png, session.info);
    if (!sizeAllowed(width, height)) {
        session.error = "PNG of " + sizeText(width, height) + " is larger than the decoder accepts";
        return false;
    }
    // Palette and grey expand to RGB, transparency (tRNS) to an alpha channel, 16-bit samples to 8.
    png_set_expand(session.png);
    png_set_strip_16(session.png);
    png_set_gray_to_rgb(session.png);
    const int passes = png_set_interlace_handling(session.png);
    png_read_update_info(session.png, session.info);

    Image& image = session.image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.channels = png_get_channels(session.png, session.info);
    const size_t rowBytes = image.rowBytes();
    if (png_get_rowbytes(session.png, session.info) != rowBytes ||
        (image.channels != 3 && image.channels != 4)) {
        session.error = "unexpected PNG layout after expansion";
        return false;
    }
    const size_t total = rowBytes * height;
    // Rows are read one at a time and the buffer grows with them, so a truncated file claiming a huge
    // size costs only the rows it really holds. Interlaced passes revisit rows, so those get it all.
    image.pixels.reserve(total);
    if (passes > 1) image.pixels.resize(total);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            if (image.pixels.size() < (y + 1) * rowBytes) image.pixels.resize((y + 1) * rowBytes);
            png_read_row(session.png, image.pixels.data() + y * rowBytes, nullptr);
        }
    }
    // Read on through the end chunk, so a file cut after its image data still counts as damaged.
    png_read_end(session.png, nullptr);
    return true;
}

bool writePng(PngSession& session) {
    if (setjmp(png_jmpbuf(session.png))) return false;
    const Image& image = *session.source;
    png_set_write_fn(session.png, &session, writeOutput, flushOutput);
    png_set_compression_level(session.png, kCompressionLevel);
    png_set_filter(session.png, PNG_FILTER_TYPE_BASE, kFilter);
    png_set_IHDR(session.png, session.info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8,
                 image.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(session.png, session.info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(session.png, image.at(0, y));
    png_write_end(session.png, nullptr);
    return true;
}

std::optional<Image> decodePng(std::span<const uint8_t> bytes, std::string* error) {
    PngSession session;
    session.input = bytes;
    session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, onPngError, onPngWarning);
    if (session.png) session.info = png_create_info_struct(session.png);
    if (!session.info) {
        png_destroy_read_struct(&session.png, nullptr, nullptr);
        return fail(error, "out of memory");
    }
    const bool ok = readPng(session);
    png_destroy_read_struct(&session.png, &session.info, nullptr);
    if (!ok) return fail(error, "bad PNG: " + session.error);
    return std::move(session.image);
}

std::optional<Image> decodeJpeg(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return fail(error, "JPEG file too large");
    const auto length = static_cast<int>(bytes.size());
    int width = 0, height = 0, stored = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &stored))
        return fail(error, std::string("bad JPEG header: ") + stbi_failure_reason());
    if (!sizeAllowed(width, height))
        return fail(error, "JPEG of " + sizeText(width, height) + " is larger than the decoder accepts");

    std::unique_ptr<stbi_uc, StbDeleter> data(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &stored, 3));
    if (!data) return fail(error, std::string("bad JPEG: ") + stbi_failure_reason());
    // stb_image re-reads the header; insist the image is the one its header announced.
    if (!sizeAllowed(width, height)) return fail(error, "bad JPEG: inconsistent size");
    Image image;
    image.width = width;
    image.height = height;
    image.channels = 3;
    image.pixels.assign(data.get(), data.get() + image.rowBytes() * static_cast<size_t>(height));
    return image;
}

} // namespace

bool PngCodec::looksLikePng(std::span<const uint8_t> bytes) {
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return bytes.size() >= 8 && std::equal(signature, signature + 8, bytes.begin());
}

bool PngCodec::looksLikeJpeg(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::optional<std::vector<uint8_t>> PngCodec::encode(const Image& image, std::string* error) {
    auto failEncode = [error](std::string message) -> std::optional<std::vector<uint8_t>> {
        Log::error("PngCodec: cannot encode image: " + message);
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (!image.valid())
        return failEncode("image " + sizeText(image.width, image.height) + " with " +
                          std::to_string(image.channels) + " channels and " +
                          std::to_string(image.pixels.size()) +
                          " pixel bytes is not a whole RGB24 or RGBA32 image");

    std::vector<uint8_t> out;
    out.reserve(image.pixels.size() / 4 + 1024);
    PngSession session;
    session.source = &image;
    session.output = &out;
    session.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, onPngError, onPngWarning);
    if (session.png) session.info = png_create_info_struct(session.png);
    if (!session.info) {
        png_destroy_write_struct(&session.png, nullptr);
        return failEncode("out of memory");
    }
    const bool ok = writePng(session);
    png_destroy_write_struct(&session.png, &session.info);
    if (!ok) return failEncode(session.error);
    return out;
}

std::optional<Image> PngCodec::decode(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.empty()) return fail(error, "no bytes");
    if (looksLikePng(bytes)) return decodePng(bytes, error);
    if (looksLikeJpeg(bytes)) return decodeJpeg(bytes, error);
    return fail(error, "not a PNG or JPEG file (" + std::to_string(bytes.size()) + " bytes)");
}

} // namespace engine
