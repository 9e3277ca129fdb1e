// libFuzzer target: arbitrary stored liveries (whole text, chunk sets with missing or odd chunks
// and counts, spoilt PNGs) through the reader; it must never crash, and a livery it accepts must be
// an image whose stored text really decodes to it. The text layer must round-trip any text, long
// enough to be chunked or not.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/image/Base64.h"
#include "engine/image/Image.h"
#include "engine/image/PngCodec.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Texture2D.h"
#include "game/vehicles/LiveryStore.h"

namespace {

using engine::PlayerPrefs;
using game::LiveryStore;

const std::string kTag = "car7";

// A small real PNG from fuzz bytes, as Base64, so spoilt variants get past the signature check.
std::string pngText(FuzzedDataProvider& in) {
    const int w = in.ConsumeIntegralInRange(1, 24), h = in.ConsumeIntegralInRange(1, 24);
    engine::Image img = engine::Image::blank(w, h, 3);
    for (auto& b : img.pixels)
        b = in.ConsumeIntegral<uint8_t>();
    auto png = engine::PngCodec::encode(img);
    return png ? engine::Base64::encode(*png) : std::string();
}

void spoil(FuzzedDataProvider& in, std::string& s) {
    const int edits = in.ConsumeIntegralInRange(0, 4);
    for (int e = 0; e < edits && !s.empty(); ++e) {
        const size_t at = in.ConsumeIntegralInRange<size_t>(0, s.size() - 1);
        switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            s[at] = static_cast<char>(in.ConsumeIntegral<uint8_t>());
            break;
        case 1:
            s.resize(at);
            break;
        default:
            s.erase(at, in.ConsumeIntegralInRange<size_t>(1, 8));
            break;
        }
    }
}

void storeChunkSet(FuzzedDataProvider& in, std::string text) {
    PlayerPrefs::SetString(kTag, LiveryStore::kBigFile);
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        break; // no count at all
    case 1:
        PlayerPrefs::SetString(kTag + "count", "3");
        break;
    case 2:
        PlayerPrefs::SetInt(kTag + "count", in.ConsumeIntegral<int32_t>());
        break;
    default:
        PlayerPrefs::SetInt(kTag + "count", in.ConsumeIntegralInRange(-2, 8));
        break;
    }
    // Chunks cut from the text at fuzz-chosen places, some left out or stored as numbers.
    for (int i = 0; i < 8; ++i) {
        const size_t cut = text.empty() ? 0 : in.ConsumeIntegralInRange<size_t>(0, text.size());
        std::string chunk = text.substr(0, cut);
        text.erase(0, cut);
        const std::string key = kTag + "n" + std::to_string(i);
        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            break;
        case 1:
            PlayerPrefs::SetInt(key, 1);
            break;
        default:
            PlayerPrefs::SetString(key, chunk);
            break;
        }
    }
}

// What the reader accepted must be what the stored text decodes to.
void checkAccepted(const std::shared_ptr<engine::Texture2D>& tex) {
    if (!tex) return;
    const auto text = LiveryStore::ReadTextFromStore(kTag);
    if (!text) std::abort();
    const auto bytes = engine::Base64::decode(*text);
    if (!bytes) std::abort();
    const auto img = engine::PngCodec::decode(*bytes);
    if (!img || img->width != tex->width() || img->height != tex->height()) std::abort();
    if (tex->pixels().size() != static_cast<size_t>(tex->width()) * tex->height()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::setQuiet(true), true);
    (void)quiet;
    PlayerPrefs::DeleteAll(); // the in-memory store: no file is ever opened
    FuzzedDataProvider in(data, size);

    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: // raw text stored whole
        PlayerPrefs::SetString(kTag, in.ConsumeRandomLengthString());
        break;
    case 1: // raw text as a chunk set
        storeChunkSet(in, in.ConsumeRandomLengthString());
        break;
    case 2:
    case 3: { // a real PNG, maybe spoilt, stored whole
        std::string s = pngText(in);
        spoil(in, s);
        PlayerPrefs::SetString(kTag, s);
        break;
    }
    case 4:
    case 5: { // a real PNG, maybe spoilt, as a fuzzed chunk set
        std::string s = pngText(in);
        spoil(in, s);
        storeChunkSet(in, s);
        break;
    }
    case 6: { // the text layer round-trips text around the chunk boundaries
        const std::string seed = in.ConsumeRandomLengthString(64) + "x";
        const size_t length = in.ConsumeBool()
                                  ? in.ConsumeIntegralInRange<size_t>(1, 64)
                                  : in.ConsumeIntegralInRange<size_t>(LiveryStore::kChunkLength - 8,
                                                                      2 * LiveryStore::kChunkLength + 8);
        std::string text;
        text.reserve(length);
        while (text.size() < length)
            text += seed;
        text.resize(length);
        LiveryStore::WriteTextToStore(kTag, text);
        if (LiveryStore::ReadTextFromStore(kTag) != text) std::abort();
        break;
    }
    default: { // a real livery written and read back must be the same image
        std::string s = pngText(in);
        const auto bytes = engine::Base64::decode(s);
        auto img = bytes ? engine::PngCodec::decode(*bytes) : std::nullopt;
        if (!img) std::abort();
        engine::Texture2D tex(img->width, img->height, engine::TextureFormat::RGB24);
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x) {
                const uint8_t* p = img->at(x, img->height - 1 - y);
                tex.SetPixel32(x, y, engine::Color32(p[0], p[1], p[2], 255));
            }
        LiveryStore::WriteTextureToStore(kTag, tex);
        const auto back = LiveryStore::ReadTextureFromStore(kTag);
        if (!back || back->GetPixels32() != tex.GetPixels32()) std::abort();
        return 0;
    }
    }
    checkAccepted(LiveryStore::ReadTextureFromStore(kTag));
    return 0;
}
