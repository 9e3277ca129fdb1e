#pragma once
// The stored form of a painted livery: the PNG of the body texture as Base64 text under "car" + N.
// Text of 1,000,000 characters or more is split: "car" + N then holds "BIG FILE", "car" + N +
// "count" the number of chunks and "car" + N + "n" + i chunk i. Keys of an older, longer save are
// left in place; the marker and the count decide what is read.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Texture2D;
}

namespace game {

class LiveryStore {
public:
    static constexpr size_t kChunkLength = 1000000;     // characters per chunk
    static constexpr const char* kBigFile = "BIG FILE"; // marker of a chunked livery

    // Encodes the texture as a 24-bit RGB PNG, stores its Base64 text under `tag` and flushes
    // the store. A texture that cannot be encoded stores nothing (logged).
    static void WriteTextureToStore(const std::string& tag, const engine::Texture2D& texture);
    // The texture stored under `tag`, or null: never written, a missing chunk, text that is not
    // Base64 or bytes that are not an image (each of the last three logs one line).
    static std::shared_ptr<engine::Texture2D> ReadTextureFromStore(const std::string& tag);

    // The text layer on its own: stores Base64 text in the form above (whole or chunked).
    static void WriteTextToStore(const std::string& tag, const std::string& text);
    // The joined text under `tag`; nullopt when absent, empty or a chunk is missing (logged).
    static std::optional<std::string> ReadTextFromStore(const std::string& tag);

    // Chunks written for text of `length` characters (0 when it is stored whole). A length that
    // is an exact multiple of the chunk length gets one more, empty, chunk.
    static int chunkCount(size_t length);
};

} // namespace game
