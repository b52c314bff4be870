#pragma once

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/classes/Object.h>
#include <marvix/platform/files/File.h>

#include <cstdint>

namespace marvix {

/// A size or position in a stream. This is the one difference between MarvixPkg4 and the others.
#ifdef MARVIX_32BIT_STREAMS
using StreamOffset = std::int32_t;
#else
using StreamOffset = std::int64_t;
#endif

/// Streams raise nothing: a failure shows as a short count, or as -1 from Seek, Size and Position.
class TStream : public TObject {
public:
    /// Both return the number of bytes moved.
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;

    /// The new position. One that is negative or that StreamOffset cannot hold is refused.
    virtual StreamOffset Seek(StreamOffset offset, TSeekOrigin origin) = 0;

    /// Cuts or extends the stream and goes to its end.
    virtual bool SetSize(StreamOffset size) = 0;

    /// To an offset that came out of a file's own fields. False when the stream cannot go there.
    [[nodiscard]] bool SeekTo(std::int64_t offset);

    /// True when all of the bytes were moved.
    [[nodiscard]] bool ReadExactly(std::span<Byte> bytes);
    [[nodiscard]] bool WriteAll(ByteView bytes);

    Property<StreamOffset> Position = Accessors<&TStream::GetPosition, &TStream::SetPosition>(this);
    Property<StreamOffset> Size = Accessors<&TStream::GetSize, &TStream::SetSize>(this);

private:
    StreamOffset GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(StreamOffset position) { Seek(position, TSeekOrigin::soBeginning); }
    StreamOffset GetSize();
};

/// A stream over an open file, without a buffer: each call is a call to the system.
class THandleStream : public TStream {
public:
    explicit THandleStream(File file = {}) : FileHandle(std::move(file)) {}

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    StreamOffset Seek(StreamOffset offset, TSeekOrigin origin) override;
    bool SetSize(StreamOffset size) override;

    /// Why the latest call that failed did so; 0 while none has.
    [[nodiscard]] SystemError LastError() const { return FileHandle.LastError(); }

protected:
    File FileHandle;
};

/// A stream over a block of memory that grows as it is written.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(Bytes content) : FOwned(std::move(content)), FMemory(FOwned) {}

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    StreamOffset Seek(StreamOffset offset, TSeekOrigin origin) override;
    bool SetSize(StreamOffset size) override;

    /// The content, valid until the stream is next changed.
    [[nodiscard]] ByteView Memory() const { return FMemory; }

    /// Reads from the caller's block from now on, without copying it. The block must outlive its
    /// use, and is never written: a stream that is changed takes a copy first.
    void SetPointer(ByteView block);

private:
    bool Resize(std::int64_t size);

    Bytes FOwned;
    ByteView FMemory;
    StreamOffset FPosition = 0;
};

}  // namespace marvix
