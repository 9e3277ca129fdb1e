/*
 * Paints the interface images and the car decals and writes each as a PNG under textures/. Most
 * shapes are signed distance functions, joined with std::min and cut with std::max, which a Canvas
 * fills with a colour or a gradient. Later draws cover earlier ones, so outlines and backgrounds
 * come first. writeAll is the way in and calls one function per group; each image has its own
 * Canvas, so the groups do not depend on each other's order. Each image ends in save, which passes
 * a failed write to out.fail.
 */
#include "tools/contentgen/InterfaceTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/contentgen/Canvas.h"
#include "tools/contentgen/Noise.h"
#include "tools/contentgen/Rng.h"

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265358979f;
using Sdf = Canvas::Sdf;

Color rgba(float r, float g, float b, float a = 1) {
    return {r, g, b, a};
}
// Clamps t, so gradients may run past their ends and simply hold the end colour; the fuel bar
// relies on this.
Color mix(Color a, Color b, float t) {
    return Color::lerp(a, b, std::clamp(t, 0.0f, 1.0f));
}

// Signed-distance building blocks (pixels, negative inside).
float sdCircle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}
// Takes two opposite corners, not a centre and a size; r rounds the corners.
float sdBox(float x, float y, float x0, float y0, float x1, float y1, float r = 0) {
    return Canvas::sdRoundRect(x, y, x0, y0, x1, y1, r);
}
// w is the full width of the stroke, hence the half here. The ends come out round, since the
// distance is measured to the segment itself.
float sdLine(float x, float y, float ax, float ay, float bx, float by, float w) {
    return Canvas::sdSegment(x, y, ax, ay, bx, by) - w * 0.5f;
}
// Angles are in degrees, clockwise from straight up, with 0 <= a0 <= a1 <= 360. An arc across the
// top has to be given as two pieces, as icon_lock does, because the angle jumps from 360 to 0
// there.
float sdArc(float x, float y, float cx, float cy, float r, float w, float a0, float a1) {
    float ang = std::atan2(x - cx, -(y - cy)) * 180.0f / kPi;
    if (ang < 0) ang += 360.0f;
    if (ang >= a0 && ang <= a1) return std::abs(std::hypot(x - cx, y - cy) - r) - w * 0.5f;
    auto cap = [&](float deg) {
        const float rad = deg * kPi / 180.0f;
        return std::hypot(x - (cx + std::sin(rad) * r), y - (cy - std::cos(rad) * r)) - w * 0.5f;
    };
    // Outside the span the nearest point of the stroke is one of its two ends, so each end acts as
    // a disc of the stroke's width and rounds it off.
    return std::min(cap(a0), cap(a1));
}
// Returns 2 * points corners, alternating between the outer and inner radius and starting with a
// tip pointing straight up. rot is in radians, unlike the degrees of sdArc, and turns the star
// clockwise.
std::vector<Vector2> star(float cx, float cy, float outer, float inner, int points, float rot = 0) {
    std::vector<Vector2> p;
    for (int i = 0; i < points * 2; ++i) {
        const float a = rot + kPi * static_cast<float>(i) / static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        p.push_back({cx + std::sin(a) * r, cy - std::cos(a) * r});
    }
    return p;
}

void save(ContentOutput& out, const std::string& name, const Canvas& c) {
    std::string err;
    if (!c.savePng(out.path("textures/" + name + ".png"), true, &err))
        out.fail("texture " + name + ": " + err);
}

// Icons: a white shape with a dark outline, so it reads on any background.
void icon(ContentOutput& out, const std::string& name, const Sdf& shape, Color fill = rgba(1, 1, 1)) {
    // Subtracting 5 from the distance grows the shape by 5 pixels, and the fill drawn on top
    // leaves that margin visible as the outline. Shapes should therefore stay at least 5 pixels
    // inside the 128 pixel canvas, or their outline is cut off.
    Canvas c(128, 128);
    c.drawSdf([&](float x, float y) { return shape(x, y) - 5.0f; }, rgba(0.05f, 0.07f, 0.1f, 0.8f), 0, 0, 128,
              128);
    c.drawSdf(
        shape,
        [&](float, float y) {
            return mix(fill, Color{fill.r * 0.82f, fill.g * 0.82f, fill.b * 0.85f, 1}, y / 128.0f);
        },
        0, 0, 128, 128);
    save(out, name, c);
}

