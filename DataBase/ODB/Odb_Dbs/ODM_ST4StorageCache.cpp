#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

namespace ODM {

namespace {

// What the record layer answers when it frees a cached record's blobs. The
// entry goes in a destructor, with no caller to be told: blobs left
// allocated (the record's project closed, say) are said, with the answer. A
// part without a buffer answers 3334 and is no failure.
void noteFreed(short rc)
{
    if (rc != ST4_OK && rc != ST4_ERR_INVALID_DATA) {
        std::fprintf(stderr, "jobstore: the blobs of a cached record stay allocated (%d)\n", int(rc));
    }
}

// Frees the blobs of an image of RecordT. An image of another size is not
// that record: its bytes are left alone rather than read as pointers.
template <typename RecordT>
void freeRecordBlobs(short projectHandle, const std::uint8_t* image, std::uint16_t size)
{
    if (size != sizeof(RecordT)) {
        return;
    }
    // Every record's blob is `pBlob`, an application's second `pBlob2`: a
    // record without them has nothing to free, and the record layer is not
    // asked (their pointers are read where the image holds them, the image
    // copied only for a record that has some).
    const auto holds = [image](std::size_t offset) {
        void* blob = nullptr;
        std::memcpy(&blob, image + offset, sizeof blob);
        return blob != nullptr;
    };
    bool holdsBlobs = holds(offsetof(RecordT, pBlob));
    if constexpr (requires(RecordT r) { r.pBlob2; }) {
        holdsBlobs = holdsBlobs || holds(offsetof(RecordT, pBlob2));
    }
    if (holdsBlobs) {
        RecordT record;
        std::memcpy(&record, image, sizeof record);
        noteFreed(ST4_FreeBlobMemory(projectHandle, record));
    }
}

void freeCoordinateBlobs(short projectHandle, const std::uint8_t* image, std::uint16_t size)
{
    if (size == sizeof(ST4_PNTCOORD)) {
        ST4_PNTCOORD record;
        std::memcpy(&record, image, sizeof record);
        noteFreed(ST4_FreeBlobMemory(projectHandle, record.stCoord));
        return;
    }
    freeRecordBlobs<ST4_COORD>(projectHandle, image, size);
}

}  // namespace

ST4StorageCacheC::EntryC::EntryC(const ObjectIdC& id, const void* image, std::uint16_t size, short projectHandle)
    : m_id(id), m_projectHandle(projectHandle)
{
    if (image == nullptr || size == 0) {
        return;
    }
    if (id.has_class_id(DCI_Feature)) {
        m_feature = std::make_unique<ST4_FEATURE>(*static_cast<const ST4_FEATURE*>(image));
        if (m_feature->pData == nullptr) {  // the copy could not allocate its payload
            throw std::bad_alloc();
        }
    } else {
        m_bytes = std::make_unique<std::uint8_t[]>(size);
        std::memcpy(m_bytes.get(), image, size);
    }
    m_size = size;
}

ST4StorageCacheC::EntryC::~EntryC()
{
    if (m_feature != nullptr) {
        // The feature's blob is the cache's own copy, whatever the handle.
        *m_feature = ST4_FEATUREDATA();
    } else if (m_bytes != nullptr && m_projectHandle != -1) {
        freeBlobs();
    }
}

bool ST4StorageCacheC::EntryC::reuseFor(const ObjectIdC& id, const void* image, std::uint16_t size,
                                        short projectHandle)
{
    if (m_feature != nullptr || m_bytes == nullptr || m_size != size || id.has_class_id(DCI_Feature)) {
        return false;
    }
    if (m_projectHandle != -1) {
        freeBlobs();
    }
    m_id = id;
    m_projectHandle = projectHandle;
    std::memcpy(m_bytes.get(), image, size);
    return true;
}

const void* ST4StorageCacheC::EntryC::getImage() const
{
    if (m_feature != nullptr) {
        return m_feature.get();
    }
    return m_bytes.get();
}

[[gnu::hot]] void ST4StorageCacheC::EntryC::freeBlobs()
{
    const std::uint8_t* image = m_bytes.get();
    switch (m_id.get_class_id()) {
    case DCI_TechnicalPoint:
        freeCoordinateBlobs(m_projectHandle, image, m_size);
        break;
    case DCI_Application:
        freeRecordBlobs<ST4_APPLICATION>(m_projectHandle, image, m_size);
        break;
    case DCI_PointResult:
        freeRecordBlobs<ST4_PNT_RESULTS>(m_projectHandle, image, m_size);
        break;
    case DCI_RexaMeasurement:
        freeRecordBlobs<ST4_REXA_MEASUREMENT>(m_projectHandle, image, m_size);
        break;
    case DCI_FeatureRelation:
        freeRecordBlobs<ST4_FEATURERELATION>(m_projectHandle, image, m_size);
        break;
    case DCI_FeatureResult:
        freeRecordBlobs<ST4_FEATURE_RESULTS>(m_projectHandle, image, m_size);
        break;
    case DCI_CodeAttributeDescriptor:
        freeRecordBlobs<ST4_ATTRIB_DESCRIPTOR>(m_projectHandle, image, m_size);
        break;
    case DCI_CodeAttributeInstance:
        freeRecordBlobs<ST4_ATTRIB_INSTANCE>(m_projectHandle, image, m_size);
        break;
    case DCI_JobAttachment:
        freeRecordBlobs<ST4_ATTACHMENT>(m_projectHandle, image, m_size);
        break;
    default:
        break;  // the other records hold no blobs
    }
}

ST4StorageCacheC::~ST4StorageCacheC()
{
    clear();
}

[[gnu::hot]] void ST4StorageCacheC::put(const ObjectIdC& id, const void* image, std::uint16_t size, short projectHandle)
{
    if (id.get_class_id() == DCI_None || id.get_unique_id() == 0) {
        DbErrorC::throwSpecializedError(20014, "parameter:\nObjId   is not a fully defined ObjectIdC.\n", __func__,
                                        __FILE__, __LINE__);
    }
    if (image == nullptr) {
        DbErrorC::throwSpecializedError(20003, "parameter:\nvoid*        = NULL\n", __func__, __FILE__, __LINE__);
    }
    if (size == 0) {
        DbErrorC::throwSpecializedError(20029, "parameter:\nunSize        = 0\n", __func__, __FILE__, __LINE__);
    }
    const std::size_t slot = (m_front + c_maxEntries - 1) % c_maxEntries;
    // A full cache's oldest entry becomes the newest where the image fits
    // its buffer: nothing is allocated.
    if (m_count == c_maxEntries && m_entries[slot]->reuseFor(id, image, size, projectHandle)) {
        m_front = slot;
        return;
    }
    // An entry that cannot be allocated leaves the cache as it was, and the
    // blobs with the caller.
    std::unique_ptr<EntryC> entry;
    try {
        entry = std::make_unique<EntryC>(id, image, size, projectHandle);
    } catch (const std::bad_alloc&) {
        DbErrorC::throwSpecializedError(10001, "", __func__, __FILE__, __LINE__);
    }
    m_entries[slot] = std::move(entry);  // the oldest goes when the cache is full
    m_front = slot;
    if (m_count < c_maxEntries) {
        ++m_count;
    }
}

const ST4StorageCacheC::EntryC* ST4StorageCacheC::get(const ObjectIdC& id) const
{
    for (std::size_t i = 0; i < m_count; ++i) {
        const EntryC* entry = m_entries[(m_front + i) % c_maxEntries].get();
        if (entry->getId() == id) {
            return entry;
        }
    }
    return nullptr;
}

void ST4StorageCacheC::clear()
{
    for (std::unique_ptr<EntryC>& entry : m_entries) {
        entry.reset();
    }
    m_count = 0;
}

}  // namespace ODM
