#pragma once

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/classes/Object.h>

namespace marvix {

class QXSerialPort;

/// A port's receive buffer: a sliding window on the most recent bytes, which can be searched.
class TBufferIn : public TPersistent {
public:
    explicit TBufferIn(QXSerialPort* port = nullptr);

    QXSerialPort* const Port;

    /// The capacity, 4000 at first. Changing it empties the buffer; a negative value is ignored.
    Property<int> Size = Accessors<&TBufferIn::FSize, &TBufferIn::cfSetSize>(this);
    ReadOnly<int> Used = Getter<&TBufferIn::FUsed>(this);

    /// The port appends what it receives only while this is set.
    bool Enabled = false;

    /// Size + 1 bytes, the last of them zero; the first Used are held. Valid until Size changes.
    ReadOnly<Byte*> Data = Getter<&TBufferIn::cfGetData>(this);

    /// The bytes held, oldest first.
    [[nodiscard]] ByteView Content() const { return {FData.data(), std::size_t(FUsed)}; }

    /// The oldest bytes make room. `data` may point into the buffer itself.
    void AppendData(const void* data, int len);

    /// The position, from 0, of the first occurrence at or after `startPos`; -1 when there is
    /// none, for an empty pattern and for a negative position.
    ///
    /// Case is ignored only for the letters a to z, and only up to the pattern's first zero byte.
    /// In FindUNICODEString, which looks for UTF-16LE, that is the first character.
    [[nodiscard]] int FindData(int startPos, const void* data, int len, bool caseSensitive) const;
    [[nodiscard]] int FindString(int startPos, std::string_view text, bool caseSensitive) const;
    [[nodiscard]] int FindUNICODEString(int startPos, const WideString& text,
                                        bool caseSensitive) const;

    /// Removes the bytes `fromPos` to `toPos`, both included; -10 unless all of them are held.
    [[nodiscard]] int RemoveSlice(int fromPos, int toPos);

    void Flush() { FUsed = 0; }

private:
    void cfSetSize(int size);
    Byte* cfGetData() { return FData.data(); }

    int FSize = 0;
    int FUsed = 0;
    Bytes FData;
};

}  // namespace marvix
