#pragma once
// Process-wide settings and services: identity, data folder, quit, URL opening, frame pacing.

#include <functional>
#include <string>

#include "engine/core/Event.h"

namespace engine {

class Application {
public:
    static std::string productName() { return settings().productName; }
    static std::string companyName() { return settings().companyName; }
    static std::string identifier() { return settings().bundleId; }
    static std::string version() { return settings().version; }

    // Per-user data: --data-dir, else $XDG_DATA_HOME/sideslip, else ~/.local/share/sideslip.
    static const std::string& persistentDataPath();
    static void setPersistentDataPath(const std::string& dir);
    static std::string defaultDataPath();

    static bool isHeadless() { return settings().headless; }
    static void setHeadless(bool h) { settings().headless = h; }

    static void Quit();
    static bool quitRequested();

    // Only http, https and store schemes reach the system handler; anything else is refused.
    static bool OpenURL(const std::string& url);
    static bool isAllowedUrl(const std::string& url);
    // The system handler (xdg-open on a desktop); tests replace it to see what would open.
    static void setUrlHandler(std::function<void(const std::string&)> handler);
    static const std::string& lastOpenedUrl();

    static int targetFrameRate() { return settings().targetFrameRate; }
    static void setTargetFrameRate(int fps) { settings().targetFrameRate = fps; }
    static int vSyncCount() { return settings().vSyncCount; }
    static void setVSyncCount(int n) { settings().vSyncCount = n; }
    // -1 never sleep, else seconds; the window keeps the screen saver off while it is -1.
    static int sleepTimeout() { return settings().sleepTimeout; }
    static void setSleepTimeout(int t) { settings().sleepTimeout = t; }
    static constexpr int NeverSleep = -1;

    static bool isFocused() { return settings().focused; }
    static Event<bool> focusChanged;
    static Event<bool> pauseChanged;

    struct Settings {
        std::string productName = "Sideslip";
        std::string companyName = "Tovrik";
        std::string bundleId = "com.tovrik.sideslip";
        std::string version = "0.1.0";
        bool headless = true;
        int targetFrameRate = -1;
        int vSyncCount = 1;
        int sleepTimeout = -2; // system setting
        bool focused = true;
        std::string dataPath;
        bool quit = false;
        std::string lastUrl;
        std::function<void(const std::string&)> urlHandler;
    };
    static Settings& settings();
};

} // namespace engine
