#pragma once
// The record-layer storage's cache of record images by object id. An
// iterator that has read a whole record puts its image here, so that the
// class mapper asked for the object next finds it without a second read.
//
// At most 8 entries, newest first; the ninth put evicts the oldest (age of
// insertion: a get does not refresh an entry). Each entry holds a private
// copy of the image: a feature record as a copy of its own (geometry and
// blob copied with it), every other record byte by byte. A byte copy shares
// the blob buffers the record layer allocated for the read: the cache takes
// them over and frees them once, through the record layer, when the entry
// goes (unless it was put with project handle -1). The reader must then
// not free them itself, and a mapper that copies an image out must not
// keep its blob pointers beyond the entry. A feature's copy, blob
// included, is the cache's own and goes with its entry whatever the handle.
//
// No lock of its own: its users hold the storage mutex.
#include "ODB/Odb_Ool/ODM_ObjectId.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

class ST4_FEATURE;

namespace ODM {

class ST4StorageCacheC {
public:
    class EntryC {
    public:
        // Throws std::bad_alloc when the image cannot be copied; the blobs
        // are then not taken over.
        EntryC(const ObjectIdC& id, const void* image, std::uint16_t size, short projectHandle);
        ~EntryC();
        EntryC(const EntryC&) = delete;
        EntryC& operator=(const EntryC&) = delete;

        const ObjectIdC& getId() const { return m_id; }
        const void* getImage() const;
        // The image read in place as the record it was copied from, or null
        // when the entry holds an image of another size: a byte image sits
        // in a buffer of its own from operator new[], aligned for any record,
        // so a mapper builds its object from it without a copy of its own.
        template <class RecordT>
        const RecordT* imageAs() const
        {
            static_assert(std::is_trivially_copyable_v<RecordT> && std::is_trivially_destructible_v<RecordT>,
                          "a byte image holds a plain record");
            static_assert(alignof(RecordT) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
            if (m_bytes == nullptr || m_size != sizeof(RecordT)) {
                return nullptr;
            }
            return std::launder(reinterpret_cast<const RecordT*>(m_bytes.get()));
        }

        // Holds the image of another record instead, in the same buffer,
        // once its own blobs are freed as the entry's going would; false
        // (nothing changed) for a feature's entry or another size.
        bool reuseFor(const ObjectIdC& id, const void* image, std::uint16_t size, short projectHandle);

    private:
        friend class ST4StorageCacheC;  // getEntrySize

        void freeBlobs();

        ObjectIdC m_id;
        std::unique_ptr<ST4_FEATURE> m_feature;      // class Feature
        std::unique_ptr<std::uint8_t[]> m_bytes;     // every other class
        std::uint16_t m_size = 0;
        short m_projectHandle = -1;
    };

    static constexpr std::size_t c_maxEntries = 8;

    ST4StorageCacheC() = default;
    ~ST4StorageCacheC();
    ST4StorageCacheC(const ST4StorageCacheC&) = delete;
    ST4StorageCacheC& operator=(const ST4StorageCacheC&) = delete;

    // Stores a copy of the image as the newest entry, evicting the oldest
    // of 8 (whose buffer the new entry takes over where it fits). Throws
    // 20014 for an id without class or unique id, 20003 for a null image,
    // 20029 for size 0, 10001 when the entry cannot be allocated; the cache
    // is then unchanged and the image's blobs stay the caller's.
    void put(const ObjectIdC& id, const void* image, std::uint16_t size, short projectHandle);
    // The newest entry of the id, or null; it stays in the cache.
    const EntryC* get(const ObjectIdC& id) const;
    // The size of the entry's image.
    static std::uint16_t getEntrySize(const EntryC* entry) { return entry->m_size; }
    void clear();
    std::size_t size() const { return m_count; }

private:
    // A ring: the newest entry at m_front, older ones after it; the slot
    // before m_front is the next put's, which holds the oldest when full.
    std::array<std::unique_ptr<EntryC>, c_maxEntries> m_entries;
    std::size_t m_front = 0;
    std::size_t m_count = 0;
};

}  // namespace ODM
