/*
 * Opens an SDL window with a current OpenGL 3.3 core context and releases both when the object
 * dies. open() builds the Window step by step and stores each resource in it as soon as it exists.
 * A failure at any step therefore only has to return: the destructor frees whatever was made so
 * far.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>

#include "engine/render/GL.h"

namespace engine {

std::unique_ptr<Window> Window::open(const Options& o, std::string* error) {
    auto fail = [error](const std::string& why) -> std::unique_ptr<Window> {
        if (error) *error = why;
        return nullptr;
    };
    std::unique_ptr<Window> w(new Window());
    // SDL picks its video driver when the subsystem starts, so the hint is useful only before
    // that. It is reset straight after, so that a later start is not forced offscreen.
    if (o.offscreen && !SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    const bool init = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (o.offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!init) return fail(std::string("SDL video could not start: ") + SDL_GetError());
    // Set only after a successful start, so the destructor's quit call matches it. SDL counts
    // these starts, and other users of video keep running.
    w->ownsVideo_ = true;

    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The picture is drawn in our own framebuffer; the window's only receives the finished frame.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                  o.height, flags);
    if (!w->window_) return fail(std::string("window could not be created: ") + SDL_GetError());
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(w->window_, w->context_);
    int major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Compares versions as two digits: 3.2 gives 32 and is refused, 4.1 gives 41 and passes.
    if (major * 10 + minor < 33)
        return fail("OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " is older than 3.3");
    const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* ren = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    w->glVersion_ = std::string(ver ? ver : "?") + " on " + (ren ? ren : "?");
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0); // may be refused (offscreen); then frames are unpaced
    return w;
}

// Releases in reverse order of creation: the context belongs to the window, and the window to the
// video subsystem.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::makeCurrent() {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}
void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

// Asks SDL on each call, so the value follows resizing. At a display scale of 2, a 1280-point
// window is 2560 pixels wide here.
int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}
int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}
int Window::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}
int Window::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}

std::string Window::driverName() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

} // namespace engine
