#include "tools/cargen/LiveryPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/cargen/BodyUvLayout.h"
#include "tools/cargen/CarBodyMesh.h"

namespace cargen {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

enum class Region { Gap, Shell, Cabin, Front, Rear };

// 5 x 7 digits, top row first, bit 4 the leftmost column.
constexpr std::array<std::array<uint8_t, 7>, 10> kDigits{{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
}};

// Whether (x, y) (metres, y up, reading direction +x) lies on the number `n` drawn centred on 0.
bool onNumber(int n, float x, float y, float height) {
    const std::string text = std::to_string(n);
    const float cell = height / 7.0f;
    const float advance = cell * 6.0f;
    const float total = advance * text.size() - cell;
    const float gx = (x + 0.5f * total) / cell;
    const float gy = (0.5f * height - y) / cell;
    if (gx < 0 || gy < 0 || gy >= 7) return false;
    const int glyph = static_cast<int>(gx / 6.0f);
    if (glyph >= static_cast<int>(text.size())) return false;
    const int col = static_cast<int>(gx - glyph * 6.0f);
    if (col >= 5) return false;
    const int row = static_cast<int>(gy);
    return (kDigits[text[glyph] - '0'][row] >> (4 - col)) & 1;
}

float fract(float v) {
    return v - std::floor(v);
}

// A table from the ring parameter u (arc length fraction) to points of one cross-section.
struct RingTable {
    std::vector<float> u;
    std::vector<Vector3> p;
    template <class F> void build(F ring, float f) {
        const int n = 512;
        u.assign(n + 1, 0.0f);
        p.assign(n + 1, {});
        for (int i = 0; i <= n; ++i) {
            p[i] = ring(f, 2.0f * engine::Mathf::PI * (i % n) / n);
            if (i > 0) u[i] = u[i - 1] + (p[i] - p[i - 1]).magnitude();
        }
        for (auto& x : u)
            x /= u.back();
    }
    Vector3 at(float uu) const {
        auto it = std::lower_bound(u.begin(), u.end(), uu);
        size_t i = std::clamp<size_t>(static_cast<size_t>(it - u.begin()), 1, u.size() - 1);
        const float a = (uu - u[i - 1]) / std::max(u[i] - u[i - 1], 1e-9f);
        return Vector3::lerp(p[i - 1], p[i], a);
    }
};

class Livery {
public:
    explicit Livery(const CarBodyShape& shape) : shape_(shape), s_(shape.spec()) {}

