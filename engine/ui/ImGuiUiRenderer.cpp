/*
 * Draws the UI through a private ImGui context. beginFrame() makes that context current and feeds
 * it size, time and pointer; panels may then be built, and endFrame() converts the draw list,
 * renders it and gives the earlier context back. Outside a frame, work on the context is wrapped
 * in ContextScope, so other users of ImGui in the process keep theirs.
 */
#include "engine/ui/ImGuiUiRenderer.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiFontSet.h"

namespace engine {
namespace {

// Keeps another module's ImGui context current again once we are done with ours.
class ContextScope {
public:
    explicit ContextScope(ImGuiContext* ours) : previous_(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(ours);
    }
    ~ContextScope() { ImGui::SetCurrentContext(previous_); }

private:
    ImGuiContext* previous_;
};

ImU32 packColor(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// A full batch is 8192 x 3 = 24576 vertices, against the 65536 that 16-bit indices can address.
constexpr int kTrianglesPerBatch = 8192; // keeps each reservation under ImGui's 16-bit index range

} // namespace

ImGuiUiRenderer::ImGuiUiRenderer(Options options)
    : options_(std::move(options)), fonts_(std::make_unique<UiFontSet>()) {
    // The context borrows the atlas that fonts_ owns. fonts_ is built first and, as a member, is
    // released only after the destructor body has destroyed the context.
    context_ = ImGui::CreateContext(fonts_->atlas());
    ContextScope scope(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing of the UI is saved between runs
    io.LogFilename = nullptr;
    io.FontDefault = const_cast<ImFont*>(fonts_->pick(false, false, 16.0f));
    if (options_.window) {
        sdlBackend_ = ImGui_ImplSDL2_InitForOpenGL(options_.window, options_.glContext);
        if (!sdlBackend_)
            Log::warning("UI: the SDL2 backend of Dear ImGui did not start; panels get no keyboard");
    }
    if (!ImGui_ImplOpenGL3_Init(options_.glslVersion))
        Log::error("UI: the OpenGL3 backend of Dear ImGui did not start");
}

ImGuiUiRenderer::~ImGuiUiRenderer() {
    {
        ContextScope scope(context_);
        // A frame left open is closed before the backends go down.
        if (inFrame_) ImGui::EndFrame();
        // The backends keep their data in the current context, so both shutdowns run inside the
        // scope.
        ImGui_ImplOpenGL3_Shutdown();
        if (sdlBackend_) ImGui_ImplSDL2_Shutdown();
    }
    // When destroyed in mid-frame our own context was the current one and the scope has put it
    // back; clearing it leaves nobody with a dead context.
    if (ImGui::GetCurrentContext() == context_) ImGui::SetCurrentContext(nullptr);
    ImGui::DestroyContext(context_);
}

void ImGuiUiRenderer::processEvent(const SDL_Event& e) {
    if (!sdlBackend_) return;
    ContextScope scope(context_);
    ImGui_ImplSDL2_ProcessEvent(&e);
}

void ImGuiUiRenderer::beginFrame(int width, int height, float dt) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    // A frame that was begun but never ended is closed undrawn, so that a new one can start.
    if (inFrame_) ImGui::EndFrame();
    ImGui_ImplOpenGL3_NewFrame();
    if (sdlBackend_) ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Everything is in framebuffer pixels, the way engine::Input and the canvases count them.
    height_ = std::max(height, 1);
    // The SDL2 backend writes size, time and mouse in its own NewFrame, so these assignments must
    // come after it to win.
    io.DisplaySize = ImVec2(static_cast<float>(std::max(width, 1)), static_cast<float>(height_));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui asserts on a zero time step after its first frame, so a paused or zero dt becomes
    // 1/60.
    io.DeltaTime = dt > 0.0f ? dt : 1.0f / 60.0f;
    const Vector2 p = Input::mousePosition();
    // ImGui counts y from the top: at height 600, a pointer at y 100 becomes 500.
    io.MousePos = ImVec2(p.x, static_cast<float>(height_) - p.y);
    for (int b = 0; b < 3; ++b)
        io.MouseDown[b] = Input::GetMouseButton(b);
    ImGui::NewFrame();
    inFrame_ = true;
    // Stays current until endFrame(), so onGUI may use ImGui directly.
    previous_ = previous;
}

void ImGuiUiRenderer::emit(const UiDrawList& list) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    // Untextured triangles sample the white texel of the font atlas, which leaves their vertex
    // colour unchanged without a texture switch.
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    const float h = static_cast<float>(height_);
    auto toIm = [h](Vector2 p) { return ImVec2(p.x, h - p.y); };

    for (const UiDrawCommand& cmd : list.commands) {
        if (cmd.kind == UiDrawCommand::Kind::Triangles) {
            // No texture, no lookup function and a name of 0 all end as flat colour.
            const unsigned tex = cmd.texture && options_.textureName ? options_.textureName(cmd.texture) : 0u;
            if (tex) dl->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)));
            const uint32_t triangles = cmd.indexCount / 3;
            // For example, 20000 triangles go out as batches of 8192, 8192 and 3616.
            for (uint32_t t0 = 0; t0 < triangles; t0 += kTrianglesPerBatch) {
                const uint32_t n = std::min<uint32_t>(kTrianglesPerBatch, triangles - t0);
                // Vertices are not shared between triangles: PrimVtx writes one vertex and one
                // index each time, so both counts are the same.
                dl->PrimReserve(static_cast<int>(n * 3), static_cast<int>(n * 3));
                for (uint32_t k = 0; k < n * 3; ++k) {
                    const UiVertex& v = list.vertices[list.indices[cmd.firstIndex + t0 * 3 + k]];
                    dl->PrimVtx(toIm(v.position), tex ? ImVec2(v.uv.x, v.uv.y) : white, packColor(v.color));
                }
            }
            if (tex) dl->PopTextureID();
            continue;
        }
        const UiTextBlock& block = list.texts[cmd.text];
        const TextLayout::Result r = TextLayout::layout(block, *fonts_);
        for (const TextLayout::Glyph& g : r.glyphs) {
            ImVec2 c[4], uv[4];
            for (int i = 0; i < 4; ++i) {
                // Glyph corners are transformed one by one, so rotated or scaled text keeps its
                // shape; the flip to y down comes last.
                c[i] = toIm(block.toScreen.apply(g.corners[i]));
                uv[i] = ImVec2(g.uv[i].x, g.uv[i].y);
            }
            // One quad is two triangles: 6 indices over 4 vertices.
            dl->PrimReserve(6, 4);
            dl->PrimQuadUV(c[0], c[1], c[2], c[3], uv[0], uv[1], uv[2], uv[3], packColor(g.color));
        }
    }
}

void ImGuiUiRenderer::endFrame(const UiDrawList& list) {
    if (!inFrame_) return;
    // The list must be written before Render(), which closes the frame's draw data.
    emit(list);
    ImGui::Render();
    inFrame_ = false;
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    ImGui::SetCurrentContext(previous_);
}

} // namespace engine
