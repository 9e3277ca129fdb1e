#pragma once
// The player's preference store: 32-bit ints, 32-bit floats and strings under string keys.
// Every value is cached in memory (reads never touch the disk); every write is one committed SQLite
// transaction with synchronous=FULL, so it survives a kill or a power cut once the call returns.
// WAL checkpoints run on the store's own worker thread, so a write never pays for one.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefStore {
public:
    enum class Type { Int, Float, String };

    // Starts as an empty in-memory store; open() attaches it to a file.
    PrefStore();
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Opens (or creates, with its folder) the store file and loads every value. A file that cannot
    // be opened or is damaged is moved aside to "<name>.damaged-<timestamp>" (with its -wal/-shm)
    // and a fresh store is started. A file another program holds locked is left alone. Returns
    // false only when no file can be used: the store then keeps working in memory for this run.
    // Any previous file is closed first. open/close belong to one thread; the rest is thread safe.
    bool open(const std::string& path);
    // Closes the file (folding the WAL into it); the store is then empty and in memory.
    void close();
    bool persistent() const;
    const std::string& path() const { return path_; }

    // A key of another type than asked for reads as the given default (Unity semantics).
    std::int32_t getInt(std::string_view key, std::int32_t def = 0) const;
    float getFloat(std::string_view key, float def = 0.f) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;

    // Each write replaces the key's value and type. Returns true once the change is durable on
    // disk; false on an in-memory store or a failed write (logged). Memory holds the new value
    // either way, so the game carries on.
    bool setInt(std::string_view key, std::int32_t value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);
    bool deleteKey(std::string_view key);
    bool deleteAll();

    bool hasKey(std::string_view key) const;
    std::optional<Type> typeOf(std::string_view key) const;
    std::vector<std::string> keys() const; // sorted
    // {"key": {"type": "int|float|string", "value": ...}, ...}; NaN and infinities dump as null.
    // Strings are stored bytes: print with json::error_handler_t::replace if they may not be UTF-8.
    nlohmann::json dumpJson() const;

    // Asks the worker to fold the WAL into the main file and sync it; returns at once. Writes do not
    // need it to be durable; it keeps the WAL short and the main file self-contained.
    void flush();
    // flush(), then waits for that checkpoint (tools, tests, before copying the file). True when
    // the whole WAL was folded in, or when there is no file.
    bool flushAndWait(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    static const char* typeName(Type type);                      // "int", "float", "string"
    static std::optional<Type> parseType(std::string_view name); // inverse of typeName

private:
    using Value = std::variant<std::int32_t, float, std::string>;

    enum class OpenResult { Ok, Damaged, Busy };
    OpenResult openFile(std::string& reason);
    bool loadRows(std::string& reason);
    bool moveAside(const std::string& reason);
    void closeFile();
    bool write(std::string_view key, Value value);
    bool execWrite(sqlite3_stmt* stmt, std::string_view what);

    void startWorker();
    void stopWorker();
    void workerLoop(const std::string& path);
    void requestCheckpoint();
    static int onWalCommit(void* self, sqlite3* db, const char* schema, int frames);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;

    // Guards the cache and the writer connection; writes and reads may come from any thread.
    mutable std::mutex mutex_;
    std::map<std::string, Value, std::less<>> values_;

    // Checkpoint worker: generations of requested and finished checkpoints.
    std::thread worker_;
    std::mutex workerMutex_;
    std::condition_variable workerWake_;
    std::condition_variable checkpointDone_;
    std::uint64_t requested_ = 0;
    std::uint64_t finished_ = 0;
    bool lastCheckpointComplete_ = true;
    bool stopping_ = false;
    std::atomic<std::uint64_t> commits_{0}; // commits seen by the WAL hook
    int framesAtRequest_ = 0;               // WAL size at the hook's last request (writer side)
};

} // namespace engine