// --- buttons and panels --------------------------------------------------------------------------

void button(ContentOutput& out, const std::string& name, Color top, Color bottom, bool pressed) {
    // A pressed button swaps the two gradient colours and loses the gloss strip, so it looks
    // pushed in. The size and corners stay the same, so the two states can be exchanged without a
    // shift.
    Canvas c(256, 96);
    c.rect(2, 2, 254, 94, rgba(0.05f, 0.05f, 0.08f, 0.9f), 24);
    c.rect(
        6, 6, 250, 90,
        [&](float, float y) { return mix(pressed ? bottom : top, pressed ? top : bottom, (y - 6) / 84.0f); },
        20);
    if (!pressed) c.rect(14, 10, 242, 44, rgba(1, 1, 1, 0.22f), 16);
    save(out, name, c);
}

void panels(ContentOutput& out) {
    {
        Canvas c(512, 384);
        // The border is what remains visible of this larger rectangle round the inset one drawn
        // next. Both are translucent, so the border colour also tints the middle a little.
        c.rect(0, 0, 512, 384, rgba(0.35f, 0.5f, 0.7f, 0.95f), 30);
        c.rect(
            5, 5, 507, 379,
            [](float, float y) {
                return mix(rgba(0.12f, 0.15f, 0.21f, 0.92f), rgba(0.05f, 0.06f, 0.09f, 0.92f), y / 384.0f);
            },
            26);
        c.rect(20, 16, 492, 60, rgba(1, 1, 1, 0.06f), 14);
        save(out, "ui_panel", c);
    }
    {
        Canvas c(512, 384);
        c.rect(0, 0, 512, 384, rgba(0.85f, 0.88f, 0.92f, 0.95f), 30);
        c.rect(5, 5, 507, 379, rgba(0.97f, 0.97f, 0.98f, 0.94f), 26);
        save(out, "ui_panel_light", c);
    }
    {
        Canvas c(128, 128);
        c.circle(64, 64, 62, rgba(0.3f, 0.42f, 0.6f, 0.95f));
        c.circle(64, 64, 57, rgba(0.08f, 0.1f, 0.15f, 0.85f));
        save(out, "ui_round_button", c);
    }
    {
        // A 9-slice-friendly frame for list entries: corners 24 px.
        Canvas c(96, 96);
        // The radius equals the 24 pixel slice, so the whole curve stays in the unstretched
        // corners. The inner radius is 4 less, matching the 4 pixel inset, which keeps the border
        // even round the bend.
        c.rect(0, 0, 96, 96, rgba(0.9f, 0.92f, 0.95f, 0.9f), 24);
        c.rect(4, 4, 92, 92, rgba(0.12f, 0.14f, 0.2f, 0.85f), 20);
        save(out, "ui_frame", c);
    }
}

// --- HUD -------------------------------------------------------------------------------------------

