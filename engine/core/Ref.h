#pragma once
// Weak handle to a scene object or component: reads as none once the target is destroyed.

#include <memory>

namespace engine {

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : ptr_(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.weak()) {}
    // From a raw pointer of something owned by the engine (objects and components always are).
    Ref(T* raw) {
        if (raw) ptr_ = std::static_pointer_cast<T>(raw->sharedSelf());
    }

    T* get() const {
        T* p = ptr_.lock().get();
        return p && !p->isDestroyed() ? p : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { ptr_.reset(); }
    const std::weak_ptr<T>& weak() const { return ptr_; }

private:
    std::weak_ptr<T> ptr_;
};

} // namespace engine
