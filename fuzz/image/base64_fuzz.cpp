// libFuzzer target: arbitrary text through the strict Base64 decoder; whatever it accepts must
// encode back to exactly the same text (there is one canonical text per byte string).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/image/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto bytes = engine::Base64::decode(text);
    if (bytes && engine::Base64::encode(*bytes) != text) std::abort();
    // And any bytes survive the round trip.
    const auto back = engine::Base64::decode(engine::Base64::encode(std::span(data, size)));
    if (!back || !std::equal(back->begin(), back->end(), data, data + size) || back->size() != size)
        std::abort();
    return 0;
}
