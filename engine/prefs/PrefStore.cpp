/*
 * Keeps a map of typed preference values in memory and mirrors each change into a one-table SQLite
 * file. Opening checks the file's integrity and table shape, loads its rows into the map and
 * starts a checkpoint thread; a damaged file is renamed out of the way and replaced by a new one.
 * Reads are answered from the map alone, while writes change the map and then step a prepared
 * statement, both under mutex_. The WAL hook counts frames after commits and raises a request
 * number, which the worker answers on its own connection with a finished number. Closing joins the
 * worker before the writer's connection goes.
 */
#include "engine/prefs/PrefStore.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// New WAL frames (pages) after which a commit asks the worker for a checkpoint (~1 MB).
constexpr int kCheckpointFrames = 256;
// Frames committed while a checkpoint ran are folded in once writes have been quiet this long;
// retrying at once would keep the disk busy with checkpoints through a burst of writes.
constexpr std::chrono::milliseconds kQuietBeforeFollowUp{20};

// Stored in the type column; the numbers are part of the file format.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// The value column has no declared type, so SQLite stores ints, reals and text as they were bound.
// openFile checks an existing file for exactly these columns and for WITHOUT ROWID, so a change
// here must be matched there.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";

// Extended result codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517
// (0x205), which masks to 5, SQLITE_BUSY.
bool isBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Runs one statement and collects the first column of every row as text.
int query(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        // The text pointer dies at the next step, so each row is copied; a NULL column becomes an
        // empty string.
        rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    // Finalized after a failed step too, since a statement left open would keep the connection
    // from really closing.
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The size check above lets one index serve both views; the unsigned char casts matter because
    // tolower is undefined for negative char values.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A directory entry (a created or renamed file) is only durable once its folder is synced.
void syncFolderOf(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    // A bare file name such as "prefs.db" has no parent path, so its folder is the current one.
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Digits and one dash only, so the stamp fits in a file name and sorts by time. It resolves to one
// second, which is why moveAside still has to handle a name already taken.
std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// symlink_status looks at the link itself, so a dangling symlink counts as an existing file.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// JSON numbers are doubles: go through the float's shortest decimal so 0.1f dumps as 0.1.
double floatForJson(float f) {
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    // Plain widening would turn 0.1f into 0.10000000149011612; parsing the short text "0.1" as a
    // double replaces that value.
    double d = f;
    std::from_chars(buf, end, d);
    return d;
}

} // namespace

PrefStore::PrefStore() = default;

PrefStore::~PrefStore() {
    close();
}

bool PrefStore::persistent() const {
    // open and close change db_ under this lock, and a non-null db_ is what marks the store as
    // backed by a file.
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

bool PrefStore::open(const std::string& path) {
    // close takes mutex_ itself and the mutex is not recursive, so this has to come before the
    // lock below.
    close();
    std::lock_guard lock(mutex_);
    path_ = path;

    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);

    // Noted before openFile, which may create the file itself. Only a file that was there
    // beforehand is worth moving aside; otherwise the failure is one of creating it.
    const bool existed = exists(path) || exists(path + "-wal");
    std::string reason;
    OpenResult result = openFile(reason);
    if (result == OpenResult::Ok) {
        // Started only once openFile has succeeded, because the worker opens the same path without
        // the create flag.
        startWorker();
        return true;
    }
    // A lock held elsewhere says nothing about damage, so the file is not renamed. openFile has
    // already reset db_ and the map, so later writes change memory only and return false.
    if (result == OpenResult::Busy) {
        Log::error("prefs: store " + path + " is in use by another program (" + reason +
                   "); keeping preferences in memory for this run");
        path_.clear();
        return false;
    }
    if (existed) {
        if (!moveAside(reason)) {
            path_.clear();
            return false;
        }
        // The path is free now, so this second try creates a new file. There is no third; its
        // reason replaces the first one in the log below.
        result = openFile(reason);
        if (result == OpenResult::Ok) {
            startWorker();
            return true;
        }
    }
    Log::error("prefs: cannot create store " + path + " (" + reason +
               "); keeping preferences in memory for this run");
    path_.clear();
    return false;
}

PrefStore::OpenResult PrefStore::openFile(std::string& reason) {
    // Each failure after this point leaves through here, with the connection closed and the map
    // empty, so open can call openFile again or go on in memory.
    auto fail = [&](OpenResult result, std::string why) {
        reason = std::move(why);
        closeFile();
        values_.clear();
        return result;
    };
    auto sqliteFail = [&](int rc, const std::string& what) {
        // The message belongs to the connection, so it is copied into a string before fail closes
        // it. Without a handle only the code's generic text is available.
        std::string why = what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        return fail(isBusy(rc) ? OpenResult::Busy : OpenResult::Damaged, why);
    };

    // SQLite may hand back a connection even when opening fails; db_ then holds it and closeFile
    // releases it.
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return sqliteFail(rc, "open");
    // Until the file has passed its checks, closing must not fold a suspect WAL into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Waits up to two seconds for another program's lock before a call reports busy.
    sqlite3_busy_timeout(db_, 2000);
    // SQLite falls back to read-only access when the system refuses writing, and the open still
    // succeeds, so this has to be asked separately.
    if (sqlite3_db_readonly(db_, "main") == 1) return fail(OpenResult::Damaged, "the file is read-only");

    std::vector<std::string> rows;
    // Opening does not read the header; this first query does, so a file that is no database shows
    // up here.
    rc = query(db_, "SELECT count(*) FROM sqlite_schema", rows);
    if (rc != SQLITE_OK) return sqliteFail(rc, "read schema");
    // An empty schema means a new or still empty file. It skips the checks and the loading, and
    // gets its table created further down.
    const bool fresh = rows.empty() || rows[0] == "0";
    // synchronous is per connection, never stored in the file; nothing has been written yet.
    rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return sqliteFail(rc, "set synchronous");

    if (!fresh) {
        rows.clear();
        // A sound file answers with the single row "ok"; otherwise the rows describe problems, and
        // the first one goes into the reason.
        rc = query(db_, "PRAGMA integrity_check", rows);
        if (rc != SQLITE_OK) return sqliteFail(rc, "integrity check");
        if (rows.empty() || rows[0] != "ok")
            return fail(OpenResult::Damaged, "integrity check: " + (rows.empty() ? "no answer" : rows[0]));

        // The one table must be exactly ours: (key TEXT primary key, type INTEGER, value), no rowid.
        sqlite3_stmt* stmt = nullptr;
        // pk is the column's 1-based place in the primary key, or 0 outside it; ordering by cid
        // lets the rows be compared with expected by position.
        rc = sqlite3_prepare_v2(db_, "SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid", -1,
                                &stmt, nullptr);
        if (rc != SQLITE_OK) return sqliteFail(rc, "read table shape");
        struct Column {
            const char* name;
            const char* type;
            int pk;
        };
        const Column expected[] = {{"key", "TEXT", 1}, {"type", "INTEGER", 0}, {"value", "", 0}};
        size_t n = 0;
        bool shapeOk = true;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            auto text = [&](int col) {
                auto p = sqlite3_column_text(stmt, col);
                return std::string(p ? reinterpret_cast<const char*>(p) : "");
            };
            // The n >= 3 test comes first so that expected is not indexed past its end by a table
            // with extra columns.
            if (n >= 3 || text(0) != expected[n].name || !equalsNoCase(text(1), expected[n].type) ||
                sqlite3_column_int(stmt, 2) != expected[n].pk)
                shapeOk = false;
            ++n;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return sqliteFail(rc, "read table shape");
        // A missing table gives no rows rather than an error.
        if (n == 0) return fail(OpenResult::Damaged, "no prefs table");
        if (!shapeOk || n != 3) return fail(OpenResult::Damaged, "the prefs table has the wrong columns");
        rows.clear();
        // wr is 1 for a WITHOUT ROWID table.
        rc = query(db_, "SELECT wr FROM pragma_table_list WHERE schema='main' AND name='prefs'", rows);
        if (rc != SQLITE_OK) return sqliteFail(rc, "read table shape");
        if (rows.empty() || rows[0] != "1") return fail(OpenResult::Damaged, "the prefs table has a rowid");
    }

    rows.clear();
    rc = query(db_, "PRAGMA journal_mode=WAL", rows);
    if (rc != SQLITE_OK) return sqliteFail(rc, "switch to WAL");
    if (rows.empty() || rows[0] != "wal")
        Log::warning("prefs: " + path_ + " cannot use a WAL journal here; writes stay durable but slower");
    // Checkpoints belong to the worker; the hook only tells it when the WAL has grown.
    sqlite3_wal_autocheckpoint(db_, 0);
    // Must follow the autocheckpoint call: SQLite implements that setting through the same single
    // hook slot, so the other order would drop onWalCommit.
    sqlite3_wal_hook(db_, &PrefStore::onWalCommit, this);
    // Once checkpointed, the WAL is cut back to this size when it restarts.
    sqlite3_exec(db_, "PRAGMA journal_size_limit=2097152", nullptr, nullptr, nullptr);

    if (fresh) {
        rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return sqliteFail(rc, "create table");
        // Comes after the commit above, when the new directory entries exist to be synced.
        syncFolderOf(path_);
    }

    // Prepared once the table is certain to exist, and then reused for each write until closeFile
    // finalizes them.
    rc = sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                            SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                &remove_, nullptr);
    if (rc == SQLITE_OK)
        rc =
            sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &removeAll_, nullptr);
    if (rc != SQLITE_OK) return sqliteFail(rc, "prepare");

    // fail takes its text by value, so passing reason here and assigning it back inside is well
    // defined.
    if (!fresh && !loadRows(reason)) return fail(OpenResult::Damaged, reason);

    // The file is good: a clean close may now fold the WAL in and remove it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenResult::Ok;
}

