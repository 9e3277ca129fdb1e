/*
 * Checks what PrefStore does when the file it is asked to open cannot be used. The parameterized
 * test damages a path in one of several ways, opens a store on it and expects the old content
 * under a prefs.db.damaged- name, with a working empty store in its place. The single tests cover
 * companion files, repeated damage, bad rows in a good file and a file locked by another
 * connection, where the last two must not move anything. Stores are scoped so that one is closed
 * before the same path is opened again or its file is rewritten.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "tests/engine/prefs/TempDir.h"

using engine::LogCapture;
using engine::PrefStore;
namespace fs = std::filesystem;

namespace {

// A folder yields a fixed marker instead of bytes, so the FolderInTheWay case can go through the
// same before-and-after comparison as the file cases.
std::string readFile(const std::string& path) {
    if (fs::is_directory(path)) return "<folder>";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A real store with enough data to span many pages, closed cleanly (no WAL left).
void writeGoodStore(const std::string& path) {
    PrefStore store;
    ASSERT_TRUE(store.open(path));
    // 400 values of 300 bytes come to about 120,000 bytes, roughly 30 pages of 4096, so the cuts
    // and overwrites below land in real table data.
    for (int i = 0; i < 400; ++i)
        store.setString("car" + std::to_string(i), std::string(300, 'a' + i % 26));
}

void makeDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file and opens an existing one, so this helper both builds
    // foreign databases and adds rows to a finished store.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test has to come first: with a shorter string the unsigned subtraction would wrap
    // and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The moved-aside store files; withCompanions adds their -wal and -shm.
std::vector<std::string> damagedFiles(const std::string& dir, bool withCompanions = false) {
    std::vector<std::string> out;
    for (auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        // rfind with start position 0 can match only at the front, which makes this a prefix test.
        if (name.rfind("prefs.db.damaged-", 0) != 0) continue;
        if (!withCompanions && (endsWith(name, "-wal") || endsWith(name, "-shm"))) continue;
        out.push_back(name);
    }
    // Directory order is unspecified. Sorted, a moved file comes before its own -shm and then its
    // -wal, and the companion test indexes the result in that order.
    std::sort(out.begin(), out.end());
    return out;
}

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores. The damage function gets a path where nothing exists yet and must leave something
// there.
struct DamageCase {
    const char* name;
    std::function<void(const std::string& path)> damage;
};

class DamagedStoreTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStoreTest, IsMovedAsideAndAFreshStoreWorks) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    GetParam().damage(path);
    // Taken before the open, since afterwards the path belongs to the new store.
    const std::string oldBytes = readFile(path);

    LogCapture log;
    {
        PrefStore store;
        ASSERT_TRUE(store.open(path));
        EXPECT_TRUE(store.keys().empty());
        EXPECT_TRUE(store.setInt("coins", 42));
    }
    EXPECT_EQ(log.count("damaged"), 1u);

    // The old file is kept beside the new one, byte for byte.
    auto aside = damagedFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(dir.file(aside[0])), oldBytes);
    EXPECT_TRUE(log.contains(aside[0]));

    PrefStore later;
    ASSERT_TRUE(later.open(path));
    EXPECT_EQ(later.getInt("coins"), 42);
    // Still one: opening the fresh store again must not count as a second damage.
    EXPECT_EQ(damagedFiles(dir.path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStoreTest,
    testing::Values(
        DamageCase{"GarbageBytes",
                   [](const std::string& p) {
                       // A fixed formula gives the same bytes on each run: i = 0, 1, 2 yield 0,
                       // 138, 25. The leading zero already rules out an SQLite header.
                       std::string junk;
                       for (int i = 0; i < 5000; ++i)
                           junk += static_cast<char>((i * 7919) % 251);
                       writeFile(p, junk);
                   }},
        DamageCase{"TextFile", [](const std::string& p) { writeFile(p, "coins=5120\nstars=7\n"); }},
        DamageCase{"TruncatedToHalf",
                   [](const std::string& p) {
                       writeGoodStore(p);
                       // The header survives but promises more pages than the file now has.
                       fs::resize_file(p, fs::file_size(p) / 2);
                   }},
        DamageCase{"TruncatedInsideTheHeader",
                   [](const std::string& p) {
                       writeGoodStore(p);
                       // An SQLite header is 100 bytes long, so 60 cuts it short.
                       fs::resize_file(p, 60);
                   }},
        DamageCase{"PageOverwritten",
                   [](const std::string& p) {
                       writeGoodStore(p);
                       // Opening for both reading and writing keeps the existing content; out
                       // alone would empty the file first.
                       std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
                       f.seekp(4096 * 2); // the header of the third page, a page of the table
                       f << std::string(16, '\xEE');
                   }},
        DamageCase{
            "OtherTablesOnly",
            [](const std::string& p) { makeDatabase(p, "CREATE TABLE scores(name TEXT, points INTEGER)"); }},
        DamageCase{"TableWithRowid",
                   [](const std::string& p) {
                       // The columns have the expected names and the row looks plausible; the
                       // missing WITHOUT ROWID clause is what sets this table apart.
                       makeDatabase(
                           p, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                              "value); INSERT INTO prefs VALUES('coins', 0, 5)");
                   }},
        DamageCase{"TableWithOtherColumns",
                   [](const std::string& p) {
                       // This one has the right name and clause but no type column.
                       makeDatabase(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID");
                   }},
        DamageCase{"FolderInTheWay", [](const std::string& p) { fs::create_directory(p); }}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(DamagedStore, WalAndShmMoveAsideWithTheirFile) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    writeFile(path, std::string(4096, 'G'));
    writeFile(path + "-wal", "old wal");
    writeFile(path + "-shm", "old shm");

    PrefStore store;
    ASSERT_TRUE(store.open(path));
    store.setInt("coins", 1);
    auto aside = damagedFiles(dir.path(), true);
    ASSERT_EQ(aside.size(), 3u);
    EXPECT_EQ(aside[1],
              aside[0] + "-shm"); // SQLite rebuilds the shared-memory index, so only its name counts
    EXPECT_EQ(aside[2], aside[0] + "-wal");
    EXPECT_EQ(readFile(dir.file(aside[2])), "old wal");
    // The old WAL is never replayed into the fresh store.
    if (fs::exists(path + "-wal")) {
        // The store is still open, so a -wal of its own may be here; only the old content is ruled
        // out.
        EXPECT_NE(readFile(path + "-wal"), "old wal");
    }
}

TEST(DamagedStore, SecondDamageKeepsBothOldFiles) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    for (const char* junk : {"first junk", "second junk"}) {
        // The blocks of 'f' and 's' make the two files differ. In the second round this overwrites
        // the fresh store that the first round left at the path.
        writeFile(path, std::string(3000, junk[0]) + junk);
        PrefStore store;
        ASSERT_TRUE(store.open(path));
    }
    auto aside = damagedFiles(dir.path());
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_NE(readFile(dir.file(aside[0])), readFile(dir.file(aside[1])));
}

TEST(DamagedStore, UnreadableRowIsSkippedAndTheRestLoads) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    {
        PrefStore store;
        ASSERT_TRUE(store.open(path));
        store.setInt("coins", 10);
    }
    // The type 9 row and the 9999999999 row, which is beyond the int32 maximum of 2147483647, go
    // in behind the store's back. Each is expected to cost only itself, while coins still loads
    // and the file stays put.
    makeDatabase(path,
                 "INSERT INTO prefs VALUES('weird', 9, 1); INSERT INTO prefs VALUES('big', 0, 9999999999)");

    LogCapture log;
    PrefStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(store.getInt("coins"), 10);
    EXPECT_FALSE(store.hasKey("weird"));
    EXPECT_FALSE(store.hasKey("big"));
    EXPECT_TRUE(log.contains("weird"));
    EXPECT_TRUE(damagedFiles(dir.path()).empty());
}

} // namespace

namespace {

// Another program holding the store locked is not damage: the file must stay where it is.
TEST(DamagedStore, LockedStoreIsLeftAloneAndMemoryIsUsed) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    {
        PrefStore store;
        ASSERT_TRUE(store.open(path));
        store.setInt("coins", 99);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // The update is left uncommitted to hold the lock. The ROLLBACK below undoes it, which is why
    // the last check finds 99 and not 1.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value=1",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);

    LogCapture log;
    PrefStore store;
    EXPECT_FALSE(store.open(path));
    EXPECT_TRUE(log.contains("in use"));
    EXPECT_TRUE(damagedFiles(dir.path()).empty());
    // The lock has to be released before the later store opens, or that open would fail as well.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    PrefStore later;
    ASSERT_TRUE(later.open(path));
    EXPECT_EQ(later.getInt("coins"), 99);
}

} // namespace
