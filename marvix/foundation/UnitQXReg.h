#pragma once

#include <marvix/platform/base/DateTime.h>
#include <marvix/platform/classes/StringList.h>
#include <marvix/platform/registry/Registry.h>

namespace marvix {

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegKeyInfo {
    int NumSubKeys = 0;
    int MaxSubKeyLen = 0;
    int NumValues = 0;
    int MaxValueLen = 0;
    int MaxDataLen = 0;
    FILETIME FileTime = 0;  ///< of the last write
};

struct TRegDataInfo {
    TRegDataType RegData = TRegDataType::rdUnknown;
    int DataSize = 0;
};

/// An amount of money in ten-thousandths.
struct Currency {
    std::int64_t Scaled = 0;
    bool operator==(const Currency&) const = default;
};

/// The registry, through one current key. A key is opened with the largest access rights that the
/// user is granted, so one that may only be read opens all the same.
///
/// A key name that begins with "\" is taken from the root key; any other from the current key, if
/// there is one. Operations that answer with a bool report failure as false. CreateKey and the
/// typed reads and writes raise ERegistryException.
class TQXRegistry : public TObject {
public:
    ~TQXRegistry() override;

    Property<HKEY> RootKey = Accessors<&TQXRegistry::FRootKey, &TQXRegistry::SetRootKey>(this);
    ReadOnly<HKEY> CurrentKey = Getter<&TQXRegistry::FCurrentKey>(this);
    ReadOnly<AnsiString> CurrentPath = Getter<&TQXRegistry::FCurrentPath>(this);
    bool LazyWrite = true;  ///< false: closing a key waits until it is on the disk

    // Keys

    bool OpenKey(const AnsiString& key, bool canCreate);
    void CloseKey();
    bool CreateKey(const AnsiString& key);
    bool DeleteKey(const AnsiString& key);  ///< with everything below it
    [[nodiscard]] bool KeyExists(const AnsiString& key) const;

    /// Copies a key with everything below it to a name that is free.
    void MoveKey(const AnsiString& oldName, const AnsiString& newName, bool deleteOld);

    // What the current key holds

    bool GetKeyInfo(TRegKeyInfo& value) const;
    void GetKeyNames(TStrings& strings) const;
    void GetValueNames(TStrings& strings) const;
    [[nodiscard]] bool HasSubKeys() const;

    bool GetDataInfo(const AnsiString& name, TRegDataInfo& value) const;
    /// -1 when there is no such value.
    [[nodiscard]] int GetDataSize(const AnsiString& name) const;
    [[nodiscard]] TRegDataType GetDataType(const AnsiString& name) const;
    [[nodiscard]] bool ValueExists(const AnsiString& name) const;
    bool DeleteValue(const AnsiString& name);
    void RenameValue(const AnsiString& oldName, const AnsiString& newName);

    // Typed values. Reading a missing one raises, except that ReadString gives an empty text and
    // ReadBinaryData gives 0.

    [[nodiscard]] AnsiString ReadString(const AnsiString& name) const;
    [[nodiscard]] int ReadInteger(const AnsiString& name) const;
    [[nodiscard]] bool ReadBool(const AnsiString& name) const { return ReadInteger(name) != 0; }
    [[nodiscard]] double ReadFloat(const AnsiString& name) const;
    [[nodiscard]] Currency ReadCurrency(const AnsiString& name) const;
    [[nodiscard]] TDateTime ReadDateTime(const AnsiString& name) const { return ReadFloat(name); }
    [[nodiscard]] TDateTime ReadDate(const AnsiString& name) const { return ReadFloat(name); }
    [[nodiscard]] TDateTime ReadTime(const AnsiString& name) const { return ReadFloat(name); }
    int ReadBinaryData(const AnsiString& name, void* buffer, int bufSize) const;

    void WriteString(const AnsiString& name, const AnsiString& value);
    void WriteExpandString(const AnsiString& name, const AnsiString& value);
    void WriteInteger(const AnsiString& name, int value);
    void WriteBool(const AnsiString& name, bool value) { WriteInteger(name, value ? 1 : 0); }
    void WriteFloat(const AnsiString& name, double value);
    void WriteCurrency(const AnsiString& name, Currency value);
    void WriteDateTime(const AnsiString& name, TDateTime value) { WriteFloat(name, value); }
    void WriteDate(const AnsiString& name, TDateTime value) { WriteFloat(name, value); }
    void WriteTime(const AnsiString& name, TDateTime value) { WriteFloat(name, value); }
    void WriteBinaryData(const AnsiString& name, const void* buffer, int bufSize);

    // Keys in files, and other computers

    bool SaveKey(const AnsiString& key, const AnsiString& fileName);
    bool RestoreKey(const AnsiString& key, const AnsiString& fileName);
    bool ReplaceKey(const AnsiString& key, const AnsiString& fileName,
                    const AnsiString& backUpFileName);
    bool LoadKey(const AnsiString& key, const AnsiString& fileName);
    bool UnLoadKey(const AnsiString& key);
    bool RegistryConnect(const AnsiString& uncName);

protected:
    void ChangeKey(HKEY value, const AnsiString& path);
    [[nodiscard]] HKEY GetBaseKey(bool relative) const;
    void SetCurrentKey(HKEY value) { FCurrentKey = value; }

    /// Opens a key without making it current; 0 on failure. The caller closes it.
    [[nodiscard]] HKEY GetKey(const AnsiString& key) const;

    /// Runs `work` with `key` as the current key for the moment. False when it does not open.
    bool InKey(const AnsiString& key, const std::function<void()>& work);

    void PutData(const AnsiString& name, const void* buffer, int bufSize, TRegDataType regData);
    int GetData(const AnsiString& name, void* buffer, int bufSize, TRegDataType& regData) const;

private:
    void SetRootKey(HKEY value);
    [[nodiscard]] AnsiString PathOf(const AnsiString& key) const;
    [[nodiscard]] HKEY CreateKeyHandle(const AnsiString& key) const;
    [[nodiscard]] RegistryKeyContent Content() const;
    void ReadExactly(const AnsiString& name, void* buffer, int size, TRegDataType type) const;

    HKEY FCurrentKey = 0;
    HKEY FRootKey = HKEY_CURRENT_USER;
    AnsiString FCurrentPath;
    bool FCloseRootKey = false;
};

/// An INI file kept in the registry: sections are subkeys of the key `fileName`, and every value is
/// stored as a string.
class TRegIniFile : public TQXRegistry {
public:
    explicit TRegIniFile(const AnsiString& fileName);

    const AnsiString FileName;

    AnsiString ReadString(const AnsiString& section, const AnsiString& ident,
                          const AnsiString& defaultValue);
    /// Decimal, or hexadecimal after "0x".
    int ReadInteger(const AnsiString& section, const AnsiString& ident, int defaultValue);
    bool ReadBool(const AnsiString& section, const AnsiString& ident, bool defaultValue);

    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
    void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
    void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);

    void ReadSection(const AnsiString& section, TStrings& strings);
    void ReadSections(TStrings& strings);
    void ReadSectionValues(const AnsiString& section, TStrings& strings);  ///< as "name=value"
    void EraseSection(const AnsiString& section);
    void DeleteKey(const AnsiString& section, const AnsiString& ident);
};

}  // namespace marvix
