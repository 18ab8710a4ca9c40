#pragma once
// The objects a transaction holds, by object id: a chained hash table with a
// power-of-two number of buckets (an index is the hash's low bits, no
// division). An entry stays where it was made until it is erased or the
// registry is emptied, whatever is entered meanwhile: the transaction's
// find_or_load keeps its entry across a load, which may enter others.
//
// Entries are taken in turn from blocks of the registry's own, apart from
// the objects (a growth relinks every entry: lying together, they are read
// as one run), and given back all at once when it is emptied; an entry
// erased is taken again by the next one entered. The bucket array comes
// from the heap and is replaced when the entries outnumber the buckets. It
// holds what it is given: freeing the objects is the transaction's.
#include "ODB/Odb_Ool/ODM_ObjectId.h"
#include "ODB/Odb_Ool/ODM_ObjectMemory.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace ODM {

class d_ObjectC;

class ObjectRegistryC {
public:
    struct EntryT {
        EntryT(const ObjectIdC& entryId, d_ObjectC* entryObject) : id(entryId), object(entryObject) {}

        const ObjectIdC id;
        d_ObjectC* object;

    private:
        friend class ObjectRegistryC;
        EntryT* next = nullptr;
    };

    // Every entry once, in no order. Entering or erasing while iterating is
    // not allowed; changing an entry's object is.
    class IteratorC {
    public:
        EntryT& operator*() const { return *m_entry; }
        IteratorC& operator++()
        {
            m_entry = m_entry->next;
            settle();
            return *this;
        }
        bool operator==(const IteratorC& other) const { return m_entry == other.m_entry; }

    private:
        friend class ObjectRegistryC;
        IteratorC(EntryT* const* bucket, EntryT* const* end) : m_bucket(bucket), m_end(end) { settle(); }
        // On the next entry from the current bucket on, or at the end.
        void settle()
        {
            while (m_entry == nullptr && m_bucket != m_end) {
                m_entry = *m_bucket++;
            }
        }

        EntryT* const* m_bucket;
        EntryT* const* m_end;
        EntryT* m_entry = nullptr;
    };

    ObjectRegistryC() = default;
    ~ObjectRegistryC() { clear(); }
    ObjectRegistryC(const ObjectRegistryC&) = delete;
    ObjectRegistryC& operator=(const ObjectRegistryC&) = delete;

    // The entry of `id`, and true when it was made here, holding `object`;
    // an entry found keeps what it holds.
    [[nodiscard]] std::pair<EntryT*, bool> try_emplace(const ObjectIdC& id, d_ObjectC* object);
    // The entry of `id`, or null.
    [[nodiscard]] EntryT* find(const ObjectIdC& id) const;
    // `entry` (one of this registry's) goes; its place is the next entry's.
    void erase(EntryT* entry);
    // Every entry goes, and the memory they were in.
    void clear();

    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] IteratorC begin() const { return {m_buckets.get(), m_buckets.get() + m_bucketCount}; }
    [[nodiscard]] IteratorC end() const { return {m_buckets.get() + m_bucketCount, m_buckets.get() + m_bucketCount}; }

private:
    static constexpr std::size_t c_firstBucketCount = 64;

    [[nodiscard]] EntryT** bucketOf(const ObjectIdC& id) const
    {
        return &m_buckets[ObjectIdC::HashT{}(id) & (m_bucketCount - 1)];
    }
    // Twice the buckets (c_firstBucketCount at first), each entry relinked
    // into its new bucket where it is.
    void grow();

    std::unique_ptr<EntryT*[]> m_buckets;
    std::size_t m_bucketCount = 0;
    std::size_t m_size = 0;
    // The places of erased entries, each holding the next.
    struct SpareT {
        SpareT* next;
    };
    SpareT* m_spare = nullptr;
    ObjectMemoryC m_memory;
};

}  // namespace ODM
