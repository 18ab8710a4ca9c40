#pragma once
// The paged form of one segment list: an ordered table of parts, each stored
// as one object of a data file, with the totals the list needs without
// loading a part (segment count, length, envelope). Child managers hold the
// further segment lists of the same geometry. What is persisted is the part
// table, not the parts. This class keeps its parts in the geometry
// environment's swap file.

#include "GMP_PersistStream.h"
#include "GMP_RefCount.h"
#include "GMP_RefCountPtr.h"

#include <cstdint>

namespace GMP {

class DataFileC;
class EnvelopeC;
class SegmentsPartC;
class SegmentsPartManagerDataC;
class SpatialReferenceC;

class SegmentsPartManagerC : public RefCountC, public PersistStreamC {
public:
    struct _PARTINFO {
        uint32_t index = 0;
        int32_t id = 0;
        uint32_t size = 0;
        uint32_t reserved = 0;
        uint32_t count = 0;
        double length = 0.0;
    };

    SegmentsPartManagerC();
    // Copies the table and totals, not the children nor the stored parts.
    SegmentsPartManagerC(const SegmentsPartManagerC& other);
    SegmentsPartManagerC& operator=(const SegmentsPartManagerC& other);
    ~SegmentsPartManagerC() override;

    // Same length, table capacity, segment total and table bytes.
    virtual bool IsEqualObject(const SegmentsPartManagerC* other) const;
    virtual double GetLength() const;
    // The file the parts are stored in; null when there is none.
    virtual DataFileC* GetDataFile() const;
    virtual uint32_t GetSegmentCount() const;
    virtual uint32_t GetPartCount() const;
    virtual uint32_t GetMaxPartSize() const;
    virtual uint32_t GetLastSegmentIndex() const;
    [[nodiscard]] virtual int32_t GetEnvelope(EnvelopeC& envelope) const;
    virtual RefCountPtrC<SpatialReferenceC> GetSpatialReference() const;
    [[nodiscard]] virtual int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference);
    [[nodiscard]] virtual int32_t GetPartInfo(uint32_t index, _PARTINFO& info) const;
    [[nodiscard]] virtual int32_t GetPartInfoByPartID(int32_t id, _PARTINFO& info) const;
    // Loads a stored part and gives it its identifier and first segment index.
    [[nodiscard]] virtual int32_t GetPart(uint32_t index, SegmentsPartC& part) const;
    [[nodiscard]] virtual int32_t GetPartBySegmentIndex(uint32_t segmentIndex, SegmentsPartC& part) const;
    // Store the part as a new object; it comes back with its identifier and first index.
    [[nodiscard]] virtual int32_t AddPart(SegmentsPartC& part);
    [[nodiscard]] virtual int32_t InsertPart(SegmentsPartC& part, uint32_t index);
    // Stores a changed part over its object.
    [[nodiscard]] virtual int32_t UpdatePart(SegmentsPartC& part);
    [[nodiscard]] virtual int32_t RemovePartByID(int32_t id);
    [[nodiscard]] virtual int32_t RemoveParts(uint32_t first, uint32_t count);
    [[nodiscard]] virtual int32_t RemoveAllParts();
    virtual uint32_t GetPartManagerCount() const;
    [[nodiscard]] virtual int32_t GetPartManager(uint32_t index, RefCountPtrC<SegmentsPartManagerC>& manager) const;
    // A new child of this class with this manager's reference.
    [[nodiscard]] virtual int32_t CreatePartManager(RefCountPtrC<SegmentsPartManagerC>& manager);
    [[nodiscard]] virtual int32_t RemovePartManager(uint32_t index);
    [[nodiscard]] virtual int32_t RemoveAllPartManagers();

    void GetVersion(unsigned char& major, unsigned char& minor) const override;
    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;
    // Also true, and then marked, when a child is dirty.
    bool IsDirty() const override;
    void SetDirty(bool dirty) override;

protected:
    [[nodiscard]] int32_t AddPartManager(const RefCountPtrC<SegmentsPartManagerC>& manager);

private:
    // The envelope as it is persisted, with the list's reference.
    void EnvelopeToSave(EnvelopeC& envelope) const;
    uint32_t TableByteSize() const;
    [[nodiscard]] int32_t MakeRoom(uint32_t count);
    // Stores the part as a new object with its entry at index.
    [[nodiscard]] int32_t StorePart(SegmentsPartC& part, uint32_t index);
    // Loads the part's object and deletes it from the file.
    [[nodiscard]] int32_t DeleteStoredPart(DataFileC& file, int32_t id) const;
    void UniteEnvelope(const SegmentsPartC& part);

    SegmentsPartManagerDataC* m_data;
};

} // namespace GMP
