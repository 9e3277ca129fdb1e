#pragma once
// One frame of UI drawing, independent of the backend: textured triangles in screen pixels and text
// blocks for the backend to lay out with its fonts, in the order they are to be drawn.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Affine2.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class Texture;

struct UiVertex {
    Vector2 position; // screen pixels, origin bottom-left
    Vector2 uv;       // texture coordinates, v = 0 at the bottom row
    Color color;      // straight (not premultiplied) alpha
};

struct UiTextBlock {
    Affine2 toScreen; // the block's local space (canvas units) to screen pixels
    Rect rect;        // where the text goes, local space
    std::vector<TextRun> runs;
    float fontSize = 14.0f;     // local units; runs with a size of their own override it
    float pixelsPerUnit = 1.0f; // how large one local unit is on screen, to pick a crisp font
    Color color = Color::white();
    bool bold = false; // base style; runs add theirs
    bool italic = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.0f;
};

struct UiDrawCommand {
    enum class Kind { Triangles, Text } kind = Kind::Triangles;
    const Texture* texture = nullptr; // Triangles: null draws flat colour
    uint32_t firstIndex = 0;          // Triangles: range of indices
    uint32_t indexCount = 0;
    uint32_t text = 0; // Text: index into texts
};

class UiDrawList {
public:
    // Appends a triangle fan around vertex 0 (any polygon whose every point vertex 0 can see).
    void addFan(const Texture* texture, const std::vector<UiVertex>& vertices);
    // Appends a quad given corner vertices in order around it.
    void addQuad(const Texture* texture, const UiVertex& a, const UiVertex& b, const UiVertex& c,
                 const UiVertex& d);
    // Appends an axis-aligned rectangle in screen pixels in a flat colour.
    void addRect(Rect screenRect, Color color);
    void addText(UiTextBlock block);
    void clear();
    bool empty() const { return commands.empty(); }

    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiTextBlock> texts;
    std::vector<UiDrawCommand> commands;

private:
    UiDrawCommand& triangles(const Texture* texture);
};

} // namespace engine
