/*
 * Runs the prefs command in-process against a store in a temporary folder and checks its exit
 * code, its two output streams and what stays stored. The commands in one test share the folder
 * but not an open store, so a value read back has gone through the file. Exit code 0 means done, 1
 * an absent key, and 2 a mistake in the arguments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/prefs/PrefStore.h"
#include "engine/prefs/PrefsCommand.h"
#include "tests/engine/prefs/TempDir.h"

namespace {

class PrefsCommandTest : public testing::Test {
protected:
    // One call is one run of `sideslip prefs ...`: it opens and closes its own store.
    int run(std::vector<std::string> args) {
        // Both streams live as long as the fixture, so they are emptied first and a check sees the
        // text of the latest run alone.
        out_.str("");
        err_.str("");
        return engine::runPrefsCommand(args, dir_.path(), out_, err_);
    }

    TempDir dir_;
    std::ostringstream out_, err_;
};

TEST_F(PrefsCommandTest, SetThenGetInALaterRun) {
    // The set calls are ASSERTs because the reads below mean nothing if a write failed.
    ASSERT_EQ(run({"set", "coins", "int", "-120"}), 0) << err_.str();
    ASSERT_EQ(run({"set", "fuel", "float", "0.1"}), 0) << err_.str();
    ASSERT_EQ(run({"set", "person", "string", "hello world"}), 0) << err_.str();

    EXPECT_EQ(run({"get", "coins"}), 0);
    EXPECT_EQ(out_.str(), "-120\n");
    EXPECT_EQ(run({"get", "fuel"}), 0);
    EXPECT_EQ(out_.str(), "0.1\n");
    EXPECT_EQ(run({"get", "person"}), 0);
    EXPECT_EQ(out_.str(), "hello world\n");

    // Each line is key, type and value; the value comes last, so the space in "hello world" needs
    // no quoting.
    EXPECT_EQ(run({"list"}), 0);
    EXPECT_EQ(out_.str(), "coins int -120\nfuel float 0.1\nperson string hello world\n");

    // What the game reads next time it starts.
    engine::PrefStore game;
    ASSERT_TRUE(game.open(dir_.file("prefs.db")));
    EXPECT_EQ(game.getInt("coins"), -120);
    // The exact comparison holds only if the text 0.1 was turned into the float nearest to it.
    EXPECT_EQ(game.getFloat("fuel"), 0.1f);
}

TEST_F(PrefsCommandTest, GetAndDeleteOfAnAbsentKeyFail) {
    EXPECT_EQ(run({"get", "stars"}), 1);
    EXPECT_EQ(out_.str(), "");
    // The complaint names the key and goes to the error stream, which leaves standard output empty
    // for scripts.
    EXPECT_NE(err_.str().find("stars"), std::string::npos);
    EXPECT_EQ(run({"delete", "stars"}), 1);
}

TEST_F(PrefsCommandTest, DeleteRemovesTheKey) {
    ASSERT_EQ(run({"set", "update1", "int", "1"}), 0);
    EXPECT_EQ(run({"delete", "update1"}), 0);
    EXPECT_EQ(run({"get", "update1"}), 1);
}

TEST_F(PrefsCommandTest, BadUsageTypeOrValueExitsTwoAndWritesNothing) {
    // Type names are case-sensitive and a number must use up its whole text. 2147483648 and
    // -2147483649 lie one step outside a 32-bit int, and 1e39 is above the largest float, about
    // 3.4e38.
    const std::vector<std::vector<std::string>> cases = {
        {"set", "k", "bool", "1"},
        {"set", "k", "Int", "1"},
        {"set", "k", "int", "12x"},
        {"set", "k", "int", "1.5"},
        {"set", "k", "int", ""},
        {"set", "k", "int", "2147483648"},
        {"set", "k", "int", "-2147483649"},
        {"set", "k", "float", "abc"},
        {"set", "k", "float", "1e39"},
        {"set", "k", "float", "nan"},
        {"set", "k", "float", "inf"},
        {"set", "k", "int"},
        {"set", "k", "int", "1", "extra"},
        {"get"},
        {"rename", "k"},
        {},
    };
    for (auto& args : cases) {
        // The quotes make an empty argument visible in the failure trace.
        std::string joined;
        for (auto& a : args)
            joined += "'" + a + "' ";
        SCOPED_TRACE(joined);
        EXPECT_EQ(run(args), 2);
        // A one-line reason first (usage mistakes add the usage line).
        const std::string err = err_.str();
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test.
        EXPECT_EQ(err.rfind("prefs: ", 0), 0u) << err;
        EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 2) << err;
    }
    // The cases share one folder, so a single empty list at the end shows that none of them stored
    // k.
    EXPECT_EQ(run({"list"}), 0);
    EXPECT_EQ(out_.str(), "");
}

TEST_F(PrefsCommandTest, AcceptsEdgeValues) {
    // The cases reuse the key k, so a later set must replace both the value and the type of an
    // earlier one. Numbers are printed in plain form: +5 comes back as 5 and 1e-3 as 0.001.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"set", "k", "int", "2147483647"}, "2147483647\n"},
        {{"set", "k", "int", "-2147483648"}, "-2147483648\n"},
        {{"set", "k", "int", "+5"}, "5\n"},
        {{"set", "k", "float", "-0.5"}, "-0.5\n"},
        {{"set", "k", "float", "1e-3"}, "0.001\n"},
        {{"set", "k", "float", "12"}, "12\n"},
        {{"set", "k", "string", ""}, "\n"},
    };
    for (auto& [args, printed] : cases) {
        SCOPED_TRACE(args[3]);
        ASSERT_EQ(run(args), 0) << err_.str();
        EXPECT_EQ(run({"get", "k"}), 0);
        EXPECT_EQ(out_.str(), printed);
    }
}

} // namespace