void hud(ContentOutput& out) {
    {
        Canvas c(256, 256);
        c.ring(128, 128, 110, 30, rgba(0.05f, 0.06f, 0.1f, 0.65f));
        for (int i = 0; i < 24; ++i) {
            // Ticks stand 15 degrees apart, starting at the top and going clockwise, because y
            // points down. Each sixth one, at the quarter turns, is longer and thicker.
            const float a = static_cast<float>(i) / 24.0f * 2 * kPi;
            const float r0 = i % 6 == 0 ? 80 : 88, r1 = 94;
            c.line(128 + std::sin(a) * r0, 128 - std::cos(a) * r0, 128 + std::sin(a) * r1,
                   128 - std::cos(a) * r1, i % 6 == 0 ? 4.0f : 2.0f, rgba(1, 1, 1, 0.7f));
        }
        save(out, "hud_drift_ring", c);
    }
    {
        // The gauge's fill, coloured along the way round: it is drawn with a radial fill amount.
        Canvas c(256, 256);
        // A band 24 pixels wide, from radius 98 to 122, centred on the same 110 pixel radius as
        // the ring in hud_drift_ring so that the two line up when stacked.
        c.drawSdf([](float x, float y) { return std::abs(std::hypot(x - 128, y - 128) - 110) - 12; },
                  [](float x, float y) {
                      // a is the share of a full turn, 0 at the top and growing clockwise. Yellow
                      // turns to orange by the half turn and to red by the full one: a = 0.25 is
                      // halfway between yellow and orange. Red meets yellow at the top, which is
                      // where the fill has to start.
                      float a = std::atan2(x - 128, -(y - 128)) / (2 * kPi);
                      if (a < 0) a += 1;
                      const Color c1 = rgba(1.0f, 0.9f, 0.2f), c2 = rgba(1.0f, 0.5f, 0.1f),
                                  c3 = rgba(0.95f, 0.15f, 0.1f);
                      return a < 0.5f ? mix(c1, c2, a * 2) : mix(c2, c3, a * 2 - 1);
                  },
                  0, 0, 256, 256);
        save(out, "hud_drift_fill", c);
    }
    {
        Canvas c(128, 128);
        c.polygon(star(64, 64, 62, 40, 12), rgba(1.0f, 0.75f, 0.1f, 0.95f));
        // Turned by 0.2 radians, about 11 degrees, while the tips are 30 degrees apart, so the
        // inner tips fall between the outer ones.
        c.polygon(star(64, 64, 52, 36, 12, 0.2f), rgba(1.0f, 0.45f, 0.05f, 0.95f));
        save(out, "hud_multiplier", c);
    }
    {
        Canvas c(256, 48);
        c.rect(0, 0, 256, 48, rgba(0.9f, 0.92f, 0.95f, 0.9f), 16);
        c.rect(3, 3, 253, 45, rgba(0.06f, 0.07f, 0.1f, 0.8f), 13);
        // Fuel pump at the left end.
        c.rect(12, 12, 30, 38, rgba(1, 1, 1, 0.9f), 3);
        c.rect(15, 15, 27, 22, rgba(0.06f, 0.07f, 0.1f, 1), 2);
        c.line(30, 18, 36, 24, 3, rgba(1, 1, 1, 0.9f));
        c.line(36, 24, 36, 34, 3, rgba(1, 1, 1, 0.9f));
        save(out, "hud_fuel_frame", c);
    }
    {
        Canvas c(256, 32);
        // The colour is fixed to the position along the bar, red at the left and green from x =
        // 200 on, where mix clamps. Cropping the image from the right therefore leaves the red
        // part for a low level.
        c.rect(
            0, 0, 256, 32,
            [](float x, float) { return mix(rgba(0.9f, 0.25f, 0.1f), rgba(0.2f, 0.85f, 0.25f), x / 200.0f); },
            10);
        c.rect(6, 4, 250, 12, rgba(1, 1, 1, 0.3f), 4);
        save(out, "hud_fuel_fill", c);
    }
}

// --- icons -------------------------------------------------------------------------------------------

