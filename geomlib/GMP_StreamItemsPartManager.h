#pragma once
// The parts of one paged item list: part identifiers and item counts in a
// persistent table, with the data file that holds the parts' objects. Parts
// are added and rewritten in place; a derived manager may insert and remove.

#include "GMP_PersistStream.h"
#include "GMP_RefCount.h"

#include <cstdint>

namespace GMP {

class DataFileC;
class StreamItemsPartC;
class StreamItemsPartManagerDataC;

class StreamItemsPartManagerC : public RefCountC, public PersistStreamC {
public:
    struct _PARTINFO {
        uint32_t index = 0;
        int32_t id = 0;
        uint32_t count = 0;
    };

    StreamItemsPartManagerC();
    // Table, totals and data file; the reference count stays the object's own.
    StreamItemsPartManagerC(const StreamItemsPartManagerC& other);
    StreamItemsPartManagerC& operator=(const StreamItemsPartManagerC& other);
    ~StreamItemsPartManagerC() override;

    // Same table capacity, item count and table bytes.
    virtual bool IsEqualObject(const StreamItemsPartManagerC* other) const;
    virtual uint32_t GetItemCount() const;
    virtual uint32_t GetPartCount() const;
    virtual uint32_t GetMaxPartSize() const;
    virtual uint32_t GetLastItemIndex() const;
    [[nodiscard]] virtual int32_t GetPartInfo(uint32_t index, _PARTINFO& info) const;
    [[nodiscard]] virtual int32_t GetPartInfoByPartID(int32_t id, _PARTINFO& info) const;
    [[nodiscard]] virtual int32_t GetPart(uint32_t index, StreamItemsPartC& part) const;
    [[nodiscard]] virtual int32_t GetPartByItemIndex(uint32_t itemIndex, StreamItemsPartC& part) const;
    // Stores the part as a new object; it comes back with its identifier and first index.
    [[nodiscard]] virtual int32_t AddPart(StreamItemsPartC& part);
    [[nodiscard]] virtual int32_t InsertPart(StreamItemsPartC& part, uint32_t index);
    [[nodiscard]] virtual int32_t UpdatePart(StreamItemsPartC& part);
    [[nodiscard]] virtual int32_t RemoveParts(uint32_t first, uint32_t count);
    // Every part's object goes from the data file. Every one is found before
    // the first goes: a list with a part missing is left whole (E_FAIL).
    [[nodiscard]] virtual int32_t RemoveAllParts();
    // S_OK when the object of every part is in the data file.
    [[nodiscard]] int32_t CheckParts() const;
    // Refused once parts exist.
    [[nodiscard]] virtual int32_t SetDataFile(DataFileC* file);
    virtual DataFileC* GetDataFile() const;

    void GetVersion(unsigned char& major, unsigned char& minor) const override;
    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;
    bool IsDirty() const override;
    void SetDirty(bool dirty) override;

private:
    StreamItemsPartManagerDataC* m_data;
};

} // namespace GMP
