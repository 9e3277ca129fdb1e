#pragma once
// Core tests: the shared engine fixture plus a journal that recording components write to, with
// "|" marking the start of each frame, and the process-wide tables reset per case.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Dispatcher.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "tests/support/EngineFixture.h"

namespace engine::test {

// Lines in the order they happened, joined by spaces for comparison with a table.
struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& line) { lines.push_back(line); }
    std::string text() const {
        std::string out;
        for (auto& l : lines)
            out += (out.empty() ? "" : " ") + l;
        return out;
    }
    static Journal*& active() {
        static Journal* j = nullptr;
        return j;
    }
};

// Records every lifecycle callback as "Label.callback" (nothing when the label is empty) and runs
// actions registered for a callback on a given frame, e.g. at("update", 1, ...).
class Recorder : public Component {
public:
    explicit Recorder(std::string label = "") : label_(std::move(label)) {}

    void at(const std::string& callback, int frame, std::function<void()> action) {
        actions_[{callback, frame}].push_back(std::move(action));
    }
    int updates = 0;

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override {
        ++updates;
        note("update");
    }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

private:
    void note(const std::string& callback) {
        if (!label_.empty() && Journal::active()) Journal::active()->add(label_ + "." + callback);
        auto it = actions_.find({callback, World::current() ? World::current()->time().frameCount : -1});
        if (it == actions_.end()) return;
        auto actions = it->second; // an action may register more
        for (auto& a : actions)
            a();
    }
    std::string label_;
    std::map<std::pair<std::string, int>, std::vector<std::function<void()>>> actions_;
};

class CoreFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Resources::setSearchPaths({});
        Resources::clearCache();
        Layers::setDefaults();
        Dispatcher::drain();
        Journal::active() = &journal;
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Journal::active() = nullptr;
        Resources::setSearchPaths({});
        Resources::clearCache();
    }
    // Frames with a "|" in the journal before each one.
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) {
            journal.add("|");
            world->frame(dt);
        }
    }
    int frameCount() { return world->time().frameCount; }

    Journal journal;
};

} // namespace engine::test