// Fills the map from the file, with mutex_ held by open. A row counts only when its type column
// and SQLite's storage class agree; one bad row costs that key, while a failed read costs the
// whole file.
bool PrefStore::loadRows(std::string& reason) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        reason = std::string("read values: ") + sqlite3_errmsg(db_);
        return false;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const void* keyBytes = sqlite3_column_blob(stmt, 0); // NULL for the empty key
        // Built from pointer and byte count, so zero bytes inside a key survive.
        std::string key(keyBytes ? static_cast<const char*>(keyBytes) : "",
                        static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        const int type = sqlite3_column_int(stmt, 1);
        const int storage = sqlite3_column_type(stmt, 2);
        std::optional<Value> value;
        if (type == kTypeInt && storage == SQLITE_INTEGER) {
            // Read as 64 bits so that an oversized number is noticed and not cut down: 3000000000
            // is above 2147483647, so value stays empty and the key is ignored.
            sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max())
                value = static_cast<std::int32_t>(v);
        } else if (type == kTypeFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            // A whole number stored as an integer is accepted too and converted.
            value = static_cast<float>(sqlite3_column_double(stmt, 2));
        } else if (type == kTypeFloat && storage == SQLITE_NULL) {
            value = std::numeric_limits<float>::quiet_NaN(); // SQLite stores a NaN as NULL
        } else if (type == kTypeString && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
            const void* p = sqlite3_column_blob(stmt, 2);
            value = std::string(p ? static_cast<const char*>(p) : "",
                                static_cast<size_t>(sqlite3_column_bytes(stmt, 2)));
        }
        // An ignored row stays in the file. Its key reads as absent until a later write replaces
        // the row.
        if (value)
            values_.insert_or_assign(std::move(key), std::move(*value));
        else
            Log::warning("prefs: ignoring key '" + key + "' in " + path_ + ": unreadable value");
    }
    sqlite3_finalize(stmt);
    // A read that stops early may have filled part of the map; openFile's fail empties it again.
    if (rc != SQLITE_DONE) {
        reason = std::string("read values: ") + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

// Expects openFile to have closed the connection. The main file goes first, so if it cannot be
// renamed nothing has been changed.
bool PrefStore::moveAside(const std::string& reason) {
    std::string stamp = utcStamp();
    std::string target = path_ + ".damaged-" + stamp;
    // A rename would replace an existing target, so names are tried until one is free:
    // ".damaged-<stamp>", then the same with "-2", "-3" and so on.
    for (int n = 2; exists(target) || exists(target + "-wal"); ++n)
        target = path_ + ".damaged-" + stamp + "-" + std::to_string(n);

    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) {
        Log::error("prefs: store " + path_ + " is damaged (" + reason + ") and cannot be moved aside (" +
                   ec.message() + "); keeping preferences in memory for this run");
        return false;
    }
    // A WAL left behind would be replayed into the fresh file, so it must go with the old one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string from = path_ + suffix;
        if (!exists(from)) continue;
        // The suffix goes after the new name, so the moved database and its WAL still belong
        // together.
        fs::rename(from, target + suffix, ec);
        // If renaming fails, deleting the side file is the second choice; open gives up only when
        // that fails as well.
        if (ec && !fs::remove(from, ec)) {
            Log::error("prefs: store " + path_ + " is damaged (" + reason + ") and " + from +
                       " cannot be moved aside; keeping preferences in memory for this run");
            return false;
        }
    }
    syncFolderOf(path_);
    Log::error("prefs: store " + path_ + " is damaged (" + reason + "); moved it aside to " + target +
               " and started a fresh store");
    return true;
}