void icons(ContentOutput& out) {
    // Two heads, two stems and a slanted beam. The smallest distance wins, so std::min merges the
    // parts into one shape and icon outlines them as a whole, without lines at the joints.
    auto note = [](float x, float y) {
        float d = sdCircle(x, y, 40, 92, 14);
        d = std::min(d, sdCircle(x, y, 86, 84, 14));
        d = std::min(d, sdBox(x, y, 47, 30, 55, 92));
        d = std::min(d, sdBox(x, y, 93, 22, 101, 84));
        d = std::min(d, sdLine(x, y, 51, 32, 97, 24, 12));
        return d;
    };
    icon(out, "icon_music_on", note);
    icon(out, "icon_music_off", [note](float x, float y) {
        // The note is first cut back to 6 pixels from the slash, then the slash is added. The 5
        // pixel outlines of both sides overlap in that gap, so it shows as a dark line and the
        // slash stays readable over the note.
        const float slash = sdLine(x, y, 20, 20, 108, 108, 10);
        return std::min(std::max(note(x, y), -(slash - 6)), slash);
    });
    icon(out, "icon_pause", [](float x, float y) {
        return std::min(sdBox(x, y, 34, 26, 54, 102, 4), sdBox(x, y, 74, 26, 94, 102, 4));
    });
    icon(out, "icon_play", [](float x, float y) {
        return Canvas::sdPolygon(x, y, {{40, 24}, {100, 64}, {40, 104}});
    });
    icon(out, "icon_reset", [](float x, float y) {
        // The arc leaves an 80 degree opening at the top. Its end at 320 degrees lies near (41,
        // 38), inside the triangle below, so the arrowhead has to move if the centre, radius or
        // angles change.
        const float arc = sdArc(x, y, 64, 66, 36, 14, 40, 320);
        const float head = Canvas::sdPolygon(x, y, {{32, 14}, {58, 34}, {28, 48}});
        return std::min(arc, head);
    });
    icon(out, "icon_camera", [](float x, float y) {
        float body = sdBox(x, y, 16, 40, 112, 100, 10);
        body = std::min(body, sdBox(x, y, 42, 28, 78, 44, 4));
        // The body with a hole round the lens, and the lens itself inside it.
        return std::min(std::max(body, -sdCircle(x, y, 64, 70, 22)), sdCircle(x, y, 64, 70, 13));
    });
    icon(out, "icon_controls", [](float x, float y) {
        // The absolute value of the distance to a circle, less 8, gives a ring 16 pixels wide,
        // here the wheel's rim from radius 36 to 52. The hub and spokes are then merged in.
        float d = std::abs(sdCircle(x, y, 64, 64, 44)) - 8;
        d = std::min(d, sdCircle(x, y, 64, 64, 12));
        d = std::min(d, sdLine(x, y, 22, 60, 106, 60, 10));
        d = std::min(d, sdLine(x, y, 64, 64, 64, 106, 10));
        return d;
    });
    icon(out, "icon_back", [](float x, float y) {
        return std::min(Canvas::sdPolygon(x, y, {{20, 64}, {60, 28}, {60, 100}}),
                        sdBox(x, y, 54, 52, 108, 76, 4));
    });
    icon(out, "icon_lock", [](float x, float y) {
        const float body = sdBox(x, y, 28, 58, 100, 112, 10);
        // The half circle passes through the top, where sdArc cannot cross from 360 to 0, so it is
        // built from two quarters. The short legs join its ends at x = 40 and 88 to the body.
        const float shackle = sdArc(x, y, 64, 58, 24, 12, 270, 360);
        const float shackle2 = sdArc(x, y, 64, 58, 24, 12, 0, 90);
        const float legs = std::min(sdBox(x, y, 34, 56, 46, 62), sdBox(x, y, 82, 56, 94, 62));
        const float hole = sdCircle(x, y, 64, 82, 7);
        // The keyhole is cut after the parts are merged, so that none of them can fill it again.
        return std::max(std::min({body, shackle, shackle2, legs}), -hole);
    });
    icon(out, "icon_paint", [](float x, float y) {
        float d = sdLine(x, y, 30, 100, 82, 48, 14);
        d = std::min(d, Canvas::sdPolygon(x, y, {{76, 40}, {100, 18}, {112, 30}, {90, 54}}));
        return d;
    });
    icon(out, "icon_fuel", [](float x, float y) {
        float d = sdBox(x, y, 28, 24, 76, 108, 6);
        d = std::max(d, -sdBox(x, y, 36, 32, 68, 54, 3));
        d = std::min(d, sdLine(x, y, 76, 40, 96, 56, 8));
        d = std::min(d, sdLine(x, y, 96, 56, 96, 96, 8));
        return d;
    });
    icon(
        out, "icon_star", [](float x, float y) { return Canvas::sdPolygon(x, y, star(64, 66, 58, 24, 5)); },
        rgba(1.0f, 0.85f, 0.25f));
    // The coin gets its rim and mark on top.
    {
        // Drawn without icon because it needs several colours. The dark disc is 5 pixels larger
        // than the gold one and has icon's outline colour, so the coin matches the other icons.
        Canvas c(128, 128);
        c.circle(64, 64, 57, rgba(0.05f, 0.07f, 0.1f, 0.8f));
        c.circle(64, 64, 52, rgba(0.95f, 0.7f, 0.15f));
        c.ring(64, 64, 42, 5, rgba(1.0f, 0.9f, 0.45f));
        c.polygon(star(64, 66, 26, 11, 5), rgba(1.0f, 0.9f, 0.5f));
        save(out, "icon_coin", c);
    }
}

// --- decals ------------------------------------------------------------------------------------------

void decal(ContentOutput& out, const std::string& name, const std::function<void(Canvas&)>& draw) {
    // The names passed here must match the entries of kDecals.
    Canvas c(256, 256);
    draw(c);
    save(out, name, c);
}

