/*
 * Tests PrefStore as a typed key-value store: exact round trips through the file, type rules,
 * deletion, ordering, JSON output, WAL handling, survival of a killed process and use without a
 * file. Most tests write through the fixture's open store, then call reopen, which closes it and
 * loads the same path into a new object, so the values checked come from disk and not from memory.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <variant>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "tests/engine/prefs/TempDir.h"

using engine::LogCapture;
using engine::PrefStore;

namespace {

class PrefStoreTest : public testing::Test {
protected:
    // A second store object on the same file: what the next run of the game sees.
    std::unique_ptr<PrefStore> reopen() {
        // The first store is closed before the second opens the file. Afterwards store_ is null,
        // so a test must go on with the returned object.
        store_.reset();
        auto later = std::make_unique<PrefStore>();
        EXPECT_TRUE(later->open(path_));
        return later;
    }

    TempDir dir_;
    std::string path_ = dir_.file("prefs.db");
    // Members are initialized in declaration order, so dir_ and path_ must stay above this one,
    // whose initializer opens the file.
    std::unique_ptr<PrefStore> store_ = [this] {
        auto s = std::make_unique<PrefStore>();
        EXPECT_TRUE(s->open(path_));
        return s;
    }();
};

TEST_F(PrefStoreTest, ValuesAndTypesSurviveReopen) {
    EXPECT_TRUE(store_->setInt("coins", 5120));
    EXPECT_TRUE(store_->setFloat("fuel", 87.5f));
    EXPECT_TRUE(store_->setString("person", "0"));

    auto later = reopen();
    EXPECT_EQ(later->getInt("coins"), 5120);
    EXPECT_EQ(later->getFloat("fuel"), 87.5f);
    EXPECT_EQ(later->getString("person"), "0");
    EXPECT_EQ(later->typeOf("coins"), PrefStore::Type::Int);
    EXPECT_EQ(later->typeOf("fuel"), PrefStore::Type::Float);
    EXPECT_EQ(later->typeOf("person"), PrefStore::Type::String);
    EXPECT_EQ(later->typeOf("stars"), std::nullopt);
}

using Stored = std::variant<std::int32_t, float, std::string>;

// Compares bytes because == treats -0.0f and 0.0f as equal and would miss a lost sign.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(PrefStoreTest, EachTypeRoundTripsExactlyThroughTheFile) {
    // Covers the limits of each type and awkward text. The NUL case passes its length, 3, because
    // a plain literal would end after the 'a'; the last case uses an empty key.
    const std::vector<std::pair<std::string, Stored>> cases = {
        {"zero", 0},
        {"negative", -1},
        {"intMin", INT32_MIN},
        {"intMax", INT32_MAX},
        {"tenth", 0.1f},
        {"negativeZero", -0.0f},
        {"pi", 3.14159265f},
        {"floatMax", std::numeric_limits<float>::max()},
        {"lowest", std::numeric_limits<float>::lowest()},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"infinity", std::numeric_limits<float>::infinity()},
        {"empty", std::string()},
        {"unicode", std::string("r\xC3\xA9glage \xE2\x9C\x93")},
        {"embeddedNul", std::string("a\0b", 3)},
        {"lines", std::string("one\ntwo\n")},
        {"long", std::string(200000, 'x')},
        {"", std::string("the empty key is a key too")},
    };
    for (auto& [key, value] : cases) {
        if (auto* i = std::get_if<std::int32_t>(&value)) store_->setInt(key, *i);
        if (auto* f = std::get_if<float>(&value)) store_->setFloat(key, *f);
        if (auto* s = std::get_if<std::string>(&value)) store_->setString(key, *s);
    }

    auto later = reopen();
    for (auto& [key, value] : cases) {
        SCOPED_TRACE("key '" + key + "'");
        if (auto* i = std::get_if<std::int32_t>(&value)) {
            // None of the cases stores 12345, so a lost key shows up as a mismatch instead of
            // passing on its default.
            EXPECT_EQ(later->getInt(key, 12345), *i);
        } else if (auto* f = std::get_if<float>(&value)) {
            EXPECT_TRUE(sameBits(later->getFloat(key, 12345.f), *f)) << later->getFloat(key, 12345.f);
        } else {
            EXPECT_EQ(later->getString(key, "default"), std::get<std::string>(value));
        }
    }
}

TEST_F(PrefStoreTest, NanStaysNan) {
    // SQLite turns a NaN bound as a double into NULL, so this value needs care that other floats
    // do not. The default of 1 below would expose a key that was dropped.
    store_->setFloat("highscore", std::numeric_limits<float>::quiet_NaN());
    auto later = reopen();
    EXPECT_EQ(later->typeOf("highscore"), PrefStore::Type::Float);
    EXPECT_TRUE(std::isnan(later->getFloat("highscore", 1.f)));
}

TEST_F(PrefStoreTest, WrongTypeReadGivesTheDefaultOfTheRequestedType) {
    store_->setInt("coins", 7);
    store_->setFloat("fuel", 2.5f);
    store_->setString("person", "1");

    struct Case {
        const char* key;
        std::int32_t asInt;
        float asFloat;
        const char* asString;
    };
    // Defaults asked for: -9, -9.5 and "none"; only the key's own type gives the stored value.
    const Case cases[] = {
        {"coins", 7, -9.5f, "none"},
        {"fuel", -9, 2.5f, "none"},
        {"person", -9, -9.5f, "1"},
        {"absent", -9, -9.5f, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store_->getInt(c.key, -9), c.asInt);
        EXPECT_EQ(store_->getFloat(c.key, -9.5f), c.asFloat);
        EXPECT_EQ(store_->getString(c.key, "none"), c.asString);
    }
    // Without a default, the type's own zero.
    EXPECT_EQ(store_->getInt("fuel"), 0);
    EXPECT_EQ(store_->getFloat("person"), 0.f);
    EXPECT_EQ(store_->getString("coins"), "");
    // A wrong-type read leaves the value alone.
    EXPECT_EQ(store_->getInt("coins"), 7);
}

TEST_F(PrefStoreTest, WritingAnotherTypeReplacesTheType) {
    store_->setInt("randomEquip", 1);
    store_->setString("randomEquip", "yes");
    auto later = reopen();
    EXPECT_EQ(later->typeOf("randomEquip"), PrefStore::Type::String);
    // The old int must be gone, not kept beside the string, so an int read falls back to its
    // default.
    EXPECT_EQ(later->getInt("randomEquip", -1), -1);
    EXPECT_EQ(later->getString("randomEquip"), "yes");
}

TEST_F(PrefStoreTest, HasKeyDeleteKeyAndDeleteAllPersist) {
    store_->setInt("unlockcar3", 1);
    store_->setInt("w1buy2", 1);
    store_->setString("firebase_user_id", "abc");
    EXPECT_TRUE(store_->hasKey("unlockcar3"));
    EXPECT_FALSE(store_->hasKey("unlockcar4"));

    EXPECT_TRUE(store_->deleteKey("unlockcar3"));
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(store_->deleteKey("never-there"));
    EXPECT_FALSE(store_->hasKey("unlockcar3"));
    auto later = reopen();
    EXPECT_FALSE(later->hasKey("unlockcar3"));
    EXPECT_EQ(later->keys(), (std::vector<std::string>{"firebase_user_id", "w1buy2"}));

    EXPECT_TRUE(later->deleteAll());
    EXPECT_TRUE(later->keys().empty());
    later.reset();
    PrefStore third;
    ASSERT_TRUE(third.open(path_));
    EXPECT_TRUE(third.keys().empty());
    EXPECT_FALSE(third.hasKey("w1buy2"));
}

TEST_F(PrefStoreTest, KeysAreSorted) {
    for (const char* key : {"w2", "coins", "car3save", "Controls", "car10"})
        store_->setInt(key, 1);
    // The order is by byte: capitals come before small letters, and car10 precedes car3save
    // because '1' is less than '3'.
    EXPECT_EQ(store_->keys(), (std::vector<std::string>{"Controls", "car10", "car3save", "coins", "w2"}));
}

TEST_F(PrefStoreTest, DumpJsonListsTypeAndValue) {
    store_->setInt("coins", -120);
    store_->setFloat("fuel", 0.1f);
    store_->setString("person", "1");
    // JSON parsing reads 0.1 as a double, while 0.1f widened to double is about 0.1000000015. The
    // two match only if the dump converts the float through its short decimal form.
    const auto expected = nlohmann::json::parse(R"({
        "coins": {"type": "int", "value": -120},
        "fuel": {"type": "float", "value": 0.1},
        "person": {"type": "string", "value": "1"}})");
    EXPECT_EQ(store_->dumpJson(), expected);
    EXPECT_EQ(store_->dumpJson().dump(), expected.dump()); // 0.1f prints as 0.1, not 0.100000001
}

TEST_F(PrefStoreTest, FlushFoldsTheWalIntoTheMainFile) {
    for (int i = 0; i < 50; ++i)
        store_->setInt("car" + std::to_string(i) + "save", 1);
    store_->setString("car3", "livery");
    // The wait matters: the copy below is made while the store is still open, so the values must
    // already be in the main file.
    ASSERT_TRUE(store_->flushAndWait());

    // The main file alone, without its WAL, now holds every value.
    TempDir copy;
    std::filesystem::copy_file(path_, copy.file("prefs.db"));
    PrefStore fromCopy;
    ASSERT_TRUE(fromCopy.open(copy.file("prefs.db")));
    // 50 save keys plus car3, which is a separate key from car3save.
    EXPECT_EQ(fromCopy.keys().size(), 51u);
    EXPECT_EQ(fromCopy.getString("car3"), "livery");
}

TEST_F(PrefStoreTest, WalStaysBoundedOnceCheckpointed) {
    // ~6 MB of values (tens of MB of WAL pages): without checkpoints the WAL would hold all of it.
    const std::string chunk(4000, 'p');
    // The 1500 writes go round 20 keys, 75 each, so only about 80,000 bytes are live at the end
    // and nearly all the traffic is overwritten data.
    for (int i = 0; i < 1500; ++i)
        store_->setString("car1n" + std::to_string(i % 20), chunk);
    ASSERT_TRUE(store_->flushAndWait());
    store_->setInt("car1count", 20); // the first write after a full checkpoint restarts the WAL
    // Restarting the WAL writes over it from the beginning and does not by itself shrink it, so
    // its size still reflects how far it grew during the loop.
    EXPECT_LE(std::filesystem::file_size(path_ + "-wal"), 3u * 1024 * 1024);
    EXPECT_EQ(reopen()->getString("car1n7"), chunk);
}

TEST_F(PrefStoreTest, AcknowledgedWriteSurvivesKill) {
    // An SQLite connection must not be carried across fork, so the parent closes its store first
    // and the child opens its own.
    store_.reset();
    int ack[2];
    ASSERT_EQ(pipe(ack), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes increasing balances and reports each one once setInt has returned.
        ::close(ack[0]);
        PrefStore store;
        // _exit leaves without running destructors or the test framework's exit code in the child.
        // Each failure has its own number, which arrives in the status shifted by 8 bits: 3
        // appears as 768.
        if (!store.open(path_)) _exit(3);
        const std::string livery(3000, 'L'); // big enough that checkpoints run during the loop
        for (std::int32_t i = 1;; ++i) {
            store.setString("car" + std::to_string(i % 8), livery);
            if (!store.setInt("coins", i)) _exit(4);
            if (write(ack[1], &i, sizeof i) != sizeof i) _exit(5);
        }
    }
    ::close(ack[1]);
    std::int32_t last = 0, value = 0;
    // The parent has closed its write end, so read returns 0 once the child is gone. A child that
    // fails early therefore ends this loop instead of hanging it.
    while (last < 300 && read(ack[0], &value, sizeof value) == sizeof value)
        last = value;
    kill(child, SIGKILL);
    // The child may have reported more balances before it died. If reading stopped at 300 with 301
    // to 305 still in the pipe, last has to become 305 for the comparison below to hold.
    while (read(ack[0], &value, sizeof value) == sizeof value)
        last = value;
    ::close(ack[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Death by any other cause means the child stopped on its own, so the kill did not interrupt a
    // running writer.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended early: " << status;
    ASSERT_GE(last, 300);

    LogCapture log;
    PrefStore later;
    ASSERT_TRUE(later.open(path_));
    EXPECT_FALSE(log.contains("damaged"));
    // The last acknowledged balance, or the next one if the kill landed after its commit.
    std::int32_t coins = later.getInt("coins");
    EXPECT_TRUE(coins == last || coins == last + 1) << "coins " << coins << ", last acknowledged " << last;
}

TEST(PrefStoreInMemory, UnopenedStoreWorksWithoutAFile) {
    PrefStore store;
    EXPECT_FALSE(store.persistent());
    EXPECT_FALSE(store.setInt("coins", 3)); // not durable, but kept for this run
    EXPECT_EQ(store.getInt("coins"), 3);
    store.flush();
    // With no file there is nothing to wait for, and that counts as success, although setInt above
    // returns false.
    EXPECT_TRUE(store.flushAndWait());
}

TEST(PrefStoreInMemory, UnwritableFolderFallsBackToMemory) {
    TempDir dir;
    // A regular file stands where a folder is needed, so the open fails whatever rights the user
    // running the test has.
    const std::string blocker = dir.file("not-a-folder");
    { std::ofstream(blocker) << "x"; }
    LogCapture log;
    PrefStore store;
    EXPECT_FALSE(store.open(blocker + "/prefs.db"));
    EXPECT_TRUE(log.contains("in memory"));
    EXPECT_FALSE(store.persistent());
    store.setString("person", "1");
    EXPECT_EQ(store.getString("person"), "1");
}

} // namespace
