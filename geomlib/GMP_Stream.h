#pragma once
// Growable byte stream in memory with a position, a maximum size and a
// changed flag: what every persistent geometry object is saved into.

#include <cstdint>

namespace GMP {

class StreamDataC;

class StreamC {
public:
    enum StreamSeek { eSeekBegin = 0, eSeekCurrent = 1, eSeekEnd = 2 };

    // An empty stream owning its buffer; maximum 0 accepts no bytes until raised.
    explicit StreamC(uint32_t maximumSize = 0);
    // A stream over `length` bytes of content at `buffer`.
    StreamC(void* buffer, uint32_t length, bool owns);
    StreamC(StreamC& other);
    virtual ~StreamC();

    void Attach(void* buffer, uint32_t length, bool owns);
    StreamC& operator=(StreamC& other);
    // Writes the other's whole content at this stream's position.
    StreamC& operator+(StreamC& other);
    StreamC& operator+=(StreamC& other);

    [[nodiscard]] virtual int32_t SetMaxSize(uint32_t size);
    virtual uint32_t GetMaxSize() const;
    virtual uint32_t GetSize() const;
    virtual uint32_t GetUnusedSize() const;
    [[nodiscard]] virtual int32_t Read(void* destination, uint32_t length);
    [[nodiscard]] virtual int32_t Write(const void* source, uint32_t length);
    // Inserts at the position; content pushed past the maximum size moves to `overflow`.
    [[nodiscard]] virtual int32_t Insert(const void* source, uint32_t length, StreamC& overflow);
    // Opens a gap of `count` bytes at the position.
    [[nodiscard]] virtual int32_t Insert(uint32_t count);
    [[nodiscard]] virtual int32_t Cut(uint32_t count);
    // The new position, or null when the target lies outside the content.
    virtual void* Seek(int32_t offset, StreamSeek origin);
    virtual int32_t Clear();
    virtual bool IsDirty() const;
    virtual void SetDirty(bool dirty);
    // Called after the buffer was allocated or moved.
    virtual void OnMemoryReallocated();

protected:
    virtual void* SetNewSize(int32_t value, StreamSeek origin);
    StreamDataC* GetData() const { return m_data; }

private:
    [[nodiscard]] int32_t ManageMemory(uint32_t extra);
    uint32_t PositionOffset() const;
    void Append(StreamC& other);

    StreamDataC* m_data;
};

}  // namespace GMP