// Works from a half-opened state, since finalizing a null statement does nothing. Statements go
// before the connection, because close_v2 keeps a connection alive while statements remain. The
// caller holds mutex_.
void PrefStore::closeFile() {
    for (sqlite3_stmt** stmt : {&upsert_, &remove_, &removeAll_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// May be called repeatedly, as by open and then the destructor: with no thread, statements or
// connection left, each step does nothing.
void PrefStore::close() {
    stopWorker(); // first, so the writer's connection is the last one and folds the WAL in
    std::lock_guard lock(mutex_);
    closeFile();
    values_.clear();
    path_.clear();
}

std::int32_t PrefStore::getInt(std::string_view key, std::int32_t def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // get_if gives null for another alternative, so nothing is converted: a stored float 3.0 read
    // as an int yields def.
    auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : def;
}

float PrefStore::getFloat(std::string_view key, float def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    auto* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string PrefStore::getString(std::string_view key, std::string_view def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // The string is copied while the lock is held, so a later write from another thread cannot
    // change what the caller got.
    if (it != values_.end())
        if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(def);
}

bool PrefStore::setInt(std::string_view key, std::int32_t value) {
    return write(key, value);
}
bool PrefStore::setFloat(std::string_view key, float value) {
    return write(key, value);
}
bool PrefStore::setString(std::string_view key, std::string_view value) {
    return write(key, std::string(value));
}

// Changes the map first and the file second, so a failed save still reads back during this run.
bool PrefStore::write(std::string_view key, Value value) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Value{}).first;
    it->second = std::move(value);
    if (!db_) return false;

    // SQLITE_STATIC makes SQLite keep the pointer without copying. The key outlives the step, and
    // execWrite clears the bindings before returning.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    // value has been moved from, so the binding reads the map's copy, which stays put while mutex_
    // is held.
    const Value& v = it->second;
    if (auto* i = std::get_if<std::int32_t>(&v)) {
        sqlite3_bind_int(upsert_, 2, kTypeInt);
        sqlite3_bind_int(upsert_, 3, *i);
    } else if (auto* f = std::get_if<float>(&v)) {
        sqlite3_bind_int(upsert_, 2, kTypeFloat);
        sqlite3_bind_double(upsert_, 3, *f); // float -> double is exact, and so is the way back
    } else {
        auto& s = std::get<std::string>(v);
        sqlite3_bind_int(upsert_, 2, kTypeString);
        sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    return execWrite(upsert_, "save '" + std::string(key) + "'");
}

bool PrefStore::deleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    if (!db_) return false;
    // Runs even when the key was not in the map, so it also removes a row that loadRows ignored.
    // Deleting no row still counts as success.
    sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return execWrite(remove_, "delete '" + std::string(key) + "'");
}

bool PrefStore::deleteAll() {
    std::lock_guard lock(mutex_);
    // If the statement below fails, the rows are still in the file and come back at the next open.
    values_.clear();
    if (!db_) return false;
    return execWrite(removeAll_, "delete all keys");
}

// Outside an explicit transaction one step is a whole transaction, so the commit, its sync and the
// onWalCommit call happen inside it. The caller holds mutex_ and has bound the values.
bool PrefStore::execWrite(sqlite3_stmt* stmt, std::string_view what) {
    int rc = sqlite3_step(stmt);
    // Copied right away, before later calls on the connection can replace the message.
    std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
    // Reset makes the statement usable again, and clearing drops its pointers into the caller's
    // memory.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return true;
    Log::error("prefs: could not " + std::string(what) + " in " + path_ + ": " + error +
               " (kept in memory for this run)");
    return false;
}

bool PrefStore::hasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

std::optional<PrefStore::Type> PrefStore::typeOf(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // Relies on Type and Value listing their alternatives in the same order: int 0, float 1,
    // string 2. dumpJson uses the same cast.
    return static_cast<Type>(it->second.index());
}

std::vector<std::string> PrefStore::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (auto& [key, value] : values_)
        out.push_back(key);
    return out;
}

nlohmann::json PrefStore::dumpJson() const {
    std::lock_guard lock(mutex_);
    // Made an object at once, so an empty store dumps as {} and not as null.
    nlohmann::json out = nlohmann::json::object();
    for (auto& [key, value] : values_) {
        nlohmann::json entry;
        entry["type"] = typeName(static_cast<Type>(value.index()));
        if (auto* i = std::get_if<std::int32_t>(&value)) {
            entry["value"] = *i;
        } else if (auto* f = std::get_if<float>(&value)) {
            entry["value"] = std::isfinite(*f) ? nlohmann::json(floatForJson(*f)) : nlohmann::json(nullptr);
        } else {
            entry["value"] = std::get<std::string>(value);
        }
        out[key] = std::move(entry);
    }
    return out;
}

const char* PrefStore::typeName(Type type) {
    switch (type) {
    case Type::Int:
        return "int";
    case Type::Float:
        return "float";
    case Type::String:
        return "string";
    }
    return "?";
}

// Compares against typeName, so the spellings live in one place. The match is case sensitive:
// "Int" gives nullopt.
std::optional<PrefStore::Type> PrefStore::parseType(std::string_view name) {
    for (Type t : {Type::Int, Type::Float, Type::String})
        if (name == typeName(t)) return t;
    return std::nullopt;
}

// --- checkpoint worker ---

void PrefStore::startWorker() {
    {
        // Equal counters let the new worker sleep until the first request, and stopping_ has to be
        // cleared because an earlier stopWorker left it true.
        std::lock_guard lock(workerMutex_);
        stopping_ = false;
        requested_ = finished_ = 0;
        lastCheckpointComplete_ = true;
        framesAtRequest_ = 0;
    }
    // The path is copied into the thread, so the worker never reads path_, which the other side
    // may change.
    worker_ = std::thread([this, path = path_] { workerLoop(path); });
}

void PrefStore::stopWorker() {
    if (!worker_.joinable()) return;
    {
        // Setting the flag under the lock keeps the worker from missing the wake-up between
        // testing its condition and falling asleep.
        std::lock_guard lock(workerMutex_);
        stopping_ = true;
    }
    workerWake_.notify_all();
    // Also releases callers of flushAndWait, whose wait ends on stopping_.
    checkpointDone_.notify_all();
    worker_.join();
}

void PrefStore::requestCheckpoint() {
    {
        std::lock_guard lock(workerMutex_);
        // Requests merge: if the count goes from 3 to 5 during a pass, one further pass answers
        // both.
        ++requested_;
    }
    workerWake_.notify_one();
}

int PrefStore::onWalCommit(void* self, sqlite3*, const char*, int frames) {
    // Runs on the writing thread, under mutex_, after each commit.
    auto* store = static_cast<PrefStore*>(self);
    store->commits_.fetch_add(1, std::memory_order_relaxed);
    if (frames < store->framesAtRequest_) store->framesAtRequest_ = 0; // the WAL restarted
    // With the mark at 0, a commit reaching 256 frames asks and moves the mark to 256, so the next
    // request comes at 512. The request takes workerMutex_ under mutex_, so code holding
    // workerMutex_ must not take mutex_.
    if (frames - store->framesAtRequest_ >= kCheckpointFrames) {
        store->framesAtRequest_ = frames;
        store->requestCheckpoint();
    }
    // Another result would make the write report an error although its commit has happened.
    return SQLITE_OK;
}

void PrefStore::flush() {
    if (worker_.joinable()) requestCheckpoint();
}

bool PrefStore::flushAndWait(std::chrono::milliseconds timeout) {
    if (!worker_.joinable()) return true;
    std::unique_lock lock(workerMutex_);
    // The caller's own generation. A pass that answers a later request covers it too, hence the >=
    // below.
    const std::uint64_t target = ++requested_;
    workerWake_.notify_one();
    checkpointDone_.wait_for(lock, timeout, [&] { return finished_ >= target || stopping_; });
    return finished_ >= target && lastCheckpointComplete_;
}

void PrefStore::workerLoop(const std::string& path) {
    // A connection of its own: a checkpoint here runs beside the game thread's writes, never inside one.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // The final fold is left to the writer's connection, which closes after this one.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        // Reading the header tells this connection the file is in WAL mode.
        std::vector<std::string> rows;
        query(db, "PRAGMA journal_mode", rows);
    } else {
        Log::warning("prefs: checkpoint worker cannot open " + path + ": " + sqlite3_errmsg(db) +
                     "; the WAL is folded in when the store closes");
        sqlite3_close_v2(db);
        db = nullptr;
    }

    bool warned = false;
    bool followUp = false;
    std::unique_lock lock(workerMutex_);
    while (true) {
        // Evaluated with workerMutex_ held, both on entry and after each wake-up.
        auto wanted = [&] { return stopping_ || requested_ > finished_; };
        if (followUp) {
            // Wait for a request, or for the writes to pause.
            for (auto seen = commits_.load(std::memory_order_relaxed);;) {
                // True means a request or a stop arrived. On a timeout the commit count decides:
                // 10 then 12 means writes go on and the wait repeats, 12 then 12 means quiet and
                // the pass starts.
                if (workerWake_.wait_for(lock, kQuietBeforeFollowUp, wanted)) break;
                auto now = commits_.load(std::memory_order_relaxed);
                if (now == seen) break;
                seen = now;
            }
        } else {
            workerWake_.wait(lock, wanted);
        }
        if (stopping_) break;
        // Read under the lock; requests that arrive during the pass are above target and start
        // another one. A follow-up without a request leaves finished_ as it was.
        const std::uint64_t target = requested_;
        // The commit hook needs this mutex on the writing thread, so holding it through the disk
        // work would stall writes.
        lock.unlock();

        bool complete = false;
        followUp = false;
        const auto commitsBefore = commits_.load(std::memory_order_relaxed);
        // Without a connection the pass still finishes, as incomplete, so flushAndWait returns
        // false at once and does not sit out its timeout.
        if (db) {
            int logFrames = -1, done = -1;
            // PASSIVE never takes the writer lock, so the game thread's commits carry on meanwhile.
            int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &done);
            // With 300 frames in the log and 280 folded in, the pass is incomplete. Without a WAL
            // both numbers are -1 and it counts as complete.
            complete = rc == SQLITE_OK && done == logFrames;
            if (rc == SQLITE_OK || isBusy(rc)) {
                // Frames that came in meanwhile, or that a reader held back, get another pass later.
                followUp = !complete || commits_.load(std::memory_order_relaxed) != commitsBefore;
            } else if (!warned) {
                // Logged once per worker, since a lasting fault would otherwise repeat with each
                // request.
                Log::warning("prefs: checkpoint of " + path + " failed: " + sqlite3_errmsg(db));
                warned = true;
            }
        }

        lock.lock();
        // The number and its result change under one lock, so a waiter sees them as a pair.
        finished_ = target;
        lastCheckpointComplete_ = complete;
        checkpointDone_.notify_all();
    }
    lock.unlock();
    if (db) sqlite3_close_v2(db);
}

} // namespace engine
