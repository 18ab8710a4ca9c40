#pragma once
// Persistence protocol of the geometry objects: each answers its version and
// stream size, saves and loads itself, and frames its bytes with a 6-byte
// header (version word, stored size) so it can be overwritten in place and
// read by code that knows an older minor version.

#include <cstdint>

namespace GMP {

class StreamC;
class PersistStreamDataC;

class PersistStreamC {
public:
    PersistStreamC();
    // Copies start unchanged; derived classes copy their own state.
    PersistStreamC(const PersistStreamC& other);
    PersistStreamC& operator=(const PersistStreamC& other);
    virtual ~PersistStreamC();

    virtual void GetVersion(unsigned char& major, unsigned char& minor) const = 0;
    // Bytes the object takes in a stream, its header included.
    virtual uint32_t GetStreamSize() const = 0;
    [[nodiscard]] virtual int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const;
    [[nodiscard]] virtual int32_t Load(StreamC& stream);
    virtual bool IsDirty() const;
    virtual void SetDirty(bool dirty);

    static uint32_t GetStreamHeaderSize();

protected:
    [[nodiscard]] virtual int32_t PrepareStreamToSaveObject(StreamC& stream, bool asNew, uint32_t& storedSize) const;
    [[nodiscard]] virtual int32_t PrepareStreamToLoadObject(StreamC& stream, unsigned char& major, unsigned char& minor,
                                                            uint32_t& storedSize) const;
    [[nodiscard]] int32_t GetStreamHeaderInfo(StreamC& stream, unsigned char& major, unsigned char& minor,
                                              uint32_t& storedSize) const;
    [[nodiscard]] int32_t AdjustStreamPointer(StreamC& stream, uint32_t storedSize) const;

private:
    // Save is const but clears the flag on request.
    mutable bool m_changed;
    PersistStreamDataC* m_data;
};

}  // namespace GMP
