#pragma once
// The UI's fonts: DejaVu Sans regular, bold, oblique and bold oblique (Debian's fonts-dejavu-core)
// rasterised at two sizes into one Dear ImGui font atlas. Building the atlas needs no GL; the
// renderer uploads it. A missing file falls back to the regular face, a missing regular face to
// ImGui's built-in font, each with a log line.

#include <memory>
#include <string>

struct ImFont;
struct ImFontAtlas;

namespace engine {

class UiFontSet {
public:
    static constexpr const char* kDefaultDir = "/usr/share/fonts/truetype/dejavu";

    explicit UiFontSet(const std::string& dir = kDefaultDir);
    ~UiFontSet();
    UiFontSet(const UiFontSet&) = delete;
    UiFontSet& operator=(const UiFontSet&) = delete;

    // The face for a style, rasterised closest to (and preferably above) `pixelSize`.
    const ImFont* pick(bool bold, bool italic, float pixelSize) const;
    ImFontAtlas* atlas() const { return atlas_.get(); }
    // False when only the built-in fallback font could be loaded.
    bool hasDejaVu() const { return hasDejaVu_; }

private:
    static constexpr int kSizes = 2;
    std::unique_ptr<ImFontAtlas> atlas_;
    ImFont* faces_[4][kSizes] = {}; // [regular, bold, italic, bold italic][size]
    float sizes_[kSizes] = {20.0f, 44.0f};
    bool hasDejaVu_ = false;
};

} // namespace engine