// A flame tongue pointing along +x from a base at x0, wavy, tapering to a tip.
std::vector<Vector2> flameTongue(float x0, float y0, float length, float thickness, float wave, float phase) {
    std::vector<Vector2> top, bottom;
    const int n = 24;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        // The half width falls from thickness / 2 at the base to 0 at the tip: a thickness of 46
        // gives 23 at t = 0 and about 15 at t = 0.5.
        const float half = thickness * 0.5f * (1.0f - t * t) * (0.6f + 0.4f * std::cos(t * kPi * 0.5f));
        // The sway is multiplied by t, so the base stays at y0 whatever the phase and only the tip
        // swings out fully.
        const float mid = y0 + std::sin(t * kPi * 1.5f + phase) * wave * t;
        top.push_back({x0 + t * length, mid - half});
        bottom.push_back({x0 + t * length, mid + half});
    }
    std::vector<Vector2> poly(top.begin(), top.end());
    // The lower edge is added backwards so that the points run once round the tongue. In forward
    // order the outline would cross itself.
    for (auto it = bottom.rbegin(); it != bottom.rend(); ++it)
        poly.push_back(*it);
    return poly;
}

void flames(Canvas& c, Color inner, Color mid, Color outer) {
    const struct {
        float y, len, th, wave, ph;
    } tongues[] = {{70, 220, 46, 14, 0.0f},
                   {105, 245, 54, 18, 1.2f},
                   {142, 230, 50, 16, 2.1f},
                   {178, 200, 40, 12, 0.6f}};
    // One pass per colour over all tongues, rather than one tongue at a time, so that the outer
    // colour of a tongue cannot cover the bright core of its neighbour.
    for (auto& t : tongues)
        c.polygon(flameTongue(6, t.y, t.len, t.th, t.wave, t.ph), outer);
    for (auto& t : tongues)
        c.polygon(flameTongue(6, t.y, t.len * 0.8f, t.th * 0.62f, t.wave, t.ph), mid);
    for (auto& t : tongues)
        c.polygon(flameTongue(6, t.y, t.len * 0.5f, t.th * 0.3f, t.wave, t.ph), inner);
}

