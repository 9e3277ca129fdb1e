/*
 * Rasterises the four faces at both sizes into one atlas and picks among them by style and size on
 * screen. The constructor first loads the files, then fills every gap in the table, so pick can
 * return an entry without a check of its own.
 */
#include "engine/ui/UiFontSet.h"

#include <imgui.h>

#include <filesystem>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Latin with its common extensions and the typographic punctuation menus use.
const ImWchar kRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2013, 0x2014, 0x2018, 0x201E,
                           0x2022, 0x2022, 0x2026, 0x2026, 0x20AC, 0x20AC, 0};

const char* kFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                         "DejaVuSans-BoldOblique.ttf"};

} // namespace

UiFontSet::UiFontSet(const std::string& dir) : atlas_(std::make_unique<ImFontAtlas>()) {
    namespace fs = std::filesystem;
    for (int style = 0; style < 4; ++style) {
        const std::string path = (fs::path(dir) / kFiles[style]).string();
        // With an error code exists() does not throw, so an unreadable path is treated like a
        // missing file.
        std::error_code ec;
        if (!fs::exists(path, ec)) {
            Log::error("UI font missing: " + path + (style == 0 ? "" : " (using the regular face)"));
            continue;
        }
        for (int s = 0; s < kSizes; ++s) {
            ImFontConfig cfg;
            // Large glyphs gain nothing from horizontal oversampling; it only grows the atlas.
            cfg.OversampleH = sizes_[s] > 30.0f ? 1 : 2;
            cfg.OversampleV = 1;
            faces_[style][s] = atlas_->AddFontFromFileTTF(path.c_str(), sizes_[s], &cfg, kRanges);
        }
    }
    hasDejaVu_ = faces_[0][0] != nullptr;
    if (!hasDejaVu_) {
        ImFontConfig cfg;
        cfg.SizePixels = 13.0f;
        for (int s = 0; s < kSizes; ++s)
            faces_[0][s] = atlas_->AddFontDefault(&cfg);
    }
    // Bold italic prefers bold over regular. Style 1 is filled before style 3, so its entry is
    // ready by then.
    for (int style = 1; style < 4; ++style)
        for (int s = 0; s < kSizes; ++s)
            if (!faces_[style][s]) faces_[style][s] = faces_[style == 3 && faces_[1][s] ? 1 : 0][s];
    atlas_->Build();
}

// Defined here because the header only declares ImFontAtlas, and unique_ptr needs the full type to
// delete it.
UiFontSet::~UiFontSet() = default;

const ImFont* UiFontSet::pick(bool bold, bool italic, float pixelSize) const {
    const int style = (bold ? 1 : 0) + (italic ? 2 : 0);
    // A face may be enlarged by about a tenth: 22 pixels needs 19.8 and takes the 20 face, while
    // 23 needs 20.7 and takes 44.
    for (int s = 0; s < kSizes; ++s)
        if (sizes_[s] >= pixelSize * 0.9f) return faces_[style][s];
    return faces_[style][kSizes - 1];
}

} // namespace engine
