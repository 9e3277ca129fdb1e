// contentshot: pictures of the generated world, for looking at content without the game's camera rig.
// Loads a scene by build index (or instantiates a template), adds a camera per shot, and draws each
// through the renderer's offscreen context (set SDL_VIDEODRIVER=offscreen on a machine without a
// display). A second camera draws the "Sky" layer from the sky object's centre first, the way the
// game's sky camera does.
//
//   contentshot (--scene N | --template NAME) [--size WxH] [--ambient R,G,B]
//               --shot X,Y,Z,PITCH,YAW,FILE.png [--shot ...]

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

namespace {

using namespace engine;

// One --shot argument after parsing. The two angles become the x and y Euler angles of the camera,
// and its roll stays 0.
struct Shot {
    Vector3 position;
    float pitch = 0, yaw = 0;
    std::string file;
};

// Splits at every comma and needs exactly six parts, so a file name with a comma in it is
// rejected. "0,2,-5,10,90,a.png" gives position (0, 2, -5), pitch 10, yaw 90 and file a.png. On
// false the shot may be half filled and must be dropped.
bool parseShot(const std::string& s, Shot& shot) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    for (std::string p; std::getline(in, p, ',');)
        parts.push_back(p);
    if (parts.size() != 6) return false;
    // std::stof throws when a part does not begin with a number or does not fit a float; both end
    // as a plain false, which the caller turns into the usage text.
    try {
        shot.position = {std::stof(parts[0]), std::stof(parts[1]), std::stof(parts[2])};
        shot.pitch = std::stof(parts[3]);
        shot.yaw = std::stof(parts[4]);
    } catch (...) {
        return false;
    }
    shot.file = parts[5];
    return true;
}

// Exit code 2 marks a bad command line, apart from the 1 returned for a failed load or picture.
int usage() {
    std::cerr << "usage: contentshot (--scene N | --template NAME) [--size WxH] [--ambient R,G,B]\n"
                 "                   --shot X,Y,Z,PITCH,YAW,FILE.png [--shot ...]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int scene = -1, width = 960, height = 540;
    std::string templ;
    Color ambient = RenderSettings::ambientLight();
    std::vector<Shot> shots;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Guards each ++i below: an option that comes last without its value falls through to the
        // usage text.
        const bool more = i + 1 < argc;
        if (a == "--scene" && more)
            scene = std::atoi(argv[++i]);
        else if (a == "--template" && more)
            templ = argv[++i];
        else if (a == "--size" && more) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return usage();
        } else if (a == "--ambient" && more) {
            if (std::sscanf(argv[++i], "%f,%f,%f", &ambient.r, &ambient.g, &ambient.b) != 3) return usage();
        } else if (a == "--shot" && more) {
            Shot s;
            if (!parseShot(argv[++i], s)) return usage();
            shots.push_back(s);
        } else {
            return usage();
        }
    }
    // The comparison is true when neither source is given or when both are. "--scene 0" alone
    // compares false with true and goes on; a negative index counts as no scene.
    if ((scene < 0) == templ.empty() || shots.empty()) return usage();

    Application::setHeadless(true);
    std::vector<std::string> dirs;
    // The environment folder, if set and not empty, goes ahead of the two built-in ones. The paths
    // must be in place before the first findFile below.
    if (const char* env = std::getenv("SIDESLIP_CONTENT_DIR"); env && *env) dirs.push_back(env);
    dirs.push_back(CONTENTSHOT_GENERATED_DIR);
    dirs.push_back(CONTENTSHOT_SOURCE_DIR);
    Resources::setSearchPaths(dirs);
    Layers::load(Resources::findFile("project.json"));
    registerAllTypes();
    registerRenderTypes();
    registerPhysicsTypes();

    World world;
    RenderSystem* renderer = createRenderer(world, true, width, height);
    if (scene >= 0) {
        std::vector<std::string> errors;
        // The || keeps this order: the scene is loaded by index only once the registry has been
        // read.
        if (!world.scenes().loadRegistry(Resources::findFile("scenes/scenes.json")) ||
            !world.scenes().loadNow(scene, &errors)) {
            std::cerr << "scene " << scene << " did not load" << (errors.empty() ? "" : ": " + errors.front())
                      << "\n";
            return 1;
        }
    } else if (!Resources::instantiate(templ)) {
        std::cerr << "template " << templ << " did not instantiate\n";
        return 1;
    }
    // Set after loading, so this value replaces any ambient light set during the load.
    RenderSettings::setAmbientLight(ambient);

    const int skyLayer = Layers::nameToLayer("Sky");
    GameObject* skyObject = GameObject::find("Sky");
    GameObject* eye = world.createObject("ContentShotCamera");
    eye->setTag("MainCamera");
    Camera* cam = eye->addComponent<Camera>();
    cam->farClipPlane = 2000;
    // Clears only the sky's bit: for layer 3, ~(1 << 3) keeps every other layer. With no such
    // layer, -1 has all bits set.
    cam->cullingMask = skyLayer >= 0 ? ~(1 << skyLayer) : -1;
    Camera* skyCam = nullptr;
    if (skyObject && skyLayer >= 0) {
        // The sky camera's depth of -1 puts it first; clearing only depth here keeps its colours
        // as the background.
        cam->clearFlags = CameraClearFlags::Depth;
        GameObject* skyEye = world.createObject("ContentShotSkyCamera");
        // Placed once and never moved with the shots; only its rotation follows, so the sky shows
        // no parallax.
        skyEye->transform()->setPosition(skyObject->transform()->position());
        skyCam = skyEye->addComponent<Camera>();
        skyCam->depth = -1;
        skyCam->cullingMask = 1 << skyLayer;
        skyCam->clearFlags = CameraClearFlags::SolidColor;
        skyCam->farClipPlane = 1000;
    }
    int failures = 0;
    for (const Shot& s : shots) {
        eye->transform()->setPosition(s.position);
        eye->transform()->setEulerAngles({s.pitch, s.yaw, 0});
        if (skyCam) skyCam->transform()->setEulerAngles({s.pitch, s.yaw, 0});
        // Each shot needs its own frame after the cameras move. The world also advances by 1/60 s,
        // so later shots see it slightly later in time.
        world.frame(1.0f / 60.0f);
        // A failed picture does not stop the remaining shots; it only makes the final exit code 1.
        if (!renderer->saveScreenshot(s.file)) {
            std::cerr << "no picture for " << s.file << "\n";
            ++failures;
        } else {
            std::cout << s.file << "\n";
        }
    }
    return failures ? 1 : 0;
}
