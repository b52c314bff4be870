#include <marvix/platform/base/Scope.h>
#include <marvix/platform/classes/Object.h>

#include <cxxabi.h>

#include <cstdlib>

namespace marvix {

AnsiString ClassNameOf(const std::type_info& type) {
    const CHandle<char, std::free> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr));
    const AnsiString name = demangled ? demangled.get() : type.name();
    return name.substr(name.rfind(':') + 1);
}

void TPersistent::Assign(TPersistent* source) {
    if (!source) throw EConvertError("Cannot assign nothing to a " + ClassName());
    source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) {
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + dest->ClassName());
}

}  // namespace marvix
