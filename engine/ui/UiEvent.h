#pragma once
// A control's event (a button's onClick, a slider's onValueChanged): the handlers wired in the scene
// file (persistent calls, saved with the control) and listeners added by code (never saved).
// Persistent calls run first, in file order, then code listeners.
//
// In files the event is the list of its persistent calls:
//   "onClick": [{"target": {"ref": 5}, "component": "MainMenu", "method": "Play1"}]

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/World.h"
#include "engine/ui/PersistentCall.h"

namespace engine {

template <class... Args> class UiEvent {
public:
    static_assert(sizeof...(Args) <= 1, "UI events carry at most one value");
    using Listener = std::function<void(Args...)>;

    std::vector<PersistentCall> persistentCalls;

    // A listener for the life of the control.
    void addListener(Listener fn) { listeners_ += std::move(fn); }
    // A listener that ends with the returned connection.
    [[nodiscard]] Connection subscribe(Listener fn) { return listeners_.subscribe(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.subscriberCount(); }

    // Fires every handler; `owner` names the control in log lines.
    void invoke(const std::string& owner, Args... args) const {
        const nlohmann::json value = toValue(args...);
        const auto calls = persistentCalls; // a handler may rewire the control
        for (const PersistentCall& c : calls)
            c.invoke(value, owner);
        World::guarded("UI event listener", nullptr, [&] { listeners_.raise(args...); });
    }

private:
    static nlohmann::json toValue() { return nullptr; }
    template <class V> static nlohmann::json toValue(const V& v) { return v; }
    Event<Args...> listeners_;
};

template <class... Args> struct FieldCodec<UiEvent<Args...>, void> {
    static json toJson(const UiEvent<Args...>& e, SaveContext& ctx) {
        return FieldCodec<std::vector<PersistentCall>>::toJson(e.persistentCalls, ctx);
    }
    static std::string fromJson(const json& j, UiEvent<Args...>& e, LoadContext& ctx) {
        if (j.is_null()) {
            e.persistentCalls.clear();
            return {};
        }
        std::string err = FieldCodec<std::vector<PersistentCall>>::fromJson(j, e.persistentCalls, ctx);
        if (!err.empty()) return err;
        for (size_t i = 0; i < e.persistentCalls.size(); ++i) {
            std::string why = e.persistentCalls[i].check(sizeof...(Args) > 0);
            if (!why.empty()) return "element " + std::to_string(i) + ": " + why;
        }
        return {};
    }
};

} // namespace engine
