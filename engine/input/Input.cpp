#include "engine/input/Input.h"

#include <cmath>
#include <map>
#include <set>

namespace engine {
namespace {

struct AxisState {
    float value = 0.0f;
    float overrideValue = NAN;
};

struct InputState {
    std::set<int> held, down, up, pendingDown, pendingUp;
    bool mouse[3] = {false, false, false};
    bool mouseDown[3] = {false, false, false}, mouseUp[3] = {false, false, false};
    bool pendMouseDown[3] = {false, false, false}, pendMouseUp[3] = {false, false, false};
    Vector2 mousePos, lastMousePos, mouseDelta;
    float scroll = 0.0f, pendingScroll = 0.0f;
    std::map<std::string, AxisState> axes;
    Vector3 accel{0, -1, 0};
    int width = 1280, height = 720;
};

InputState& st() {
    static InputState s;
    return s;
}

float keyAxis(KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
    float v = 0.0f;
    if (Input::GetKey(pos1) || Input::GetKey(pos2)) v += 1.0f;
    if (Input::GetKey(neg1) || Input::GetKey(neg2)) v -= 1.0f;
    return v;
}

float rawAxis(const std::string& name) {
    auto& s = st();
    auto it = s.axes.find(name);
    if (it != s.axes.end() && !std::isnan(it->second.overrideValue)) return it->second.overrideValue;
    if (name == "Horizontal") return keyAxis(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow);
    if (name == "Vertical") return keyAxis(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow);
    if (name == "Mouse X") return s.mouseDelta.x * 0.1f;
    if (name == "Mouse Y") return s.mouseDelta.y * 0.1f;
    if (name == "Mouse ScrollWheel") return s.scroll;
    return 0.0f;
}

} // namespace

bool Input::GetKey(KeyCode k) {
    return st().held.count(static_cast<int>(k)) > 0;
}
bool Input::GetKeyDown(KeyCode k) {
    return st().down.count(static_cast<int>(k)) > 0;
}
bool Input::GetKeyUp(KeyCode k) {
    return st().up.count(static_cast<int>(k)) > 0;
}
bool Input::anyKey() {
    return !st().held.empty() || st().mouse[0] || st().mouse[1] || st().mouse[2];
}
bool Input::anyKeyDown() {
    return !st().down.empty() || st().mouseDown[0] || st().mouseDown[1] || st().mouseDown[2];
}

bool Input::GetMouseButton(int b) {
    return b >= 0 && b < 3 && st().mouse[b];
}
bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < 3 && st().mouseDown[b];
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < 3 && st().mouseUp[b];
}
Vector2 Input::mousePosition() {
    return st().mousePos;
}
int Input::touchCount() {
    return st().mouse[0] ? 1 : 0;
}

float Input::GetAxisRaw(const std::string& name) {
    return rawAxis(name);
}

float Input::GetAxis(const std::string& name) {
    auto& s = st();
    auto it = s.axes.find(name);
    if (it != s.axes.end() && !std::isnan(it->second.overrideValue)) return it->second.overrideValue;
    if (name == "Horizontal" || name == "Vertical") return s.axes[name].value;
    return rawAxis(name);
}

Vector3 Input::acceleration() {
    return st().accel;
}

void Input::setKey(KeyCode k, bool isDown) {
    auto& s = st();
    int c = static_cast<int>(k);
    if (isDown) {
        if (!s.held.count(c)) s.pendingDown.insert(c);
        s.held.insert(c);
    } else {
        if (s.held.count(c)) s.pendingUp.insert(c);
        s.held.erase(c);
    }
}

void Input::setMouseButton(int b, bool isDown) {
    if (b < 0 || b > 2) return;
    auto& s = st();
    if (isDown && !s.mouse[b]) s.pendMouseDown[b] = true;
    if (!isDown && s.mouse[b]) s.pendMouseUp[b] = true;
    s.mouse[b] = isDown;
}

void Input::setMousePosition(Vector2 p) {
    st().mousePos = p;
}
void Input::addScroll(float d) {
    st().pendingScroll += d;
}
void Input::setAxisOverride(const std::string& name, float v) {
    st().axes[name].overrideValue = v;
}
void Input::setAcceleration(Vector3 a) {
    st().accel = a;
}

void Input::beginFrame(float dt) {
    auto& s = st();
    // Edges fed since the last frame become this frame's "down"/"up".
    s.down.swap(s.pendingDown);
    s.pendingDown.clear();
    s.up.swap(s.pendingUp);
    s.pendingUp.clear();
    for (int b = 0; b < 3; ++b) {
        s.mouseDown[b] = s.pendMouseDown[b];
        s.mouseUp[b] = s.pendMouseUp[b];
        s.pendMouseDown[b] = s.pendMouseUp[b] = false;
    }
    s.mouseDelta = s.mousePos - s.lastMousePos;
    s.lastMousePos = s.mousePos;
    s.scroll = s.pendingScroll;
    s.pendingScroll = 0.0f;
    // Keyboard axes move towards their target at 3 units/s and snap through zero on reversal.
    for (const char* name : {"Horizontal", "Vertical"}) {
        float target = rawAxis(name);
        float& v = s.axes[name].value;
        if (target != 0.0f && v != 0.0f && (target > 0) != (v > 0)) v = 0.0f;
        float rate = 3.0f * dt;
        v = Mathf::moveTowards(v, target, rate);
    }
}

void Input::reset() {
    st() = InputState{};
}

int Input::screenWidth() {
    return st().width;
}
int Input::screenHeight() {
    return st().height;
}
void Input::setScreenSize(int w, int h) {
    st().width = w;
    st().height = h;
}

} // namespace engine
