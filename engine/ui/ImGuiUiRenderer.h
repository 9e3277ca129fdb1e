#pragma once
// Window-mode UI drawing through Dear ImGui: one ImGui context with the OpenGL3 backend (and the
// SDL2 backend when there is a window), the DejaVu font atlas, and the frame's UiDrawList written
// into ImGui's background draw list (so ImGui windows made in onGUI draw over it). The pointer
// comes from engine::Input, not from SDL, so scripted input drives panels as it does headless.
// Needs the GL context current from construction to destruction.

#include <functional>
#include <memory>

#include "engine/ui/UiRenderer.h"

struct ImGuiContext;
struct SDL_Window;
union SDL_Event;

namespace engine {

class Texture;
class UiFontSet;

class ImGuiUiRenderer : public UiRenderer {
public:
    struct Options {
        SDL_Window* window = nullptr; // null: OpenGL3 backend only (offscreen frames)
        void* glContext = nullptr;
        // GL texture name of a texture's GPU copy (uploaded on demand); 0 draws flat colour.
        std::function<unsigned(const Texture*)> textureName;
        const char* glslVersion = "#version 330 core";
    };

    explicit ImGuiUiRenderer(Options options);
    ~ImGuiUiRenderer() override;
    ImGuiUiRenderer(const ImGuiUiRenderer&) = delete;
    ImGuiUiRenderer& operator=(const ImGuiUiRenderer&) = delete;

    void beginFrame(int screenWidth, int screenHeight, float dt) override;
    void endFrame(const UiDrawList& list) override;
    // SDL events for the SDL2 backend (keyboard and text for ImGui widgets).
    void processEvent(const SDL_Event& e);

private:
    void emit(const UiDrawList& list);
    Options options_;
    std::unique_ptr<UiFontSet> fonts_;
    ImGuiContext* context_ = nullptr;
    ImGuiContext* previous_ = nullptr; // another module's context, current again after endFrame()
    bool sdlBackend_ = false;
    bool inFrame_ = false;
    int height_ = 0;
};

} // namespace engine
