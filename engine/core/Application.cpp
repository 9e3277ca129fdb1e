/*
 * Keeps process-wide state in one Settings object and hands vetted URLs to the desktop. Path, quit
 * and URL functions all read or write that object, so a change is seen by every later caller.
 * Quitting only raises a flag that other code has to poll. OpenURL checks the URL first, then
 * picks an installed handler, the headless log or a child process, in that order.
 */
#include "engine/core/Application.h"

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace engine {

Event<bool> Application::focusChanged;
Event<bool> Application::pauseChanged;

Application::Settings& Application::settings() {
    // Built on the first call, so static initialisers elsewhere can use it whatever their order.
    static Settings s;
    return s;
}

std::string Application::defaultDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/sideslip";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/sideslip";
    return "sideslip-data";
}

const std::string& Application::persistentDataPath() {
    auto& s = settings();
    // The default is resolved lazily, so a path set before the first read wins and the default
    // folder is never created.
    if (s.dataPath.empty()) setPersistentDataPath(defaultDataPath());
    return s.dataPath;
}

void Application::setPersistentDataPath(const std::string& dir) {
    settings().dataPath = dir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Failure is only logged; dataPath keeps the new value.
    if (ec) Log::error("Data folder " + dir + " cannot be created: " + ec.message());
}

void Application::Quit() {
    settings().quit = true;
}
bool Application::quitRequested() {
    return settings().quit;
}

bool Application::isAllowedUrl(const std::string& url) {
    // Only web links and the app stores' own schemes; a URL from a feed must never start a program.
    static const char* schemes[] = {"http://",        "https://",     "market://",    "amzn://",
                                    "samsungapps://", "itms-apps://", "itms-appss://"};
    for (const char* s : schemes) {
        std::string p(s);
        if (url.size() > p.size() && url.compare(0, p.size(), p) == 0) {
            for (char c : url)
                if (static_cast<unsigned char>(c) < 0x20 || c == ' ') return false;
            return true;
        }
    }
    return false;
}

void Application::setUrlHandler(std::function<void(const std::string&)> handler) {
    settings().urlHandler = std::move(handler);
}

const std::string& Application::lastOpenedUrl() {
    return settings().lastUrl;
}

bool Application::OpenURL(const std::string& url) {
    if (!isAllowedUrl(url)) {
        Log::warning("OpenURL refused: \"" + url + "\" is not an http, https or store link");
        return false;
    }
    auto& s = settings();
    // Recorded before dispatch, so it holds the last accepted URL even when nothing was opened.
    s.lastUrl = url;
    if (s.urlHandler) {
        s.urlHandler(url);
        return true;
    }
    if (s.headless) {
        Log::info("OpenURL (headless, not opened): " + url);
        return true;
    }
    // The URL goes to xdg-open as one argument; no shell ever sees it.
    pid_t pid = fork();
    if (pid == 0) {
        execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
        // Reached only if exec failed; _exit ends the child without running the parent's exit
        // handlers or flushing its copied buffers.
        _exit(127);
    }
    if (pid < 0) {
        Log::error("OpenURL: cannot start xdg-open");
        return false;
    }
    return true;
}

} // namespace engine
