// Bytes as a scene file: JSON parse, then the scene checker. A document the checker accepts must
// also load, and what it loads must save back to a document the checker accepts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace {
using namespace engine;

// One field of every kind a scene file can set.
class Probe : public Component {
public:
    int count = 0;
    // Narrower than a JSON integer: 255 fits and 256 does not, so range handling gets exercised as
    // well as type handling.
    uint8_t level = 0;
    float speed = 0.0f;
    bool armed = false;
    std::string label;
    Vector3 offset;
    Quaternion turn;
    Color tint;
    std::vector<float> curve;
    std::vector<Ref<GameObject>> waypoints;
    Ref<GameObject> target;
    Ref<Component> partner;
    TemplateRef spawn;
};

class Marker : public Component {
public:
    // Typed to one component class, where Probe's partner takes any Component.
    Ref<Probe> probe;
};

// Passed as the file name to both check and load, and expected at the start of each error line.
constexpr const char* Source = "scenes/fuzz.json";

// Prints before aborting, since abort never returns and is what libFuzzer records as a crash.
void fail(const char* why, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", why, detail.c_str());
    std::abort();
}
} // namespace

// libFuzzer calls this once before the first input, so the registrations serve every later run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setQuiet(true);
    Layers::setDefaults();
    Resources::setSearchPaths({}); // no templates: a template entry is a plain error
    registerCoreTypes();
    TypeRegistry::instance()
        .add<Probe>("Probe")
        .field("count", &Probe::count)
        .field("level", &Probe::level)
        .field("speed", &Probe::speed)
        .field("armed", &Probe::armed)
        .field("label", &Probe::label)
        .field("offset", &Probe::offset)
        .field("turn", &Probe::turn)
        .field("tint", &Probe::tint)
        .field("curve", &Probe::curve)
        .field("waypoints", &Probe::waypoints)
        .field("target", &Probe::target)
        .field("partner", &Probe::partner)
        .field("spawn", &Probe::spawn);
    TypeRegistry::instance().add<Marker>("Marker").field("probe", &Marker::probe);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The last argument turns exceptions off; malformed text yields a discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;
    const std::vector<std::string> errors = SceneLoader::check(doc, Source);
    // rfind from position 0 can match only at the start, making this a prefix test. It runs before
    // the early return so that rejected documents have their messages tested too.
    for (auto& e : errors)
        if (e.rfind(Source, 0) != 0) fail("error line does not name the file", e);
    if (!errors.empty()) return 0;

    // A fresh world for each input keeps objects from one document out of the next.
    World world;
    LoadResult loaded = SceneLoader::load(world, doc, Source);
    if (!loaded.ok) fail("checked clean but failed to load", loaded.errors.front());
    // One step of 0.02 seconds runs first, so saving sees objects that have lived through a frame.
    world.frame(0.02f);
    for (GameObject* root : loaded.roots) {
        if (root->isDestroyed()) continue;
        // Roots are saved one at a time, so a reference to another root points outside the saved
        // document, which must still pass the check.
        const nlohmann::json saved = SceneLoader::save(root);
        const std::vector<std::string> again = SceneLoader::check(saved, "saved.json");
        if (!again.empty()) fail("a saved object does not read back", again.front() + "\n" + saved.dump());
    }
    return 0;
}
