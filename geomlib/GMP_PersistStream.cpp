/*
 * Frames an object's bytes in a stream with a header of version and size, and keeps the flag that
 * marks unsaved changes. The two prepare methods handle the header ahead of the object's own data
 * and hand back the stored size; AdjustStreamPointer takes that size afterwards to step over bytes
 * the object did not use. Version and size come from the virtual GetVersion and GetStreamSize, and
 * sizes count the header.
 */
#include "GMP_PersistStream.h"

#include "GMP_Result.h"
#include "GMP_Stream.h"

namespace GMP {

// Private state of the protocol; no class of this system fills it in.
class PersistStreamDataC {
public:
    uint8_t first = 0;
};

namespace {

constexpr uint32_t kHeaderSize = 6;

}  // namespace

PersistStreamC::PersistStreamC() : m_changed(false), m_data(nullptr) {}

PersistStreamC::PersistStreamC(const PersistStreamC&) : m_changed(false), m_data(nullptr) {}

PersistStreamC& PersistStreamC::operator=(const PersistStreamC& other)
{
    // The changed flag is not assigned, and unless both sides hold a data block nothing is copied.
    if (m_data != nullptr && other.m_data != nullptr) {
        m_data->first = other.m_data->first;
    }
    return *this;
}

PersistStreamC::~PersistStreamC()
{
    // The copy constructor starts with null instead of sharing the pointer, so no two objects
    // delete the same block.
    delete m_data;
}

int32_t PersistStreamC::Save(StreamC&, bool, bool clearChanged) const
{
    if (clearChanged) {
        m_changed = false;
    }
    return S_OK;
}

int32_t PersistStreamC::Load(StreamC&)
{
    SetDirty(false);
    return S_OK;
}

bool PersistStreamC::IsDirty() const
{
    return m_changed;
}

void PersistStreamC::SetDirty(bool dirty)
{
    m_changed = dirty;
}

uint32_t PersistStreamC::GetStreamHeaderSize()
{
    return kHeaderSize;
}

// Leaves the stream just behind the header. The bytes 02 01 2C 01 00 00 give minor 2, major 1 and
// size 0x12C = 300.
int32_t PersistStreamC::GetStreamHeaderInfo(StreamC& stream, unsigned char& major, unsigned char& minor,
                                            uint32_t& storedSize) const
{
    uint8_t version[2];
    int32_t rc = stream.Read(version, 2);
    if (rc != S_OK) {
        return rc;
    }
    minor = version[0];
    major = version[1];
    uint8_t size[4];
    rc = stream.Read(size, 4);
    if (rc != S_OK) {
        return rc;
    }
    storedSize = uint32_t(size[0]) | uint32_t(size[1]) << 8 | uint32_t(size[2]) << 16 | uint32_t(size[3]) << 24;
    return S_OK;
}

int32_t PersistStreamC::PrepareStreamToSaveObject(StreamC& stream, bool asNew, uint32_t& storedSize) const
{
    const uint32_t newSize = GetStreamSize();
    storedSize = newSize;
    if (!asNew) {
        // Over a stored object: keep its slot unless the object grew.
        unsigned char oldMajor = 0;
        unsigned char oldMinor = 0;
        const int32_t rc = GetStreamHeaderInfo(stream, oldMajor, oldMinor, storedSize);
        if (rc != S_OK) {
            return rc;
        }
        // The old header stays, so its size still describes the whole slot, and storedSize tells
        // the caller how much of it to skip.
        if (newSize <= storedSize) {
            return S_OK;
        }
        // The slot grows by the difference only, then the position goes back over the header just
        // read so that it is rewritten with the new size.
        if (stream.Insert(newSize - storedSize) != S_OK ||
            stream.Seek(-int32_t(kHeaderSize), StreamC::eSeekCurrent) == nullptr) {
            return E_FAIL;
        }
    }
    unsigned char major = 0;
    unsigned char minor = 0;
    GetVersion(major, minor);
    const uint8_t header[kHeaderSize] = {minor, major, uint8_t(newSize), uint8_t(newSize >> 8),
                                         uint8_t(newSize >> 16), uint8_t(newSize >> 24)};
    return stream.Write(header, kHeaderSize);
}

int32_t PersistStreamC::PrepareStreamToLoadObject(StreamC& stream, unsigned char& major, unsigned char& minor,
                                                  uint32_t& storedSize) const
{
    const int32_t rc = GetStreamHeaderInfo(stream, major, minor, storedSize);
    if (rc != S_OK) {
        return rc;
    }
    unsigned char ownMajor = 0;
    unsigned char ownMinor = 0;
    GetVersion(ownMajor, ownMinor);
    // Only the major version must match; the minor one goes back to the caller, who can allow for
    // older data.
    return major == ownMajor ? S_OK : E_FAIL;
}

int32_t PersistStreamC::AdjustStreamPointer(StreamC& stream, uint32_t storedSize) const
{
    const uint32_t ownSize = GetStreamSize();
    // Expects the object's own bytes to be done: with 40 stored and 30 used, it skips 10.
    if (storedSize > ownSize && stream.Seek(int32_t(storedSize - ownSize), StreamC::eSeekCurrent) == nullptr) {
        return E_FAIL;
    }
    return S_OK;
}

}  // namespace GMP
