// Forwarding one vendor function to the target and recording it, generated
// from the function's type alone: each argument is recorded by what its
// type says (vendor_trace.h), a relay routine is replaced by a relay of the
// recorder's own that records each event and calls the adapter's relay on
// the same thread, and an instance is wrapped so that its slots are
// recorded too.
#pragma once

#include <stddef.h>

#include <atomic>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "recorder.h"

namespace rec {

template <typename Pointer>
struct Signature;
template <typename R, typename... A>
struct Signature<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};

// The type of parameter I of vendor function F.
template <typename F, size_t I>
using ParamType = std::tuple_element_t<I, typename Signature<typename F::Pointer>::Args>;

template <typename F>
struct IndexOf;
#define REC_INDEX_OF(function, result, parameters) \
    template <>                                    \
    struct IndexOf<vendor_api::function> : std::integral_constant<size_t, kIndex_##function> {};
ZARN_VENDOR_FUNCTIONS(REC_INDEX_OF)
#undef REC_INDEX_OF

template <typename>
constexpr bool kUnknownType = false;

// The name of a type as the compiler spells it: "const VendorStatusEvent*".
template <typename T>
const char* TypeName() {
    static const std::string name = [](const std::string& text) {
        size_t at = text.find("T = ");
        if (at == std::string::npos) return std::string("?");
        at += 4;
        size_t end = text.find_first_of(";]", at);
        return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }(__PRETTY_FUNCTION__);
    return name.c_str();
}

// The part of a record that holds a secret, which no trace may carry in the
// clear: of the authentication parameters, the text the adapter hands only
// to the vendor and never keeps or reports back (EapText7).  The login
// identity and the texts the host can read back are not secrets.
template <typename Record>
vtrace::Redaction SecretOf() {
    if constexpr (std::is_same_v<Record, VendorEapParameters>) {
        return {offsetof(VendorEapParameters, EapText7), sizeof(VendorEapParameters::EapText7)};
    } else {
        return {};
    }
}

// Records argument I of `args`.  A pointer to an object followed by a
// uint32_t is a buffer of that size; a pointer to a record is its record;
// a const char* is a narrow text.
template <size_t I, typename Tuple>
void RecordArg(Entry& entry, const Tuple& args) {
    using T = std::remove_cv_t<std::remove_reference_t<std::tuple_element_t<I, Tuple>>>;
    const T value = std::get<I>(args);
    const char* type = TypeName<T>();
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        entry.AddNumber(type, static_cast<int64_t>(value));
    } else if constexpr (std::is_pointer_v<T>) {
        using Pointee = std::remove_pointer_t<T>;
        if (!value) {
            entry.AddNull(type);
        } else if constexpr (std::is_function_v<Pointee>) {
            entry.AddRelay(type);
        } else if constexpr (std::is_same_v<Pointee, const char>) {
            entry.AddText(type, value);
        } else {
            constexpr bool written = !std::is_const_v<Pointee>;
            constexpr bool sized = I + 1 < std::tuple_size_v<Tuple> &&
                                   std::is_same_v<std::remove_cv_t<std::remove_reference_t<
                                                      std::tuple_element_t<(I + 1 < std::tuple_size_v<Tuple> ? I + 1 : I), Tuple>>>,
                                                  uint32_t>;
            if constexpr (sized) {
                entry.AddRecord(type, value, std::get<(I + 1 < std::tuple_size_v<Tuple> ? I + 1 : I)>(args), written);
            } else if constexpr (std::is_void_v<std::remove_cv_t<Pointee>>) {
                entry.AddPointer(type);
            } else {
                entry.AddRecord(type, value, sizeof(Pointee), written, SecretOf<std::remove_cv_t<Pointee>>());
            }
        }
    } else {
        static_assert(kUnknownType<T>, "a vendor parameter the recorder cannot record");
    }
}

template <typename Tuple, size_t... I>
void RecordArgs(Entry& entry, const Tuple& args, std::index_sequence<I...>) {
    (RecordArg<I>(entry, args), ...);
}

// "CMAPI_RegisterStatusChange" -> "StatusChange".
inline std::string EventName(const char* registration) {
    std::string name = registration;
    const std::string prefix = "CMAPI_Register";
    return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
}

// The recorder's relay for relay parameter I of registration F.
template <typename F, size_t I, typename Pointer>
struct Relay;
template <typename F, size_t I, typename R, typename... P>
struct Relay<F, I, R (*)(P...)> {
    using Routine = R (*)(P...);
    static inline std::atomic<Routine> adapter{nullptr};

    static R Call(P... args) {
        uint32_t error = platform::LastError();
        Entry entry(Entry::kEvent, EventName(F::kName));
        entry.SetVia(F::kName);
        auto tuple = std::forward_as_tuple(args...);
        RecordArgs(entry, tuple, std::index_sequence_for<P...>());
        Routine routine = adapter.load();
        entry.SetDelivered(routine != nullptr);
        platform::SetLastError(error);
        if constexpr (std::is_void_v<R>) {
            if (routine) {
                EventScope scope(entry.Seq());
                routine(args...);
            }
            error = platform::LastError();
            entry.ReadAfter();
            entry.Finish();
            platform::SetLastError(error);
        } else {
            R result{};
            if (routine) {
                EventScope scope(entry.Seq());
                result = routine(args...);
            }
            error = platform::LastError();
            entry.ReadAfter();
            entry.SetResult(static_cast<int64_t>(result));
            entry.Finish();
            platform::SetLastError(error);
            return result;
        }
    }
};

