#pragma once

// Where applying a parameter value stores it. Each parameter descriptor whose change needs nothing
// but the store names its field: storeTo<&tMelodyChan::filterCutoff>, or a path through nested
// records and arrays, storeTo<&tMelodyChan::filterEnv, &tEnvADSR::attack> or
// storeTo<&tChanState::ifx, 1, &tIFX::param, 2>. The record the path starts from follows from
// its first member: the live state, the channel, its melody or drum fields, one drum slot, one
// lane or one step, as the parameter's index names them. The field's type picks the form of the
// value: float the value itself, bool the switch, int32_t the integer form.

#include "instrument/engineState.h"

#include <cstdint>
#include <type_traits>

// The three forms of a value (paramValue2param).
struct tParamForms {
    float f;
    int32_t i;
    bool b;
};

// The records a parameter index names: the live state, its channel, and inside that channel the
// lane, step and drum slot.
struct tParamTarget {
    tEngineState& live;
    int chan;
    int lane;
    int step;
    int slot;
};

// Stores a value in its field; null for a parameter whose change needs more than a store.
using tParamStore = void (*)(const tParamTarget&, const tParamForms&);

// The store of a stored parameter as the live state of its channel reads it: the melody or the
// drum fields by the channel's mode. Null for indices outside the stored parameters, for those
// that need more than a store and for the melody locals a melody channel does not use.
tParamStore paramStore(const tEngineState& live, int index);

namespace paramStoreDetail {

template <class Member> struct tRecordOf;
template <class Record, class Field> struct tRecordOf<Field Record::*> { using type = Record; };

template <class Record> Record& record(const tParamTarget& t);
template <> inline tEngineState& record(const tParamTarget& t) {
    return t.live;
}
template <> inline tChanState& record(const tParamTarget& t) {
    return t.live.chan[t.chan];
}
template <> inline tMelodyChan& record(const tParamTarget& t) {
    return t.live.chan[t.chan].melody;
}
template <> inline tDrumChan& record(const tParamTarget& t) {
    return t.live.chan[t.chan].drum;
}
template <> inline tDrumSlot& record(const tParamTarget& t) {
    return t.live.chan[t.chan].drum.slot[t.slot];
}
template <> inline tSeqLane& record(const tParamTarget& t) {
    return t.live.chan[t.chan].lane[t.lane];
}
template <> inline tSeqStep& record(const tParamTarget& t) {
    return t.live.chan[t.chan].lane[t.lane].step[t.step];
}

// Follows a path of members and array indices.
template <class T> T& walk(T& object) {
    return object;
}
template <auto Step, auto... Rest, class T> auto& walk(T& object) {
    if constexpr (std::is_integral_v<decltype(Step)>)
        return walk<Rest...>(object[Step]);
    else
        return walk<Rest...>(object.*Step);
}

} // namespace paramStoreDetail

template <auto Member, auto... Path> void storeTo(const tParamTarget& target, const tParamForms& value) {
    using namespace paramStoreDetail;
    using Record = typename tRecordOf<decltype(Member)>::type;
    auto& field = walk<Path...>(record<Record>(target).*Member);
    using Field = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_same_v<Field, float>) {
        field = value.f;
    } else if constexpr (std::is_same_v<Field, bool>) {
        field = value.b;
    } else {
        static_assert(std::is_same_v<Field, int32_t>, "a stored field is float, bool or int32_t");
        field = value.i;
    }
}
