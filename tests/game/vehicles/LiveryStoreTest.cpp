// The stored form of painted liveries: whole or chunked Base64 text of the PNG under "car" + N,
// read back as a texture, and damaged stores read as no livery.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/image/Base64.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Texture2D.h"
#include "game/vehicles/LiveryStore.h"
#include "tests/game/vehicles/LiveryTextures.h"

namespace game::test {
namespace {

using engine::LogCapture;
using engine::PlayerPrefs;

// The store is emptied before and after each test, because cases share tags such as "car4" and
// "car6": chunks or a count left by one would change what the next one reads.
class LiveryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::close();
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override { PlayerPrefs::DeleteAll(); }
};

// Base64-shaped text of any length; the text layer does not care what it encodes.
std::string textOf(size_t length) {
    // The text is 'A' throughout, with a lower-case marker every 997 characters. As 1000000 is no
    // multiple of 997, the markers fall at other offsets in the next chunk: chunk 0 starts with
    // 'a', chunk 1 has its first marker at offset 988. Swapped or shifted chunks therefore fail
    // the comparison with the whole text.
    std::string s(length, 'A');
    for (size_t i = 0; i < length; i += 997)
        s[i] = 'a' + static_cast<char>(i % 26);
    return s;
}

// The count includes the last chunk even when it is empty, and chunkSizes must hold exactly that
// many entries.
struct ChunkCase {
    size_t length;
    int count;                      // 0: stored whole
    std::vector<size_t> chunkSizes; // expected length of each chunk
};

class ChunkRule : public LiveryStoreTest, public ::testing::WithParamInterface<ChunkCase> {};

// Checks the raw keys first and the reader last, so a writer and reader that agree on a wrong
// layout still fail.
TEST_P(ChunkRule, StoresTextWholeOrInChunks) {
    const ChunkCase& c = GetParam();
    const std::string text = textOf(c.length);
    LogCapture log;
    LiveryStore::WriteTextToStore("car3", text);

    EXPECT_TRUE(log.contains("Length " + std::to_string(c.length)));
    if (c.count == 0) {
        EXPECT_EQ(PlayerPrefs::GetString("car3"), text);
        EXPECT_FALSE(PlayerPrefs::HasKey("car3count"));
        EXPECT_FALSE(PlayerPrefs::HasKey("car3n0"));
        EXPECT_FALSE(log.contains("COUNT SAVES"));
    } else {
        EXPECT_EQ(PlayerPrefs::GetString("car3"), "BIG FILE");
        EXPECT_EQ(PlayerPrefs::GetInt("car3count"), c.count);
        EXPECT_TRUE(log.contains("COUNT SAVES " + std::to_string(c.count)));
        // Stops here on a badly written case, since the loop below indexes chunkSizes up to the
        // count.
        ASSERT_EQ(c.chunkSizes.size(), static_cast<size_t>(c.count));
        std::string joined;
        for (int i = 0; i < c.count; ++i) {
            const std::string key = "car3n" + std::to_string(i);
            // The key is checked apart from its length, because a chunk of 0 characters must still
            // be stored.
            ASSERT_TRUE(PlayerPrefs::HasKey(key)) << key;
            const std::string chunk = PlayerPrefs::GetString(key);
            EXPECT_EQ(chunk.size(), c.chunkSizes[i]) << key;
            joined += chunk;
        }
        EXPECT_EQ(joined, text);
        // Chunks are numbered from 0, so the key numbered with the count is the first that must
        // not exist.
        EXPECT_FALSE(PlayerPrefs::HasKey("car3n" + std::to_string(c.count)));
    }
    EXPECT_EQ(LiveryStore::ReadTextFromStore("car3"), text);
}

// From 1000000 characters on, the count is length / 1000000 + 1 in whole numbers: 2500000 gives 2
// + 1 = 3, while 999999 is still stored whole.
INSTANTIATE_TEST_SUITE_P(Lengths, ChunkRule,
                         ::testing::Values(ChunkCase{4, 0, {}}, ChunkCase{999999, 0, {}},
                                           // An exact multiple gets one more chunk, left empty.
                                           ChunkCase{1000000, 2, {1000000, 0}},
                                           ChunkCase{1000004, 2, {1000000, 4}},
                                           ChunkCase{2000000, 3, {1000000, 1000000, 0}},
                                           ChunkCase{2500000, 3, {1000000, 1000000, 500000}}));

// In the log lines the first number is the chunk's index plus one and the second the index itself;
// "stepD1" marks a full chunk with text still to come, "stepD2" one that reaches the end of the
// text.
TEST_F(LiveryStoreTest, ChunkedWriteLogsEachStep) {
    LogCapture log;
    LiveryStore::WriteTextToStore("car1", textOf(2500000));
    EXPECT_EQ(log.count("stepD1 1 s 0"), 1u);
    EXPECT_EQ(log.count("stepD1 2 s 1"), 1u);
    EXPECT_EQ(log.count("stepD2 3 s 2"), 1u);
    // Without this, the "stepD1" lines of the first write would fail the last check.
    log.clear();
    LiveryStore::WriteTextToStore("car1", textOf(1000000));
    // Chunk 0 reaches the end exactly, so it is already the last-chunk step.
    EXPECT_EQ(log.count("stepD2 1 s 0"), 1u);
    EXPECT_EQ(log.count("stepD2 2 s 1"), 1u);
    EXPECT_FALSE(log.contains("stepD1"));
}

TEST_F(LiveryStoreTest, WriteThenReadGivesTheSameImage) {
    for (auto [w, h] : {std::pair{64, 32}, std::pair{700, 700}}) {
        // 700x700 of noise is over a million Base64 characters: the chunked path.
        auto original = noiseTexture(w, h, 7);
        LogCapture log;
        LiveryStore::WriteTextureToStore("car5", *original);
        const bool chunked = PlayerPrefs::GetString("car5") == LiveryStore::kBigFile;
        // Makes sure the two sizes really take different paths; 64x32 is only 6144 bytes of raw
        // RGB and stays whole.
        EXPECT_EQ(chunked, w == 700);

        auto read = LiveryStore::ReadTextureFromStore("car5");
        ASSERT_TRUE(read) << w << "x" << h;
        EXPECT_EQ(read->width(), w);
        EXPECT_EQ(read->height(), h);
        EXPECT_EQ(read->format(), engine::TextureFormat::RGB24);
        EXPECT_TRUE(read->GetPixels32() == original->GetPixels32()) << w << "x" << h;
    }
}

// The stored PNG has no alpha channel, so alpha 40 comes back as 255 while the colour stays 10,
// 20, 30, not blended or scaled by the alpha.
TEST_F(LiveryStoreTest, StoresRgbPngEvenFromAnRgbaTexture) {
    auto rgba = std::make_shared<engine::Texture2D>(8, 8, engine::TextureFormat::RGBA32);
    rgba->Fill(engine::Color32(10, 20, 30, 40));
    LiveryStore::WriteTextureToStore("car2", *rgba);
    auto read = LiveryStore::ReadTextureFromStore("car2");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->format(), engine::TextureFormat::RGB24);
    EXPECT_EQ(read->GetPixel32(3, 3), engine::Color32(10, 20, 30, 255));
}

