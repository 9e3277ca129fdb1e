#pragma once
// Scene-file and dump form of the physics setting records (a wheel's spring and friction curves):
// JSON objects of their named fields, like any reflected record.

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/physics/JointSpring.h"
#include "engine/physics/WheelFrictionCurve.h"

namespace engine {

namespace detail {
// FieldCodec for a record whose fields are listed by `Describe` (records that cannot carry their
// own reflectRecord).
template <class S, void (*Describe)(RecordFields<S>&)> struct DescribedRecordCodec {
    static const RecordFields<S>& fields() {
        static const RecordFields<S> f = [] {
            RecordFields<S> r;
            Describe(r);
            return r;
        }();
        return f;
    }
    static json toJson(const S& s, SaveContext& ctx) {
        json o = json::object();
        for (auto& e : fields().entries)
            o[e.name] = e.get(s, ctx);
        return o;
    }
    static std::string fromJson(const json& j, S& s, LoadContext& ctx) {
        if (!j.is_object()) return typeError("an object", j);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const typename RecordFields<S>::Entry* entry = nullptr;
            for (auto& e : fields().entries)
                if (e.name == it.key()) entry = &e;
            if (!entry) return "unknown field \"" + it.key() + "\"";
            auto err = entry->set(it.value(), s, ctx);
            if (!err.empty()) return it.key() + ": " + err;
        }
        return {};
    }
};

inline void describeJointSpring(RecordFields<JointSpring>& r) {
    r.field("spring", &JointSpring::spring).field("damper", &JointSpring::damper);
    r.field("targetPosition", &JointSpring::targetPosition);
}

inline void describeWheelFrictionCurve(RecordFields<WheelFrictionCurve>& r) {
    r.field("extremumSlip", &WheelFrictionCurve::extremumSlip)
        .field("extremumValue", &WheelFrictionCurve::extremumValue);
    r.field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
        .field("asymptoteValue", &WheelFrictionCurve::asymptoteValue);
    r.field("stiffness", &WheelFrictionCurve::stiffness);
}
} // namespace detail

template <>
struct FieldCodec<JointSpring> : detail::DescribedRecordCodec<JointSpring, &detail::describeJointSpring> {};
template <>
struct FieldCodec<WheelFrictionCurve>
    : detail::DescribedRecordCodec<WheelFrictionCurve, &detail::describeWheelFrictionCurve> {};

} // namespace engine
