/*
 * Forwards the static preference calls to one shared store: the one opened last, or an in-memory
 * fallback while none is open. Each call looks the store up again, so open and close take effect
 * from the next call on. Values written to the fallback are not carried over by a later open.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <filesystem>
#include <memory>

namespace engine {
namespace {

std::unique_ptr<PrefStore>& opened() {
    static std::unique_ptr<PrefStore> store;
    return store;
}

// Never reset, so values set before open reappear after close.
PrefStore& inMemory() {
    static PrefStore store;
    return store;
}

} // namespace

bool PlayerPrefs::open(const std::string& dataDir) {
    // The old store is destroyed before the new one opens, so reopening a path never has both on
    // it.
    close();
    auto store = std::make_unique<PrefStore>();
    bool ok = store->open(storePath(dataDir));
    // Even a failed open leaves a working in-memory store, so this run keeps its values.
    opened() = std::move(store);
    return ok;
}

void PlayerPrefs::close() {
    opened().reset();
}

// A pointer to an opened store dangles after the next open or close, so fetch it per use.
PrefStore* PlayerPrefs::store() {
    return opened() ? opened().get() : &inMemory();
}

std::string PlayerPrefs::storePath(const std::string& dataDir) {
    return (std::filesystem::path(dataDir.empty() ? "." : dataDir) / "prefs.db").string();
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    return store()->getInt(key, defaultValue);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return store()->getFloat(key, defaultValue);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return store()->getString(key, defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
    store()->setInt(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    store()->setFloat(key, value);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    store()->setString(key, value);
}
bool PlayerPrefs::HasKey(const std::string& key) {
    return store()->hasKey(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    store()->deleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    store()->deleteAll();
}
void PlayerPrefs::Save() {
    store()->flush();
}

} // namespace engine
