/*
 * Maps names to shared axis and button objects, in two separate maps, so an axis and a button may
 * have the same name. Registering creates an entry or shares the existing one, while the calls
 * that read or write by name look it up each time and never create it. Registering a name again
 * after it was removed makes a new object, so earlier holders stay detached until they register
 * again.
 */
#include "packages/touchinput/VirtualInput.h"

#include <map>

namespace touchinput {
namespace {

// A function-local static is built on first use, so the map exists even if another file's static
// initialiser registers a name.
std::map<std::string, std::shared_ptr<VirtualAxis>>& axes() {
    static std::map<std::string, std::shared_ptr<VirtualAxis>> m;
    return m;
}
std::map<std::string, std::shared_ptr<VirtualButton>>& buttons() {
    static std::map<std::string, std::shared_ptr<VirtualButton>> m;
    return m;
}

// The names come out sorted because std::map iterates in key order, and they are copies,
// independent of later changes to the map.
template <class M> std::vector<std::string> namesOf(const M& m) {
    std::vector<std::string> out;
    for (auto& [name, _] : m)
        out.push_back(name);
    return out;
}

} // namespace

std::shared_ptr<VirtualAxis> VirtualInput::registerAxis(const std::string& name) {
    if (name.empty()) return nullptr;
    // operator[] inserts a null pointer for a new name, which is how the test below tells a new
    // entry from a shared one.
    auto& slot = axes()[name];
    if (!slot) {
        slot = std::make_shared<VirtualAxis>(name);
        slot->registered_ = true;
    }
    return slot;
}

void VirtualInput::unregisterAxis(const std::string& name) {
    auto it = axes().find(name);
    if (it == axes().end()) return;
    // The object is reset before the erase, which invalidates the iterator and may destroy the
    // object if nobody else holds it.
    it->second->registered_ = false;
    it->second->value_ = 0.0f;
    axes().erase(it);
}

bool VirtualInput::axisExists(const std::string& name) {
    return axes().count(name) != 0;
}

std::shared_ptr<VirtualAxis> VirtualInput::axis(const std::string& name) {
    auto it = axes().find(name);
    return it == axes().end() ? nullptr : it->second;
}

float VirtualInput::getAxis(const std::string& name, bool raw) {
    auto a = axis(name);
    if (!a) return 0.0f;
    return raw ? a->rawValue() : a->value();
}

void VirtualInput::setAxis(const std::string& name, float value) {
    if (auto a = axis(name)) a->update(value);
}

std::shared_ptr<VirtualButton> VirtualInput::registerButton(const std::string& name) {
    if (name.empty()) return nullptr;
    auto& slot = buttons()[name];
    if (!slot) {
        slot = std::make_shared<VirtualButton>(name);
        slot->registered_ = true;
    }
    return slot;
}

void VirtualInput::unregisterButton(const std::string& name) {
    auto it = buttons().find(name);
    if (it == buttons().end()) return;
    it->second->registered_ = false;
    // The flag is cleared directly, so no release frame is stamped, and a holder's later release()
    // returns early.
    it->second->held_ = false;
    buttons().erase(it);
}

bool VirtualInput::buttonExists(const std::string& name) {
    return buttons().count(name) != 0;
}

std::shared_ptr<VirtualButton> VirtualInput::button(const std::string& name) {
    auto it = buttons().find(name);
    return it == buttons().end() ? nullptr : it->second;
}

bool VirtualInput::getButton(const std::string& name) {
    auto b = button(name);
    return b && b->held();
}

bool VirtualInput::getButtonDown(const std::string& name) {
    auto b = button(name);
    return b && b->pressedThisFrame();
}

bool VirtualInput::getButtonUp(const std::string& name) {
    auto b = button(name);
    return b && b->releasedThisFrame();
}

void VirtualInput::pressButton(const std::string& name) {
    if (auto b = button(name)) b->press();
}

void VirtualInput::releaseButton(const std::string& name) {
    if (auto b = button(name)) b->release();
}

std::vector<std::string> VirtualInput::axisNames() {
    return namesOf(axes());
}

std::vector<std::string> VirtualInput::buttonNames() {
    return namesOf(buttons());
}

void VirtualInput::clear() {
    // axisNames() returns a copy, so erasing entries inside the loop does not disturb the
    // iteration; the same goes for the buttons.
    for (auto& n : axisNames())
        unregisterAxis(n);
    for (auto& n : buttonNames())
        unregisterButton(n);
}

} // namespace touchinput
