/*
 * Collects shapes and text blocks in flat arrays, with commands that refer to them in drawing
 * order. The shape methods all end in addFan, which extends the last command where it can. A text
 * block ends such a run, so a shape added after it gets a new command and is drawn later.
 */
#include "engine/ui/UiDrawList.h"

namespace engine {

UiDrawCommand& UiDrawList::triangles(const Texture* texture) {
    // Consecutive triangles with one texture share a command, so a backend draws them in one go.
    if (commands.empty() || commands.back().kind != UiDrawCommand::Kind::Triangles ||
        commands.back().texture != texture) {
        UiDrawCommand c;
        c.texture = texture;
        c.firstIndex = static_cast<uint32_t>(indices.size());
        commands.push_back(c);
    }
    return commands.back();
}

void UiDrawList::addFan(const Texture* texture, const std::vector<UiVertex>& fan) {
    if (fan.size() < 3) return;
    // The reference stays valid because nothing below adds to commands, which could move its
    // elements.
    UiDrawCommand& cmd = triangles(texture);
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), fan.begin(), fan.end());
    // A fan of n vertices makes n - 2 triangles: a quad at base 8 gives 8, 9, 10 and 8, 10, 11.
    for (uint32_t i = 1; i + 1 < fan.size(); ++i) {
        indices.push_back(base);
        indices.push_back(base + i);
        indices.push_back(base + i + 1);
    }
    cmd.indexCount += static_cast<uint32_t>((fan.size() - 2) * 3);
}

void UiDrawList::addQuad(const Texture* texture, const UiVertex& a, const UiVertex& b, const UiVertex& c,
                         const UiVertex& d) {
    addFan(texture, {a, b, c, d});
}

void UiDrawList::addRect(Rect r, Color color) {
    addQuad(nullptr, {{r.x, r.y}, {0, 0}, color}, {{r.x, r.y + r.height}, {0, 1}, color},
            {{r.x + r.width, r.y + r.height}, {1, 1}, color}, {{r.x + r.width, r.y}, {1, 0}, color});
}

void UiDrawList::addText(UiTextBlock block) {
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Text;
    c.text = static_cast<uint32_t>(texts.size());
    texts.push_back(std::move(block));
    commands.push_back(c);
}

void UiDrawList::clear() {
    vertices.clear();
    indices.clear();
    texts.clear();
    commands.clear();
}

} // namespace engine