template <typename T>
constexpr bool kIsRelay = std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>;

// Which adapter relay the recorder's relay hands events to follows what the
// target holds after each registration, as far as its result tells:
// - a relay registered, accepted or refused: the adapter's new one.  A
//   target that refused may still have stored the recorder's relay, and
//   without the recorder it would call the adapter's, which never looks at
//   the result; the adapter's relay for a kind is the same routine from one
//   registration to the next, so a target that refused and kept the relay
//   it had reaches that same routine;
// - no relay, accepted: none;
// - no relay, refused: the one before (the target keeps what it had).
// The new relay is in place before the call, since a target may raise an
// event inside the registration; a cancellation takes effect when the
// target has accepted it, so that an event it raises meanwhile reaches the
// relay it still holds, as it would without the recorder.

// What the call hands the target in place of argument I: the recorder's
// relay for a relay routine, the argument itself otherwise.
template <typename F, size_t I, typename T>
T Substitute(T value) {
    if constexpr (kIsRelay<T>) {
        using Own = Relay<F, I, T>;
        if (value) Own::adapter.store(value);
        return value ? &Own::Call : nullptr;
    } else {
        return value;
    }
}

// After the call: a cancellation the target accepted ends the deliveries.
template <typename F, size_t I, typename T>
void Settle(T value, bool accepted) {
    if constexpr (kIsRelay<T>) {
        if (!value && accepted) Relay<F, I, T>::adapter.store(nullptr);
    }
}

template <typename F, typename Pointer, typename Tuple, size_t... I>
auto CallTarget(Pointer target, const Tuple& args, std::index_sequence<I...>) {
    using R = typename Signature<typename F::Pointer>::Result;
    if constexpr (std::is_void_v<R>) {
        target(Substitute<F, I>(std::get<I>(args))...);
        (Settle<F, I>(std::get<I>(args), true), ...);
        return 0;
    } else {
        R result = target(Substitute<F, I>(std::get<I>(args))...);
        bool accepted = true;
        if constexpr (std::is_integral_v<R>) accepted = result == 0;
        (Settle<F, I>(std::get<I>(args), accepted), ...);
        return result;
    }
}

// The answer of a function the target lacks: the adapter's own "missing"
// result, or no instance.
template <typename R>
R MissingResult() {
    if constexpr (std::is_pointer_v<R>) {
        return nullptr;
    } else {
        return static_cast<R>(VENDOR_FUNCTION_MISSING);
    }
}

// Without an instance the adapter lets go of the SDK at once, as after an
// instance's release: the trace is written out then too, so that the
// writer's thread does not keep the library loaded past it.
template <typename R>
void EndIfNoInstance(R result) {
    if constexpr (std::is_pointer_v<R>) {
        if (!result) InstanceReleased();
    }
}

template <typename F, typename... A>
typename Signature<typename F::Pointer>::Result Forward(const char* parameters, A... args) {
    using R = typename Signature<typename F::Pointer>::Result;
    static const std::vector<Parameter> declared = Parameters(parameters);
    uint32_t error = platform::LastError();
    Entry entry(Entry::kCall, F::kName);
    entry.SetParameters(declared);
    auto tuple = std::forward_as_tuple(args...);
    RecordArgs(entry, tuple, std::index_sequence_for<A...>());
    auto target = reinterpret_cast<typename F::Pointer>(TargetFunction(IndexOf<F>::value));
    if (!target) {
        entry.SetMissing();
        R result = MissingResult<R>();
        if constexpr (std::is_pointer_v<R>) {
            entry.SetNullResult();
        } else {
            entry.SetResult(static_cast<int64_t>(result));
        }
        entry.Finish();
        EndIfNoInstance(result);
        platform::SetLastError(error);
        return result;
    }
    platform::SetLastError(error);
    R result = CallTarget<F>(target, std::tuple<A...>(args...), std::index_sequence_for<A...>());
    uint32_t before = error;
    error = platform::LastError();
    entry.SetLastErrors(before, error);
    entry.ReadAfter();
    if constexpr (std::is_same_v<R, IZarnCommonForMTK*>) {
        if (result) {
            uint64_t number = 0;
            result = WrapInstance(result, number);
            entry.SetInstanceResult(number);
        } else {
            entry.SetNullResult();
        }
    } else if constexpr (std::is_integral_v<R>) {
        entry.SetResult(static_cast<int64_t>(result));
    } else {
        static_assert(kUnknownType<R>, "a vendor result the recorder cannot record");
    }
    entry.Finish();
    EndIfNoInstance(result);
    platform::SetLastError(error);
    return result;
}

}  // namespace rec
