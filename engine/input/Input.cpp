/*
 * Keeps all input in one shared InputState and answers game code's queries from it. The feeding
 * methods change held keys, buttons and positions at once, but gather presses, releases and scroll
 * in pending fields. beginFrame moves those into the fields that the down, up and scroll queries
 * read, so each edge lasts one frame. It also hides keyboard keys that belong to an open prompt
 * and advances the eased axes. Feed devices before beginFrame and query after it; an edge fed
 * later shows up only in the next frame.
 */
#include "engine/input/Input.h"

#include <cmath>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/input/TouchScreenKeyboard.h"

namespace engine {
namespace {

// NaN means "not pinned", so an entry can stay in the map after its release and 0 is still a value
// that can be pinned.
struct AxisOverride {
    float value = NAN;
};

// held and mouse follow the device immediately, while the pending fields wait for beginFrame. A
// key tapped between two frames is therefore no longer held, yet still reports both its down and
// its up edge in the next frame.
struct InputState {
    std::set<int> held, down, up, pendingDown, pendingUp;
    // Keyboard keys pressed while the prompt had the keyboard: hidden until released.
    std::set<int> swallowed, downHidden, upHidden;
    bool mouse[3] = {false, false, false};
    bool mouseDown[3] = {false, false, false}, mouseUp[3] = {false, false, false};
    bool pendMouseDown[3] = {false, false, false}, pendMouseUp[3] = {false, false, false};
    Vector2 mousePos, lastMousePos, mouseDelta;
    bool pointerSeen = false; // the first position fed is not a movement
    float scroll = 0.0f, pendingScroll = 0.0f;
    std::map<std::string, AxisOverride> overrides;
    std::set<std::string> unknownAxesLogged;
    float easedHorizontal = 0.0f, easedVertical = 0.0f; // keyboard part of the named axes
    Vector2 sticks[2];
    bool gamepad = false;
    float deadZone = 0.19f;
    Vector3 pinnedAccel{NAN, NAN, NAN};
    int width = 1280, height = 720;
};

// Built on the first call. reset() assigns into this same object, so references obtained here stay
// valid across a reset.
InputState& st() {
    static InputState s;
    return s;
}

// Relies on the mouse and joystick codes forming one block from Mouse0 to JoystickButton19; a code
// outside that block counts as a keyboard key.
bool isKeyboardKey(int code) {
    return code < static_cast<int>(KeyCode::Mouse0) || code > static_cast<int>(KeyCode::JoystickButton19);
}

bool promptHasKeyboard() {
    return TouchScreenKeyboard::visible();
}

// A keyboard key as game code sees it: hidden while the prompt is open or when pressed during it.
bool keyVisible(int code) {
    if (!isKeyboardKey(code)) return true;
    return !promptHasKeyboard() && !st().swallowed.count(code);
}

bool held(KeyCode k) {
    int c = static_cast<int>(k);
    return st().held.count(c) && keyVisible(c);
}

// Two keys for one direction count once and opposite directions cancel: D with RightArrow gives 1,
// and adding A gives 0. held() hides keys during a prompt, so the axis then rests at 0.
float keyAxis(KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
    float v = 0.0f;
    if (held(pos1) || held(pos2)) v += 1.0f;
    if (held(neg1) || held(neg2)) v -= 1.0f;
    return v;
}

float rawHorizontalKeys() {
    return keyAxis(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow);
}
float rawVerticalKeys() {
    return keyAxis(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow);
}

// Rescales what lies beyond the dead zone so output starts at 0 without a jump. With a dead zone
// of 0.19, an input of 0.595 gives (0.595 - 0.19) / 0.81 = 0.5, and copysign restores the
// direction.
float applyDeadZone(float v) {
    const float dz = st().deadZone;
    const float a = std::fabs(v);
    if (a <= dz) return 0.0f;
    const float scaled = dz < 1.0f ? (a - dz) / (1.0f - dz) : 0.0f;
    return std::copysign(Mathf::clamp01(scaled), v);
}

Vector2 stick(int i) {
    const Vector2 raw = st().sticks[i];
    return {applyDeadZone(raw.x), applyDeadZone(raw.y)};
}

// Two sources of one axis: the one further from rest wins, keyboard on a tie.
float stronger(float keys, float pad) {
    return std::fabs(pad) > std::fabs(keys) ? pad : keys;
}

// Eases towards the target like a keyboard axis: snap through 0 on reversal.
float ease(float value, float target, float dt) {
    // With value -0.5, target 1 and dt 0.1, the value first drops to 0 and then moves 3 * 0.1 to
    // reach 0.3 in the same call.
    if (target != 0.0f && value != 0.0f && (target > 0.0f) != (value > 0.0f)) value = 0.0f;
    const float rate = (target != 0.0f ? Input::axisSensitivity : Input::axisGravity) * dt;
    return Mathf::moveTowards(value, target, rate);
}

// Writes out only when it returns true; a released pin (NaN) counts as no override.
bool overridden(const std::string& name, float& out) {
    auto& s = st();
    auto it = s.overrides.find(name);
    if (it == s.overrides.end() || std::isnan(it->second.value)) return false;
    out = it->second.value;
    return true;
}

// A pin is checked first, so it replaces every other source and reads the same through GetAxis and
// GetAxisRaw. Raw only changes the keyboard part; stick and mouse values are identical in both.
float axis(const std::string& name, bool raw) {
    auto& s = st();
    float v = 0.0f;
    if (overridden(name, v)) return v;
    if (name == "Horizontal") return stronger(raw ? rawHorizontalKeys() : s.easedHorizontal, stick(0).x);
    if (name == "Vertical") return stronger(raw ? rawVerticalKeys() : s.easedVertical, stick(0).y);
    if (name == "Mouse X") return s.mouseDelta.x * Input::mouseSensitivity;
    if (name == "Mouse Y") return s.mouseDelta.y * Input::mouseSensitivity;
    if (name == "Mouse ScrollWheel") return s.scroll * Input::scrollSensitivity;
    // An axis a script pinned once stays known after release.
    if (!s.overrides.count(name) && s.unknownAxesLogged.insert(name).second)
        Log::error("Input axis \"" + name + "\" is not set up");
    return 0.0f;
}

// Return, Escape and Backspace edit the open prompt; typed text arrives through feedText.
void promptKeys() {
    // Reads s.down directly, because GetKeyDown hides keyboard keys while the prompt is open.
    auto kb = TouchScreenKeyboard::current();
    if (!kb) return;
    auto& s = st();
    if (s.down.count(static_cast<int>(KeyCode::Backspace))) kb->backspace();
    // Return wins if Escape was pressed in the same frame.
    if (s.down.count(static_cast<int>(KeyCode::Return)))
        kb->finish(TouchScreenKeyboard::Status::Done);
    else if (s.down.count(static_cast<int>(KeyCode::Escape)))
        kb->finish(TouchScreenKeyboard::Status::Canceled);
}

} // namespace

bool Input::GetKey(KeyCode k) {
    return held(k);
}

bool Input::GetKeyDown(KeyCode k) {
    int c = static_cast<int>(k);
    // downHidden is needed besides swallowed: a key tapped within one frame has already left
    // swallowed when this runs.
    return st().down.count(c) && !st().downHidden.count(c) && keyVisible(c);
}

bool Input::GetKeyUp(KeyCode k) {
    int c = static_cast<int>(k);
    // beginFrame has removed a released key from swallowed by now, so upHidden carries the fact
    // that its press was hidden.
    return st().up.count(c) && !st().upHidden.count(c) && (!isKeyboardKey(c) || !promptHasKeyboard());
}

bool Input::anyKey() {
    for (int c : st().held)
        if (keyVisible(c)) return true;
    // Buttons fed through setMouseButton are not in held, so they are tested separately.
    return st().mouse[0] || st().mouse[1] || st().mouse[2];
}

bool Input::anyKeyDown() {
    for (int c : st().down)
        if (!st().downHidden.count(c) && keyVisible(c)) return true;
    return st().mouseDown[0] || st().mouseDown[1] || st().mouseDown[2];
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

float Input::GetAxis(const std::string& name) {
    return axis(name, false);
}
float Input::GetAxisRaw(const std::string& name) {
    return axis(name, true);
}

Vector3 Input::acceleration() {
    auto& s = st();
    const Vector3 p = s.pinnedAccel;
    // One NaN component is enough to fall through to the computed tilt.
    if (!std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z)) return p;
    // Uses the eased key values directly, so pinning "Horizontal" or "Vertical" does not tilt the
    // device.
    const Vector2 right = stick(1);
    float x = stronger(s.easedHorizontal, right.x);
    float y = stronger(s.easedVertical, right.y);
    const float len2 = x * x + y * y;
    // Keeps the reading at length 1. Full tilt on both axes (1, 1) becomes about (0.707, 0.707)
    // with z near 0, while (0.6, 0) gives z = -0.8. The fmax below stops rounding from putting a
    // negative number under the root.
    if (len2 > 1.0f) {
        const float len = std::sqrt(len2);
        x /= len;
        y /= len;
    }
    return {x, y, -std::sqrt(std::fmax(0.0f, 1.0f - x * x - y * y))};
}

Vector2 Input::gamepadStick(int i) {
    return i == 0 || i == 1 ? stick(i) : Vector2{};
}
bool Input::gamepadConnected() {
    return st().gamepad;
}
float Input::gamepadDeadZone() {
    return st().deadZone;
}
void Input::setGamepadDeadZone(float dz) {
    // The 0.99 cap keeps the divisor 1 - dz in applyDeadZone above zero.
    st().deadZone = Mathf::clamp(dz, 0.0f, 0.99f);
}

void Input::setKey(KeyCode k, bool isDown) {
    auto& s = st();
    int c = static_cast<int>(k);
    if (k == KeyCode::None) return;
    if (isDown) {
        // Only a change of state makes an edge, so a backend may feed the same state every frame.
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
    auto& s = st();
    // Matching the last position to the first one fed makes the first mouseDelta 0 instead of a
    // jump from the origin.
    if (!s.pointerSeen) s.lastMousePos = p;
    s.pointerSeen = true;
    s.mousePos = p;
}
void Input::addScroll(float d) {
    st().pendingScroll += d;
}
void Input::setAxisOverride(const std::string& name, float v) {
    st().overrides[name].value = v;
}
void Input::setAcceleration(Vector3 a) {
    st().pinnedAccel = a;
}

void Input::setGamepadStick(int i, Vector2 v) {
    if (i != 0 && i != 1) return;
    st().sticks[i] = {Mathf::clamp(v.x, -1.0f, 1.0f), Mathf::clamp(v.y, -1.0f, 1.0f)};
}

void Input::setGamepadConnected(bool connected) {
    auto& s = st();
    s.gamepad = connected;
    if (connected) return;
    s.sticks[0] = s.sticks[1] = Vector2{};
    // Going through setKey gives buttons still held a proper up edge in the next frame.
    for (int b = 0; b < 20; ++b)
        setKey(joystickButton(b), false);
}

void Input::setJoystickButton(int b, bool isDown) {
    KeyCode k = joystickButton(b);
    if (k != KeyCode::None) setKey(k, isDown);
}

void Input::feedText(const std::string& text) {
    if (auto kb = TouchScreenKeyboard::current()) kb->insertText(text);
}

void Input::beginFrame(float dt) {
    auto& s = st();
    // Edges fed since the last frame become this frame's "down"/"up".
    s.down.swap(s.pendingDown);
    // After the swap this set holds the previous frame's edges; left in place, they would fire
    // again next frame.
    s.pendingDown.clear();
    s.up.swap(s.pendingUp);
    s.pendingUp.clear();
    s.downHidden.clear();
    s.upHidden.clear();
    // Hiding is decided before promptKeys runs, so a Return that finishes the prompt is already
    // marked and does not reach game code as a press.
    if (promptHasKeyboard()) {
        for (int c : s.down)
            if (isKeyboardKey(c)) {
                s.swallowed.insert(c);
                s.downHidden.insert(c);
            }
    }
    // Must follow the loop over s.down: a key pressed and released since the last frame is
    // swallowed there and let go here, rather than staying swallowed.
    for (int c : s.up)
        if (s.swallowed.erase(c)) s.upHidden.insert(c);
    promptKeys();

    for (int b = 0; b < 3; ++b) {
        s.mouseDown[b] = s.pendMouseDown[b];
        s.mouseUp[b] = s.pendMouseUp[b];
        s.pendMouseDown[b] = s.pendMouseUp[b] = false;
    }
    // Several moves fed within one frame add up to a single delta, since only the latest position
    // is compared with that of the previous frame.
    s.mouseDelta = s.mousePos - s.lastMousePos;
    s.lastMousePos = s.mousePos;
    s.scroll = s.pendingScroll;
    s.pendingScroll = 0.0f;

    // Runs after the swallowed set is updated, so a key pressed during the prompt does not steer.
    s.easedHorizontal = ease(s.easedHorizontal, rawHorizontalKeys(), dt);
    s.easedVertical = ease(s.easedVertical, rawVerticalKeys(), dt);
}

void Input::reset() {
    TouchScreenKeyboard::closeAll();
    // Also drops pins and the dead zone setting, and puts the screen size back to 1280 x 720.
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
