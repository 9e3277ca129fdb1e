/*
 * Writes files below one root, notes their relative names, and at the end compares them with the
 * last run's manifest to delete those not written again. writeText and writeBytes go through
 * path(), and failures are collected instead of thrown. The mutex guards the name set and the
 * failure list, but finish() reads both without it, so all writing has to be over by then.
 */
#include "tools/contentgen/ContentOutput.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace contentgen {
namespace fs = std::filesystem;

ContentOutput::ContentOutput(std::string root) : root_(std::move(root)) {}

std::string ContentOutput::path(const std::string& relative) {
    const fs::path full = fs::path(root_) / relative;
    std::error_code ec;
    fs::create_directories(full.parent_path(), ec);
    std::lock_guard<std::mutex> lock(mutex_);
    // The name is noted before the file is written, so a file whose write fails still counts as
    // current and is not removed as stale.
    written_.insert(relative);
    return full.string();
}

bool ContentOutput::writeText(const std::string& relative, const std::string& text) {
    std::ofstream out(path(relative), std::ios::binary);
    out << text;
    if (!out) {
        fail("cannot write " + relative);
        return false;
    }
    return true;
}

bool ContentOutput::writeBytes(const std::string& relative, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path(relative), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        fail("cannot write " + relative);
        return false;
    }
    return true;
}

void ContentOutput::fail(const std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.push_back(why);
}

std::vector<std::string> ContentOutput::files() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {written_.begin(), written_.end()};
}

int ContentOutput::finish() {
    const fs::path manifest = fs::path(root_) / kManifest;
    {
        // The old manifest has to be read before it is opened for writing below, which empties it.
        // On a first run there is none and the loop does nothing.
        std::ifstream old(manifest);
        std::string line;
        while (std::getline(old, line)) {
            if (line.empty() || written_.count(line)) continue;
            // Only names this generator wrote before; never anything outside the root.
            if (line.find("..") != std::string::npos || line.front() == '/') continue;
            std::error_code ec;
            fs::remove(fs::path(root_) / line, ec);
        }
    }
    std::ofstream out(manifest);
    for (auto& f : written_)
        out << f << "\n";
    for (auto& f : failures_)
        std::cerr << "contentgen: " << f << "\n";
    return static_cast<int>(failures_.size());
}

} // namespace contentgen