void decals(ContentOutput& out) {
    decal(out, "flamea", [](Canvas& c) {
        flames(c, rgba(1.0f, 0.95f, 0.6f), rgba(1.0f, 0.65f, 0.1f), rgba(0.9f, 0.15f, 0.05f));
    });
    decal(out, "flameb", [](Canvas& c) {
        flames(c, rgba(0.85f, 0.95f, 1.0f), rgba(0.3f, 0.7f, 1.0f), rgba(0.15f, 0.2f, 0.8f));
    });
    decal(out, "skull", [](Canvas& c) {
        const Color bone = rgba(0.96f, 0.95f, 0.9f), dark = rgba(0.05f, 0.05f, 0.06f);
        // The same shape is drawn twice, first grown by 6 pixels in the dark colour. Change both
        // copies together, or the outline no longer fits the bone.
        c.drawSdf(
            [](float x, float y) {
                return std::min(sdCircle(x, y, 128, 110, 82), sdBox(x, y, 82, 150, 174, 212, 18)) - 6;
            },
            dark, 0, 0, 256, 256);
        c.drawSdf(
            [](float x, float y) {
                return std::min(sdCircle(x, y, 128, 110, 82), sdBox(x, y, 82, 150, 174, 212, 18));
            },
            bone, 0, 0, 256, 256);
        c.circle(96, 112, 22, dark);
        c.circle(160, 112, 22, dark);
        c.polygon({{128, 140}, {116, 164}, {140, 164}}, dark);
        // Dark slots 10 pixels wide, starting every 18 pixels from x = 94, so the 8 pixel strips
        // of bone between them read as teeth.
        for (int i = 0; i < 4; ++i)
            c.rect(94 + 18 * static_cast<float>(i), 186, 104 + 18 * static_cast<float>(i), 214, dark, 3);
    });
    decal(out, "star", [](Canvas& c) {
        c.polygon(star(128, 132, 124, 50, 5), rgba(0.05f, 0.05f, 0.08f));
        c.polygon(star(128, 132, 108, 43, 5), rgba(1, 1, 1));
    });
    decal(out, "lightning", [](Canvas& c) {
        const std::vector<Vector2> bolt = {{150, 6},   {60, 140},  {118, 140}, {84, 250},
                                           {200, 100}, {138, 100}, {190, 6}};
        c.drawSdf([&](float x, float y) { return Canvas::sdPolygon(x, y, bolt) - 6; },
                  rgba(0.1f, 0.08f, 0.02f), 0, 0, 256, 256);
        c.polygon(bolt, rgba(1.0f, 0.85f, 0.1f));
    });
    decal(out, "stripes", [](Canvas& c) {
        // White bands either side of a dark one, symmetrical about x = 128, with 8 pixel gaps left
        // unpainted between them.
        c.rect(40, 0, 104, 256, rgba(1, 1, 1));
        c.rect(152, 0, 216, 256, rgba(1, 1, 1));
        c.rect(112, 0, 144, 256, rgba(0.1f, 0.1f, 0.12f));
    });
    decal(out, "checker", [](Canvas& c) {
        c.drawSdf([](float x, float y) { return sdBox(x, y, 16, 16, 240, 240, 20); },
                  [](float x, float y) {
                      // Cells are 32 pixels wide, but the rounded box starts at 16 and ends at
                      // 240, so the outermost row and column on each side show only half cells.
                      const bool odd = (static_cast<int>(x / 32) + static_cast<int>(y / 32)) % 2;
                      return odd ? rgba(0.05f, 0.05f, 0.05f) : rgba(1, 1, 1);
                  },
                  0, 0, 256, 256);
    });
    decal(out, "number7", [](Canvas& c) {
        c.circle(128, 128, 124, rgba(0.05f, 0.05f, 0.08f));
        c.circle(128, 128, 114, rgba(1, 1, 1));
        c.polygon({{66, 52}, {192, 52}, {192, 82}, {130, 212}, {96, 212}, {154, 84}, {66, 84}},
                  rgba(0.85f, 0.1f, 0.1f));
    });
    decal(out, "tribal", [](Canvas& c) {
        // Mirrored curling spikes.
        for (int side = -1; side <= 1; side += 2) {
            // s mirrors the spike about x = 128, so both sides come from the same numbers.
            const float s = static_cast<float>(side);
            std::vector<Vector2> p;
            for (int i = 0; i <= 40; ++i) {
                const float t = static_cast<float>(i) / 40;
                const float a = t * kPi * 1.4f;
                const float r = 110 * (1 - t * 0.85f);
                p.push_back({128 + s * (18 + std::sin(a) * r), 200 - std::cos(a) * r * 0.9f - t * 40});
            }
            // Walks back along the inner edge to close the outline. Its radius is smaller by 26 *
            // (1 - t), so the spike is 26 thick at the root, 110 against 84, and narrows to a
            // point at t = 1.
            for (int i = 40; i >= 0; --i) {
                const float t = static_cast<float>(i) / 40;
                const float a = t * kPi * 1.4f;
                const float r = 110 * (1 - t * 0.85f) - 26 * (1 - t);
                p.push_back({128 + s * (18 + std::sin(a) * r), 200 - std::cos(a) * r * 0.9f - t * 40});
            }
            c.polygon(p, rgba(0.08f, 0.08f, 0.1f));
        }
        c.polygon({{128, 20}, {146, 120}, {128, 240}, {110, 120}}, rgba(0.08f, 0.08f, 0.1f));
    });
    decal(out, "heart", [](Canvas& c) {
        // Two discs for the lobes and a triangle for the point. Both draws use this one function,
        // so the dark rim follows any change to the shape.
        auto sd = [](float x, float y) {
            return std::min({sdCircle(x, y, 88, 96, 56), sdCircle(x, y, 168, 96, 56),
                             Canvas::sdPolygon(x, y, {{38, 118}, {218, 118}, {128, 228}})});
        };
        c.drawSdf([&](float x, float y) { return sd(x, y) - 5; }, rgba(0.2f, 0.02f, 0.05f), 0, 0, 256, 256);
        c.drawSdf(
            sd,
            [](float, float y) { return mix(rgba(1.0f, 0.3f, 0.4f), rgba(0.75f, 0.05f, 0.15f), y / 256.0f); },
            0, 0, 256, 256);
    });
    decal(out, "wings", [](Canvas& c) {
        for (int side = -1; side <= 1; side += 2) {
            const float s = static_cast<float>(side);
            for (int f = 0; f < 5; ++f) {
                // Each feather down the wing is 16 pixels shorter and 2 thinner, from 110 long and
                // 20 wide to 46 long and 12 wide. The end drops 26 pixels per feather and the root
                // only 18, which turns the upward slant of the top feathers into a slight droop.
                const float ff = static_cast<float>(f);
                const float len = 110 - ff * 16;
                c.drawSdf(
                    [=](float x, float y) {
                        return sdLine(x, y, 128 + s * 14, 96 + ff * 18, 128 + s * (14 + len), 70 + ff * 26,
                                      20 - ff * 2);
                    },
                    rgba(0.95f, 0.95f, 0.97f), 0, 0, 256, 256);
            }
        }
        // Drawn last, so that it sits on top of the inner ends of the feathers.
        c.circle(128, 120, 22, rgba(0.9f, 0.75f, 0.2f));
    });
}

