// TQXRegistry: the values of the current key.

#include <marvix/foundation/UnitQXReg.h>

#include <algorithm>
#include <optional>

namespace marvix {
namespace {

using enum TRegDataType;

// In the order of TRegDataType.
constexpr DWORD StoredTypes[] = {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_BINARY};

TRegDataType DataTypeOf(const RegistryValue& value) {
    const auto* const found = std::ranges::find(StoredTypes, value.type);
    return found == std::end(StoredTypes) ? rdUnknown
                                          : static_cast<TRegDataType>(found - StoredTypes);
}

std::optional<RegistryValue> Query(HKEY key, const AnsiString& name) {
    RegistryValue value;
    if (RegQueryValueEx(key, name, value) != ERROR_SUCCESS) return std::nullopt;
    return value;
}

[[noreturn]] void Fail(const char* what, const AnsiString& name) {
    throw ERegistryException(what + (" for '" + name + "'"));
}

constexpr const char* CannotSet = "Failed to set data";
constexpr const char* CannotGet = "Failed to get data";
constexpr const char* WrongType = "Invalid data type";

}  // namespace

bool TQXRegistry::GetDataInfo(const AnsiString& name, TRegDataInfo& value) const {
    const auto found = Query(FCurrentKey, name);
    value = found ? TRegDataInfo{DataTypeOf(*found), static_cast<int>(found->data.size())}
                  : TRegDataInfo();
    return found.has_value();
}

int TQXRegistry::GetDataSize(const AnsiString& name) const {
    TRegDataInfo info;
    return GetDataInfo(name, info) ? info.DataSize : -1;
}

TRegDataType TQXRegistry::GetDataType(const AnsiString& name) const {
    TRegDataInfo info;
    GetDataInfo(name, info);
    return info.RegData;
}

bool TQXRegistry::ValueExists(const AnsiString& name) const {
    return Query(FCurrentKey, name).has_value();
}

bool TQXRegistry::DeleteValue(const AnsiString& name) {
    return RegDeleteValue(FCurrentKey, name) == ERROR_SUCCESS;
}

void TQXRegistry::RenameValue(const AnsiString& oldName, const AnsiString& newName) {
    auto value = Query(FCurrentKey, oldName);
    if (!value || value->data.empty() || ValueExists(newName)) return;
    // The new one first: a write that fails must not cost the old one.
    value->name = newName;
    if (RegSetValueEx(FCurrentKey, *value) != ERROR_SUCCESS) Fail(CannotSet, newName);
    DeleteValue(oldName);
}

void TQXRegistry::PutData(const AnsiString& name, const void* buffer, int bufSize,
                          TRegDataType regData) {
    const auto* const bytes = static_cast<const Byte*>(buffer);
    if (bufSize < 0 || RegSetValueEx(FCurrentKey, {name, StoredTypes[static_cast<int>(regData)],
                                                   Bytes(bytes, bytes + bufSize)}) != 0) {
        Fail(CannotSet, name);
    }
}

int TQXRegistry::GetData(const AnsiString& name, void* buffer, int bufSize,
                         TRegDataType& regData) const {
    const auto value = Query(FCurrentKey, name);
    if (!value || std::ssize(value->data) > bufSize) Fail(CannotGet, name);
    std::ranges::copy(value->data, static_cast<Byte*>(buffer));
    regData = DataTypeOf(*value);
    return static_cast<int>(value->data.size());
}

void TQXRegistry::ReadExactly(const AnsiString& name, void* buffer, int size,
                              TRegDataType type) const {
    // Only a missing value cannot be read; one of another size, larger too, is of the wrong type.
    const auto value = Query(FCurrentKey, name);
    if (!value) Fail(CannotGet, name);
    if (std::ssize(value->data) != size || DataTypeOf(*value) != type) Fail(WrongType, name);
    std::ranges::copy(value->data, static_cast<Byte*>(buffer));
}

AnsiString TQXRegistry::ReadString(const AnsiString& name) const {
    const auto value = Query(FCurrentKey, name);
    if (!value || value->data.empty()) return {};
    if (value->type != REG_SZ && value->type != REG_EXPAND_SZ) Fail(WrongType, name);
    return {value->data.begin(), std::ranges::find(value->data, 0)};
}

int TQXRegistry::ReadInteger(const AnsiString& name) const {
    int value = 0;
    ReadExactly(name, &value, sizeof value, rdInteger);
    return value;
}

double TQXRegistry::ReadFloat(const AnsiString& name) const {
    double value = 0;
    ReadExactly(name, &value, sizeof value, rdBinary);
    return value;
}

Currency TQXRegistry::ReadCurrency(const AnsiString& name) const {
    Currency value;
    ReadExactly(name, &value.Scaled, sizeof value.Scaled, rdBinary);
    return value;
}

int TQXRegistry::ReadBinaryData(const AnsiString& name, void* buffer, int bufSize) const {
    TRegDataInfo info;
    if (!GetDataInfo(name, info)) return 0;
    if (info.RegData != rdBinary || info.DataSize > bufSize) Fail(WrongType, name);
    return GetData(name, buffer, bufSize, info.RegData);
}

void TQXRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
    PutData(name, value.c_str(), static_cast<int>(value.size()) + 1, rdString);
}

void TQXRegistry::WriteExpandString(const AnsiString& name, const AnsiString& value) {
    PutData(name, value.c_str(), static_cast<int>(value.size()) + 1, rdExpandString);
}

void TQXRegistry::WriteInteger(const AnsiString& name, int value) {
    PutData(name, &value, sizeof value, rdInteger);
}

void TQXRegistry::WriteFloat(const AnsiString& name, double value) {
    PutData(name, &value, sizeof value, rdBinary);
}

void TQXRegistry::WriteCurrency(const AnsiString& name, Currency value) {
    PutData(name, &value.Scaled, sizeof value.Scaled, rdBinary);
}

void TQXRegistry::WriteBinaryData(const AnsiString& name, const void* buffer, int bufSize) {
    PutData(name, buffer, bufSize, rdBinary);
}

}  // namespace marvix
