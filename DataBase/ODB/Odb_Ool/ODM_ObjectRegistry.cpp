/*
 * Maps object ids to entries in a hash table chained through the entries themselves. An erased
 * entry's place goes on a spare list, which the next insertion uses before asking for new memory.
 * Growing relinks entries without moving them, so a pointer to one holds until erase or clear.
 */
#include "ODB/Odb_Ool/ODM_ObjectRegistry.h"

#include <new>

namespace ODM {

static_assert(sizeof(ObjectRegistryC::EntryT) >= sizeof(void*), "an erased entry's place holds the next one's");

[[gnu::hot]] std::pair<ObjectRegistryC::EntryT*, bool> ObjectRegistryC::try_emplace(const ObjectIdC& id, d_ObjectC* object)
{
    if (EntryT* found = find(id); found != nullptr) {
        return {found, false};
    }
    // Also true for 0 entries in 0 buckets, so the first insertion makes the table before bucketOf
    // needs it.
    if (m_size >= m_bucketCount) {
        grow();
    }
    void* place = m_spare;
    if (place != nullptr) {
        m_spare = m_spare->next;
    } else {
        place = m_memory.allocate(sizeof(EntryT));
    }
    auto* entry = ::new (place) EntryT(id, object);
    EntryT** bucket = bucketOf(id);
    entry->next = *bucket;
    *bucket = entry;
    ++m_size;
    return {entry, true};
}

ObjectRegistryC::EntryT* ObjectRegistryC::find(const ObjectIdC& id) const
{
    if (m_bucketCount == 0) {
        return nullptr;
    }
    for (EntryT* entry = *bucketOf(id); entry != nullptr; entry = entry->next) {
        if (entry->id == id) {
            return entry;
        }
    }
    return nullptr;
}

void ObjectRegistryC::erase(EntryT* entry)
{
    // Walks links, not entries, so the bucket's head needs no special case; the entry must be in
    // the table.
    EntryT** link = bucketOf(entry->id);
    while (*link != entry) {
        link = &(*link)->next;
    }
    *link = entry->next;
    --m_size;
    entry->~EntryT();
    m_spare = ::new (static_cast<void*>(entry)) SpareT{m_spare};
}

void ObjectRegistryC::clear()
{
    for (std::size_t bucket = 0; bucket < m_bucketCount; ++bucket) {
        for (EntryT* entry = m_buckets[bucket]; entry != nullptr;) {
            EntryT* next = entry->next;
            // Destroyed one by one, as giving the memory back runs no destructors and the id holds
            // its database's entry.
            entry->~EntryT();
            entry = next;
        }
    }
    m_buckets.reset();
    m_bucketCount = 0;
    m_size = 0;
    m_spare = nullptr;
    m_memory.release();
}

void ObjectRegistryC::grow()
{
    const std::size_t count = m_bucketCount == 0 ? c_firstBucketCount : 2 * m_bucketCount;
    std::unique_ptr<EntryT*[]> buckets(new EntryT*[count]());
    std::swap(m_buckets, buckets);
    // Set before the relinking, since bucketOf must choose among the new buckets.
    const std::size_t previousCount = std::exchange(m_bucketCount, count);
    for (std::size_t bucket = 0; bucket < previousCount; ++bucket) {
        for (EntryT* entry = buckets[bucket]; entry != nullptr;) {
            EntryT* next = entry->next;
            EntryT** into = bucketOf(entry->id);
            entry->next = *into;
            *into = entry;
            entry = next;
        }
    }
}

}  // namespace ODM