TEST_F(LiveryStoreTest, SmallSaveAfterAChunkedOneReadsTheSmallOne) {
    LiveryStore::WriteTextureToStore("car6", *noiseTexture(700, 700, 1));
    ASSERT_EQ(PlayerPrefs::GetString("car6"), LiveryStore::kBigFile);
    const int oldCount = PlayerPrefs::GetInt("car6count");

    auto small = noiseTexture(16, 16, 2);
    // This text is far below 1000000 characters, so it replaces the big-file marker under "car6"
    // and the reader has no cause to look at the chunks.
    LiveryStore::WriteTextureToStore("car6", *small);
    // The old chunks stay; the whole text under the tag decides.
    EXPECT_EQ(PlayerPrefs::GetInt("car6count"), oldCount);
    EXPECT_TRUE(PlayerPrefs::HasKey("car6n0"));
    auto read = LiveryStore::ReadTextureFromStore("car6");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width(), 16);
    EXPECT_TRUE(read->GetPixels32() == small->GetPixels32());
}

// A tag without a key is an ordinary state, so it logs nothing, unlike a damaged store, which logs
// one line.
TEST_F(LiveryStoreTest, NeverWrittenReadsAsNoneWithoutComplaint) {
    LogCapture log;
    EXPECT_EQ(LiveryStore::ReadTextureFromStore("car9"), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

struct DamageCase {
    const char* name;
    // A plain function pointer, so the lambdas below can't capture anything and name their keys
    // outright.
    void (*damage)(); // spoils a stored livery of "car4"
};

class DamagedStore : public LiveryStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStore, ReadsAsNoLiveryWithOneLogLine) {
    LiveryStore::WriteTextureToStore("car4", *noiseTexture(700, 700, 3));
    // The damage cases edit "car4n0" and "car4n1", which exist only after a chunked save.
    ASSERT_EQ(PlayerPrefs::GetString("car4"), LiveryStore::kBigFile);
    GetParam().damage();
    // Capturing starts after the save and the damage, since writing logs lines of its own that
    // would spoil the count.
    LogCapture log;
    EXPECT_EQ(LiveryStore::ReadTextureFromStore("car4"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u) << GetParam().name;
}

// The first cases break the chunk keys or the count, the next ones alter text inside a chunk, and
// the last ones overwrite "car4" itself while the chunks stay whole. A count of 2000000000 must
// also end in one log line, not one for each absent chunk.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStore,
    ::testing::Values(DamageCase{"MissingFirstChunk", [] { PlayerPrefs::DeleteKey("car4n0"); }},
                      DamageCase{"MissingLastChunk", [] { PlayerPrefs::DeleteKey("car4n1"); }},
                      DamageCase{"NoCount", [] { PlayerPrefs::DeleteKey("car4count"); }},
                      DamageCase{"NegativeCount", [] { PlayerPrefs::SetInt("car4count", -5); }},
                      DamageCase{"HugeCount", [] { PlayerPrefs::SetInt("car4count", 2000000000); }},
                      DamageCase{"CharacterOutsideBase64",
                                 [] {
                                     // The chunk keeps its length, so only a check of the
                                     // characters can notice the '*'.
                                     std::string c = PlayerPrefs::GetString("car4n1");
                                     c[100] = '*';
                                     PlayerPrefs::SetString("car4n1", c);
                                 }},
                      DamageCase{"LineBreakInText",
                                 [] {
                                     // Some Base64 decoders skip line breaks; here one must make
                                     // the text invalid.
                                     std::string c = PlayerPrefs::GetString("car4n0");
                                     c.insert(76, "\n");
                                     PlayerPrefs::SetString("car4n0", c);
                                 }},
                      DamageCase{"SpoiledImageData",
                                 [] {
                                     // Still valid Base64, but the compressed pixels inside the PNG are
                                     // changed.
                                     std::string c = PlayerPrefs::GetString("car4n0");
                                     // The swap changes every one of the 400 characters, 'Q' to
                                     // 'R' and others to 'Q', so 300 decoded bytes are
                                     // overwritten. Length and alphabet stay valid, which leaves
                                     // the image decoding to refuse it.
                                     for (size_t i = 500000; i < 500400; ++i)
                                         c[i] = c[i] == 'Q' ? 'R' : 'Q';
                                     PlayerPrefs::SetString("car4n0", c);
                                 }},
                      DamageCase{"WholeTextNotAnImage",
                                 [] { PlayerPrefs::SetString("car4", "aGVsbG8gd29ybGQ="); }},
                      DamageCase{"WholeTextEmpty", [] { PlayerPrefs::SetString("car4", ""); }},
                      DamageCase{"StoredAsNumber", [] { PlayerPrefs::SetInt("car4", 12); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace game::test
