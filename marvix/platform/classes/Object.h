#pragma once

#include <marvix/platform/base/Property.h>
#include <marvix/platform/base/Strings.h>

#include <functional>
#include <stdexcept>
#include <typeinfo>

namespace marvix {

/// The base of the exceptions that the package raises.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The name of a class without its namespaces.
[[nodiscard]] AnsiString ClassNameOf(const std::type_info& type);

/// An object with an identity: it is pointed to, never copied.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    [[nodiscard]] AnsiString ClassName() const { return ClassNameOf(typeid(*this)); }
};

using TNotifyEvent = std::function<void(TObject* sender)>;

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

/// An object that can take over the content of another.
class TPersistent : public TObject {
public:
    /// An override passes on what it does not know; the source then gets its turn in AssignTo.
    /// Raises EConvertError when neither knows the other.
    virtual void Assign(TPersistent* source);

protected:
    virtual void AssignTo(TPersistent* dest);
};

}  // namespace marvix
