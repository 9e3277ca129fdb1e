/*
 * Exercises the static PlayerPrefs calls with and without a file behind them. Between open and
 * close they reach a store in the given data folder; otherwise an in-memory store answers, so
 * values set while open vanish from view on close and return with the next open.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/prefs/PlayerPrefs.h"
#include "tests/engine/prefs/TempDir.h"

using engine::PlayerPrefs;

namespace {

class PlayerPrefsTest : public testing::Test {
protected:
    // The store is shared by the whole process, so closing it keeps one test's values from the
    // next. This runs before dir_ is destroyed.
    void TearDown() override { PlayerPrefs::close(); }
    TempDir dir_;
};

TEST_F(PlayerPrefsTest, OpenCreatesTheDataFolderAndValuesOutliveClose) {
    const std::string dataDir = dir_.file("share/sideslip");
    ASSERT_TRUE(PlayerPrefs::open(dataDir));
    EXPECT_TRUE(std::filesystem::exists(dataDir + "/prefs.db"));
    PlayerPrefs::SetInt("coins", 5000);
    PlayerPrefs::SetFloat("fuel", 60.5f);
    PlayerPrefs::SetString("person", "1");
    PlayerPrefs::Save();
    PlayerPrefs::close();
    EXPECT_FALSE(PlayerPrefs::HasKey("coins")); // closed: calls go to the in-memory store

    ASSERT_TRUE(PlayerPrefs::open(dataDir));
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5000);
    EXPECT_EQ(PlayerPrefs::GetFloat("fuel"), 60.5f);
    EXPECT_EQ(PlayerPrefs::GetString("person"), "1");
    // The key exists but holds an int, so a string read gives the default.
    EXPECT_EQ(PlayerPrefs::GetString("coins", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetInt("stars", 7), 7);
    EXPECT_TRUE(PlayerPrefs::store()->persistent());

    PlayerPrefs::DeleteKey("person");
    EXPECT_FALSE(PlayerPrefs::HasKey("person"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
}

TEST_F(PlayerPrefsTest, WithoutOpenAnInMemoryStoreAnswers) {
    ASSERT_NE(PlayerPrefs::store(), nullptr);
    EXPECT_FALSE(PlayerPrefs::store()->persistent());
    PlayerPrefs::SetInt("Controls", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Controls"), 1);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("Controls"));
}

} // namespace
