// libFuzzer target: arbitrary bytes through the PNG/JPEG decoder; a decoded image must be whole and,
// re-encoded, must decode back to the same pixels.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/core/Log.h"
#include "engine/image/PngCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::setQuiet(true), true);
    (void)quiet;
    const auto image = engine::PngCodec::decode(std::span(data, size));
    if (!image) return 0;
    if (!image->valid()) std::abort();
    if (image->pixels.size() <= (size_t{1} << 22)) {
        const auto png = engine::PngCodec::encode(*image);
        if (!png) std::abort();
        const auto again = engine::PngCodec::decode(*png);
        if (!again || *again != *image) std::abort();
    }
    return 0;
}
