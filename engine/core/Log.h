#pragma once
// The engine log: plain text lines, to standard error, an optional file (--log) and any test captures.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void info(std::string_view line);
    static void warning(std::string_view line);
    static void error(std::string_view line);
    static void write(LogLevel level, std::string_view line);

    // Also append every line to this file (empty path closes it). Returns false if it cannot be opened.
    static bool setFile(const std::string& path);
    // Silence standard error (tests keep their output readable; captures and the file still see lines).
    static void setQuiet(bool quiet);

    using Sink = std::function<void(LogLevel, std::string_view)>;
    static int addSink(Sink sink);
    static void removeSink(int id);
};

// Collects every line logged while it lives; thread safe, so SDK worker threads may log too.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view fragment) const;
    size_t count(std::string_view fragment) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    int sink_ = 0;
};

} // namespace engine
