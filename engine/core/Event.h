#pragma once
// Static multicast events. Raising without subscribers does nothing; a handler may unsubscribe
// itself or others while the event is being raised.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Ends its subscription when destroyed (or on disconnect()); movable, not copyable.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> undo) : undo_(std::move(undo)) {}
    Connection(Connection&& o) noexcept : undo_(std::exchange(o.undo_, nullptr)) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            disconnect();
            undo_ = std::exchange(o.undo_, nullptr);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }
    void disconnect() {
        if (undo_) std::exchange(undo_, nullptr)();
    }
    // Keep the subscription for the life of the event.
    void release() { undo_ = nullptr; }

private:
    std::function<void()> undo_;
};

template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : slots_(std::make_shared<Slots>()) {}

    [[nodiscard]] Connection subscribe(Handler h) {
        int id = slots_->next++;
        slots_->list.push_back({id, std::make_shared<Handler>(std::move(h))});
        std::weak_ptr<Slots> weak = slots_;
        return Connection([weak, id] {
            if (auto s = weak.lock()) s->remove(id);
        });
    }
    // Subscribe for the life of the event (the usual "+=").
    void operator+=(Handler h) { subscribe(std::move(h)).release(); }

    void raise(Args... args) const {
        auto slots = slots_;         // a handler may even destroy the event's owner
        auto snapshot = slots->list; // handlers may change the list while we run
        for (auto& s : snapshot) {
            if (slots->has(s.id)) (*s.fn)(args...);
        }
    }
    void operator()(Args... args) const { raise(args...); }
    size_t subscriberCount() const { return slots_->list.size(); }
    void clear() { slots_->list.clear(); }

private:
    struct Slot {
        int id;
        std::shared_ptr<Handler> fn;
    };
    struct Slots {
        int next = 1;
        std::vector<Slot> list;
        void remove(int id) {
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->id == id) {
                    list.erase(it);
                    return;
                }
        }
        bool has(int id) const {
            for (auto& s : list)
                if (s.id == id) return true;
            return false;
        }
    };
    std::shared_ptr<Slots> slots_;
};

} // namespace engine
