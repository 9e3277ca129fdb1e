#pragma once
// The static preference calls the game code makes, Unity style, over the current store.

#include <string>

#include "engine/prefs/PrefStore.h"

namespace engine {

class PlayerPrefs {
public:
    // Opens "<dataDir>/prefs.db" (creating the folders) as the current store; false when only an
    // in-memory store could be had (logged). Closes any store opened before.
    static bool open(const std::string& dataDir);
    // Closes the current store; calls then go to the in-memory store.
    static void close();
    // The current store: the opened one, else an in-memory store so tests and tools never crash.
    static PrefStore* store();
    static std::string storePath(const std::string& dataDir);

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Every write is already durable; this only asks for a checkpoint, and never blocks.
    static void Save();
};

} // namespace engine
