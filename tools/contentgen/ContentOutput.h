#pragma once
// Where the generator writes: one folder (the build's content/), a manifest of every file written,
// and removal of files an earlier run wrote that this run no longer makes, so renamed content does
// not linger in the build tree.

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace contentgen {

class ContentOutput {
public:
    static constexpr const char* kManifest = "contentgen-manifest.txt";

    explicit ContentOutput(std::string root);

    const std::string& root() const { return root_; }
    // Full path of a file below the root ("meshes/x.json"), with its folder made; the file is recorded.
    std::string path(const std::string& relative);
    bool writeText(const std::string& relative, const std::string& text);
    bool writeBytes(const std::string& relative, const std::vector<uint8_t>& bytes);
    // Records a failure; the run then exits non-zero so the build stops.
    void fail(const std::string& why);

    // Writes the manifest and removes stale files. Returns the number of failures.
    int finish();
    std::vector<std::string> files() const;

private:
    std::string root_;
    mutable std::mutex mutex_;
    std::set<std::string> written_;
    std::vector<std::string> failures_;
};

} // namespace contentgen