    // Colour of the body point p (car frame); `flank` tells the sides from the top surfaces.
    Color shell(Vector3 p, float f, bool cabin) const {
        const float hw = shape_.halfWidth(f);
        const bool flank = std::fabs(p.x) > 0.78f * hw && !cabin;
        const bool upper = cabin || p.y > shape_.top(f) - 0.04f;
        const float belt = s_.beltHeight;
        Color c = s_.base;
        const float mid = 0.5f * (s_.cabinStart + s_.cabinEnd);
        switch (s_.pattern) {
        case 0: // twin racing stripes nose to tail over the top
            if (upper && std::fabs(p.x) > 0.07f && std::fabs(p.x) < 0.22f) c = s_.accent;
            if (upper && std::fabs(std::fabs(p.x) - 0.25f) < 0.015f) c = s_.accent2;
            break;
        case 1: // a broad side band with a pinstripe under it
            if (flank && p.y > belt - 0.24f && p.y < belt - 0.12f) c = s_.accent;
            if (flank && p.y > belt - 0.3f && p.y < belt - 0.27f) c = s_.accent2;
            break;
        case 2: // two-tone: the top surfaces in the accent, dark sills
            if (upper) c = s_.accent;
            if (p.y < s_.clearance + 0.1f) c = s_.accent2;
            break;
        case 3: // one wide hood-to-tail stripe and a side flash behind the front wheel
            if (upper && std::fabs(p.x) < 0.26f) c = s_.accent;
            if (flank && p.z > s_.frontAxle - 1.3f && p.z < s_.frontAxle - 0.4f &&
                std::fabs(p.y - (belt - 0.2f) - 0.25f * (p.z - s_.frontAxle + 0.4f)) < 0.05f)
                c = s_.accent2;
            break;
        case 4: // dark cladding low down, a pale band above it, pale roof
            if (p.y < s_.clearance + 0.28f)
                c = s_.accent2;
            else if (flank && p.y < s_.clearance + 0.4f)
                c = s_.accent;
            if (cabin) c = s_.accent;
            break;
        case 5: // a diagonal split down the flanks
            if (flank && p.y < belt - 0.15f - 0.12f * (p.z / s_.length)) c = s_.accent;
            if (flank && std::fabs(p.y - (belt - 0.15f - 0.12f * (p.z / s_.length))) < 0.025f) c = s_.accent2;
            break;
        case 6: // slanted chevrons along the flanks, a dark top
            if (flank && std::fabs(p.z) < 0.35f * s_.length && fract((p.z + 1.1f * p.y) / 0.7f) < 0.3f)
                c = s_.accent;
            if (upper) c = s_.accent;
            break;
        case 7: // a zigzag band the length of the van, a white roof
            if (flank && std::fabs(p.y - (belt - 0.2f) -
                                   0.12f * (std::fabs(fract(p.z / 0.8f) - 0.5f) * 4.0f - 1.0f)) < 0.07f)
                c = s_.accent2;
            if (cabin || (upper && p.y > s_.roofHeight - 0.1f)) c = s_.accent;
            break;
        case 8: // rally blocks: the front half in the accent, a stripe on the border
            if (f > 0.58f) c = s_.accent;
            if (std::fabs(f - 0.58f) < 0.012f) c = s_.accent2;
            break;
        case 9: // three pinstripes along the flanks
            for (int i = 0; i < 3; ++i)
                if (flank && std::fabs(p.y - (belt - 0.12f - 0.07f * i)) < 0.012f) c = s_.accent;
            if (cabin) c = s_.accent2;
            break;
        case 10: { // polka dots everywhere
            const float cell = 0.3f;
            const float gz = p.z / cell, gy = (flank ? p.y : p.x) / cell;
            const float row = std::floor(gy);
            const float dz = fract(gz + 0.5f * row) - 0.5f, dy = fract(gy) - 0.5f;
            if (dz * dz + dy * dy < 0.09f) c = s_.accent;
            break;
        }
        case 11: { // fades from the body colour at the nose to the accent at the tail
            c = Color::lerp(s_.accent, s_.base, std::clamp(f * 1.6f - 0.3f, 0.0f, 1.0f));
            if (flank && std::fabs(p.y - (belt - 0.1f)) < 0.015f) c = s_.accent2;
            break;
        }
        case 12: { // a checkered top and waves along the sills
            if (upper) {
                const int a =
                    static_cast<int>(std::floor(p.z / 0.25f)) + static_cast<int>(std::floor(p.x / 0.25f + 8));
                c = (a & 1) ? s_.accent2 : s_.base;
            }
            if (flank && p.y < s_.clearance + 0.22f + 0.07f * std::sin(p.z * 5.0f)) c = s_.accent;
            break;
        }
        default:
            break;
        }
        // The race number on a white roundel in the middle of each door, readable from that side.
        if (flank) {
            const float cz = shape_.z(mid), cy = 0.5f * (s_.clearance + belt) + 0.02f;
            const float r = std::min(0.24f, 0.45f * (belt - s_.clearance));
            const float dz = p.z - cz, dy = p.y - cy;
            if (dz * dz + dy * dy < r * r) {
                c = Color::white();
                const float readX = p.x > 0 ? dz : -dz; // the right flank reads tail to nose
                if (onNumber(s_.index, readX, dy, 1.15f * r)) c = Color{0.05f, 0.05f, 0.05f, 1};
            } else if (dz * dz + dy * dy < (r + 0.02f) * (r + 0.02f)) {
                c = s_.accent2;
            }
        }
        return c;
    }