// --- painting tools --------------------------------------------------------------------------------

void paintTools(ContentOutput& out) {
    {
        // Soft round brush: white, alpha falling off towards the rim.
        Canvas c(128, 128);
        c.shade([](float x, float y, Color) {
            // Dividing by 62 rather than 64 brings the alpha to 0 just before the canvas edge, so
            // the brush shows no cut-off sides. Halfway out, at 31 pixels, the alpha is 0.5. The
            // colour stays white even where it is transparent, which avoids a dark fringe when the
            // texture is filtered.
            const float r = std::hypot(x - 64, y - 64) / 62.0f;
            const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
            return Color{1, 1, 1, a * a * (3 - 2 * a)};
        });
        save(out, "brush", c);
    }
    {
        Canvas c(64, 64);
        // A wide dark ring under a narrow white one keeps the cursor visible on both light and
        // dark paint.
        c.ring(32, 32, 24, 6, rgba(0, 0, 0, 0.7f));
        c.ring(32, 32, 24, 3, rgba(1, 1, 1));
        c.circle(32, 32, 3, rgba(1, 1, 1));
        save(out, "cursor_paint", c);
    }
    {
        Canvas c(64, 64);
        for (int k = 0; k < 4; ++k) {
            // k % 2 picks left or right and k / 2 top or bottom, and dx and dy point inwards. k =
            // 3 gives the corner (56, 56) with arms to (42, 56) and (56, 42).
            const float x = k % 2 ? 56.0f : 8.0f, y = k / 2 ? 56.0f : 8.0f;
            const float dx = k % 2 ? -14.0f : 14.0f, dy = k / 2 ? -14.0f : 14.0f;
            // The wide dark stroke has to come before the narrow white one, which would otherwise
            // be covered.
            for (float w : {6.0f, 3.0f}) {
                const Color col = w > 4 ? rgba(0, 0, 0, 0.7f) : rgba(1, 1, 1);
                c.line(x, y, x + dx, y, w, col);
                c.line(x, y, x, y + dy, w, col);
            }
        }
        c.line(26, 32, 38, 32, 3, rgba(1, 1, 1));
        c.line(32, 26, 32, 38, 3, rgba(1, 1, 1));
        save(out, "cursor_decal", c);
    }
}

} // namespace

// Lists the names that decals writes, in the same order. decals has its own literals, so a decal
// added or renamed there must be changed here too.
const char* const InterfaceTextures::kDecals[] = {"flamea",    "flameb",  "skull",   "star",
                                                  "lightning", "stripes", "checker", "number7",
                                                  "tribal",    "heart",   "wings"};
// Not derived from the array, so it has to be updated by hand with it; too large a value would let
// loops read past the end.
const int InterfaceTextures::kDecalCount = 11;

void InterfaceTextures::writeAll(ContentOutput& out) {
    button(out, "ui_button", rgba(1.0f, 0.66f, 0.12f), rgba(0.92f, 0.36f, 0.05f), false);
    // The colours are given in the same order as for the normal button, because button itself
    // swaps them when pressed is true.
    button(out, "ui_button_pressed", rgba(1.0f, 0.66f, 0.12f), rgba(0.8f, 0.3f, 0.04f), true);
    button(out, "ui_button_green", rgba(0.35f, 0.85f, 0.35f), rgba(0.1f, 0.55f, 0.2f), false);
    button(out, "ui_button_blue", rgba(0.3f, 0.65f, 1.0f), rgba(0.1f, 0.3f, 0.75f), false);
    button(out, "ui_button_red", rgba(1.0f, 0.35f, 0.3f), rgba(0.7f, 0.08f, 0.08f), false);
    panels(out);
    hud(out);
    icons(out);
    decals(out);
    paintTools(out);
}

} // namespace contentgen
