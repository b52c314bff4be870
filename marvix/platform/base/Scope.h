#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace marvix {

/// Runs an action when the scope is left, by whatever way.
template <class Action>
class [[nodiscard]] Finally {
public:
    explicit Finally(Action action) : FAction(std::move(action)) {}
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;
    ~Finally() { FAction(); }

private:
    Action FAction;
};

/// Gives a variable a value until the scope is left; the usual guard against re-entry.
template <class T>
class [[nodiscard]] ScopedValue {
public:
    ScopedValue(T& variable, std::type_identity_t<T> value)
        : FVariable(variable), FPrevious(std::exchange(variable, std::move(value))) {}
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
    ~ScopedValue() { FVariable = std::move(FPrevious); }

private:
    T& FVariable;
    T FPrevious;
};

/// A member that lets code further up the stack find out that a callback destroyed the object:
///
///     const auto life = FLifetime.Watch();
///     Raise(OnSomething, this);
///     if (life.expired()) return;
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    [[nodiscard]] std::weak_ptr<const void> Watch() const { return FToken; }

private:
    std::shared_ptr<const void> FToken = std::make_shared<char>();
};

/// A unique_ptr for an object of a C library: `CHandle<sqlite3, sqlite3_close>`.
template <auto Release>
struct CallOnRelease {
    void operator()(auto* object) const { Release(object); }
};
template <class T, auto Release>
using CHandle = std::unique_ptr<T, CallOnRelease<Release>>;

}  // namespace marvix