    // Nose or tail panel; x across the car, y up.
    Color panel(Vector3 p, bool front, const CarBodyMesh::PanelMapping& m) const {
        const float w = m.xmax - m.xmin, h = m.ymax - m.ymin;
        const float ax = std::fabs(p.x) / (0.5f * w); // 0 centre .. 1 edge
        const float ay = (p.y - m.ymin) / h;          // 0 bottom .. 1 top
        Color c = s_.base;
        if (ay < 0.18f) c = Color{0.08f, 0.08f, 0.09f, 1}; // bumper
        if (front) {
            if (ax < 0.45f && ay > 0.25f && ay < 0.55f) c = Color{0.1f, 0.1f, 0.11f, 1}; // grille
            if (ax > 0.55f && ax < 0.9f && ay > 0.5f && ay < 0.78f)
                c = Color{0.98f, 0.96f, 0.82f, 1}; // headlights
        } else {
            if (ax > 0.55f && ax < 0.92f && ay > 0.5f && ay < 0.75f)
                c = Color{0.85f, 0.05f, 0.05f, 1};                                         // tail lights
            if (ax < 0.22f && ay > 0.28f && ay < 0.45f) c = Color{0.95f, 0.95f, 0.95f, 1}; // plate
        }
        return c;
    }

private:
    const CarBodyShape& shape_;
    const CarSpec& s_;
};

bool inRect(const engine::Rect& r, float u, float v) {
    return u >= r.x && u <= r.x + r.width && v >= r.y && v <= r.y + r.height;
}

} // namespace

engine::Image LiveryPainter::paint(const CarBodyShape& shape) {
    const CarSpec& s = shape.spec();
    engine::Image img = engine::Image::blank(kSize, kSize, 3);
    Livery livery(shape);
    const auto front = CarBodyMesh::panelMapping(shape, true);
    const auto rear = CarBodyMesh::panelMapping(shape, false);
    RingTable table;
    for (int y = 0; y < kSize; ++y) {
        const float v = 1.0f - (y + 0.5f) / kSize; // image rows run top-down, v up
        Region rowRegion = Region::Gap;
        float f = 0.0f;
        if (inRect(BodyUvLayout::side, 0.5f, v)) {
            rowRegion = Region::Shell;
            f = std::clamp((v - BodyUvLayout::side.y) / BodyUvLayout::side.height, 0.0f, 1.0f);
            table.build([&](float ff, float t) { return shape.shell(ff, t); }, f);
        } else if (inRect(BodyUvLayout::cabin, 0.5f, v)) {
            rowRegion = Region::Cabin;
            const float a = std::clamp((v - BodyUvLayout::cabin.y) / BodyUvLayout::cabin.height, 0.0f, 1.0f);
            f = s.cabinStart + (s.cabinEnd - s.cabinStart) * a;
            table.build([&](float ff, float t) { return shape.cabin(ff, t); }, f);
        }
        for (int x = 0; x < kSize; ++x) {
            const float u = (x + 0.5f) / kSize;
            Color c = s.base;
            if (rowRegion == Region::Shell || rowRegion == Region::Cabin) {
                c = livery.shell(table.at(u), f, rowRegion == Region::Cabin);
            } else if (inRect(BodyUvLayout::front, u, v)) {
                c = livery.panel(front.pointOf({u, v}), true, front);
            } else if (inRect(BodyUvLayout::rear, u, v)) {
                c = livery.panel(rear.pointOf({u, v}), false, rear);
            }
            uint8_t* px = img.at(x, y);
            px[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
            px[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
            px[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
        }
    }
    return img;
}

} // namespace cargen
