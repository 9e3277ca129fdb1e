/*
 * Turns a texture into text that fits the preferences store, and back again. Writing goes from
 * pixels to an RGB image, to PNG bytes, to Base64, and then to one key or several chunk keys.
 * Reading runs the same steps backwards and gives up with an empty result at the first one that
 * fails. Both directions must agree on the key names, the marker and the row flip, so a change to
 * one side needs the matching change on the other.
 */
#include "game/vehicles/LiveryStore.h"

#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/image/Base64.h"
#include "engine/image/Image.h"
#include "engine/image/PngCodec.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Texture2D.h"

namespace game {
namespace {

using engine::Log;
using engine::PlayerPrefs;

// For tag "car3" the first chunk's key is "car3n0".
std::string chunkKey(const std::string& tag, int i) {
    return tag + "n" + std::to_string(i);
}

// Only logs; the caller must still return its own empty result.
void damaged(const std::string& tag, std::string_view why) {
    Log::error("Livery \"" + tag + "\": " + std::string(why) + "; reading it as no livery");
}

// The baked canvas is stored as 24-bit RGB whatever the texture's format; rows go top-down in PNG.
engine::Image rgbImageOf(const engine::Texture2D& texture) {
    const int w = texture.width(), h = texture.height();
    engine::Image img = engine::Image::blank(w, h, 3);
    const auto& px = texture.pixels();
    for (int y = 0; y < h; ++y) {
        // Row 0 of the pixel array is the bottom of the picture, so with h = 4 image row 0 comes
        // from pixel row 3. The cast comes before the multiplication so that the offset is
        // computed as size_t rather than int. Alpha is not copied.
        const engine::Color32* src = &px[static_cast<size_t>(h - 1 - y) * w];
        uint8_t* dst = img.at(0, y);
        for (int x = 0; x < w; ++x, dst += 3) {
            dst[0] = src[x].r;
            dst[1] = src[x].g;
            dst[2] = src[x].b;
        }
    }
    return img;
}

// The texture the image loads into: a 2x2 placeholder resized to the image, as a load would.
std::shared_ptr<engine::Texture2D> textureOf(const engine::Image& img, const std::string& name) {
    auto tex = std::make_shared<engine::Texture2D>();
    const auto format = img.channels == 4 ? engine::TextureFormat::RGBA32 : engine::TextureFormat::RGB24;
    // A texture that cannot take the size yields null, which ReadTextureFromStore passes on as no
    // livery.
    if (!tex->Reinitialize(img.width, img.height, format)) return nullptr;
    tex->name = name;
    auto& px = tex->mutablePixels();
    const int w = img.width, h = img.height, ch = img.channels;
    for (int y = 0; y < h; ++y) {
        // Undoes the flip made in rgbImageOf; without it the livery would load upside down.
        const uint8_t* src = img.at(0, h - 1 - y);
        engine::Color32* dst = &px[static_cast<size_t>(y) * w];
        for (int x = 0; x < w; ++x, src += ch)
            dst[x] = engine::Color32(src[0], src[1], src[2], ch == 4 ? src[3] : 255);
    }
    tex->Apply();
    return tex;
}

} // namespace

// Integer division plus one: 999,999 gives 0, 1,000,000 gives 2 and 2,500,000 gives 3. The writer
// loops over this number and the reader over the stored copy of it.
int LiveryStore::chunkCount(size_t length) {
    if (length < kChunkLength) return 0;
    return static_cast<int>((length + kChunkLength) / kChunkLength);
}

void LiveryStore::WriteTextToStore(const std::string& tag, const std::string& text) {
    const size_t length = text.size();
    Log::info("Length " + std::to_string(length));
    if (length < kChunkLength) {
        PlayerPrefs::SetString(tag, text);
        return;
    }
    // The marker takes the place of the text under the main key and sends the reader to the count
    // and the chunks.
    PlayerPrefs::SetString(tag, kBigFile);
    const int n = chunkCount(length);
    PlayerPrefs::SetInt(tag + "count", n);
    Log::info("COUNT SAVES " + std::to_string(n));
    for (int i = 0; i < n; ++i) {
        const size_t start = static_cast<size_t>(i) * kChunkLength;
        const std::string step = std::to_string(i + 1) + " s " + std::to_string(i);
        // The test is strict, so the chunk that ends exactly at the text's end takes the other
        // branch. For 2,000,000 characters chunk 0 is cut here, chunk 1 takes the remaining
        // 1,000,000 below, and chunk 2 is empty.
        if ((static_cast<size_t>(i) + 1) * kChunkLength < length) {
            Log::info("stepD1 " + step);
            PlayerPrefs::SetString(chunkKey(tag, i), text.substr(start, kChunkLength));
        } else {
            // The chunk that reaches the end; one that starts at the end stays empty.
            Log::info("stepD2 " + step);
            // The empty chunk has to be written too, because the reader counts a key that does not
            // exist as damage.
            PlayerPrefs::SetString(chunkKey(tag, i), start < length ? text.substr(start) : std::string());
        }
    }
}

std::optional<std::string> LiveryStore::ReadTextFromStore(const std::string& tag) {
    if (!PlayerPrefs::HasKey(tag)) return std::nullopt; // never written
    std::string text = PlayerPrefs::GetString(tag);
    // Base64 text has no spaces, so a real livery can't be mistaken for the marker.
    if (text == kBigFile) {
        // The default of 0 makes a lost count fail the check below instead of reading as an empty
        // livery.
        const int n = PlayerPrefs::GetInt(tag + "count", 0);
        if (n <= 0) {
            damaged(tag, "chunked text has no chunk count");
            return std::nullopt;
        }
        text.clear();
        for (int i = 0; i < n; ++i) {
            const std::string key = chunkKey(tag, i);
            // A lost chunk leaves a hole in the PNG: stop here rather than join the rest.
            if (!PlayerPrefs::HasKey(key)) {
                damaged(tag, "chunk " + std::to_string(i) + " of " + std::to_string(n) + " is missing");
                return std::nullopt;
            }
            text += PlayerPrefs::GetString(key);
        }
    }
    // Covers both forms: an empty string under the main key and chunks that join to nothing.
    if (text.empty()) {
        damaged(tag, "stored text is empty");
        return std::nullopt;
    }
    return text;
}

void LiveryStore::WriteTextureToStore(const std::string& tag, const engine::Texture2D& texture) {
    std::string error;
    // Encoding comes before any write, so a failure here leaves the stored keys untouched.
    auto png = engine::PngCodec::encode(rgbImageOf(texture), &error);
    if (!png) return; // the codec has logged why; the old livery stays
    WriteTextToStore(tag, engine::Base64::encode(*png));
    // Flushed once, after the marker, count and chunks have all been set.
    PlayerPrefs::Save();
}

// Each stage runs only if the one before it gave a result. The tag also becomes the texture's
// name.
std::shared_ptr<engine::Texture2D> LiveryStore::ReadTextureFromStore(const std::string& tag) {
    auto text = ReadTextFromStore(tag);
    if (!text) return nullptr;
    std::string error;
    auto bytes = engine::Base64::decode(*text, &error);
    if (!bytes) {
        damaged(tag, "stored text is not Base64 (" + error + ")");
        return nullptr;
    }
    // The codec logs the one line for bytes that are not an image.
    auto image = engine::PngCodec::decode(*bytes, &error);
    if (!image) return nullptr;
    return textureOf(*image, tag);
}

} // namespace game
