#pragma once

// Properties read and write like data members, and run their owner's code when they do:
//
//     Property<int> Rate = Accessors<&QXSpeak::FRate, &QXSpeak::cfSetRate>(this);
//     ReadOnly<bool> IsOpened = Getter<&QXSerialPort::FIsOpened>(this);
//
// A getter is a member function or a data member. A property that only stores is a plain member.

#include <functional>
#include <type_traits>
#include <utility>

namespace marvix {

template <class Owner, auto Read, auto Write>
struct PropertyBinding {
    Owner* owner;
};

template <auto Read, auto Write, class Owner>
constexpr PropertyBinding<Owner, Read, Write> Accessors(Owner* owner) {
    return {owner};
}

template <auto Read, class Owner>
constexpr PropertyBinding<Owner, Read, nullptr> Getter(Owner* owner) {
    return {owner};
}

template <class T>
class ReadOnly {
public:
    template <class Owner, auto Read, auto Write>
    ReadOnly(PropertyBinding<Owner, Read, Write> binding)
        : FOwner(binding.owner),
          FRead([](void* owner) -> T { return std::invoke(Read, static_cast<Owner*>(owner)); }) {}

    ReadOnly(const ReadOnly&) = delete;  // `auto x = a.B;` would be a reference in disguise
    ReadOnly& operator=(const ReadOnly&) = delete;

    [[nodiscard]] T Get() const { return FRead(FOwner); }
    operator T() const { return Get(); }

    T operator->() const
        requires std::is_pointer_v<T>
    {
        return Get();
    }

    // The comparisons of library classes are templates, which do not consider conversions.
    bool operator==(const T& other) const
        requires std::is_class_v<T>
    {
        return Get() == other;
    }

protected:
    void* FOwner;

private:
    T (*FRead)(void*);
};

template <class T>
class Property : public ReadOnly<T> {
public:
    template <class Owner, auto Read, auto Write>
    Property(PropertyBinding<Owner, Read, Write> binding)
        : ReadOnly<T>(binding), FWrite([](void* owner, T&& value) {
              static_cast<void>(std::invoke(Write, static_cast<Owner*>(owner), std::move(value)));
          }) {}

    Property& operator=(T value) {
        FWrite(this->FOwner, std::move(value));
        return *this;
    }

    Property& operator=(const Property& other) { return *this = other.Get(); }

private:
    void (*FWrite)(void*, T&&);
};

/// Calls an event's handler if one is assigned. It calls a copy, so the handler may replace or
/// clear the very event that it handles; what a mutable lambda changes in itself does not last.
template <class... Parameters, class... Arguments>
void Raise(const std::function<void(Parameters...)>& event, Arguments&&... arguments) {
    if (const auto handler = event) handler(std::forward<Arguments>(arguments)...);
}

}  // namespace marvix
