#pragma once
// The SDL2 window and its OpenGL 3.3 core context (resizable, high-DPI aware). A hidden window on
// SDL's offscreen driver gives a context with no display at all, which headless screenshots use.

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

class Window {
public:
    struct Options {
        std::string title = "Sideslip";
        int width = 1280; // window size in screen points
        int height = 720;
        bool hidden = false;
        // Use SDL's offscreen video driver (no display server needed).
        bool offscreen = false;
        bool vsync = true;
    };

    // Null with *error set when no window or no GL 3.3 core context can be made.
    static std::unique_ptr<Window> open(const Options& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdlWindow() const { return window_; }
    // The SDL_GLContext.
    void* glContext() const { return context_; }
    void makeCurrent();
    void swap();
    // Drawable size in pixels (larger than the window size on high-DPI screens).
    int drawableWidth() const;
    int drawableHeight() const;
    int width() const;
    int height() const;
    std::string driverName() const;
    std::string glVersion() const { return glVersion_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool ownsVideo_ = false;
    std::string glVersion_;
};

} // namespace engine
