#pragma once
// A family of data objects of one type kept in an object data file: a
// manager record that counts the objects and links them to itself, and a
// small cache of recently used objects held by value.
//
// Pointers handed out by GetObject point into cache entries. Appending
// within the capacity moves no entry, and a load into a full cache recycles
// the least recently used entry in place, never the one fetched last; so a
// caller may hold pointers to up to capacity - 1 objects it fetched one after
// the other. Erasing an entry (Add into a full cache, Update, Remove),
// emptying the cache (Clear, Load, RemoveAllObjects) and growing past the
// reserved room invalidate them.
//
// T offers what every data object offers: copy assignment, IsDirty,
// SetDirty, Clear, SetID, GetID, SetDataFile, Load(id, file), Store(file, id),
// Delete(bool), and a constructor from (data file, 0).

#include "GMP_DataFile.h"
#include "GMP_Result.h"
#include "GMP_StreamIO.h"

#include <cstdint>
#include <vector>

namespace GMP {

template <class T>
class ObjectCacheC {
public:
    static constexpr uint32_t kCapacity = 7;

    explicit ObjectCacheC(DataFileC* file = nullptr) : m_file(file) { m_entries.reserve(kCapacity); }

    void SetDataFile(DataFileC* file) { m_file = file; }
    DataFileC* GetDataFile() const { return m_file; }
    bool IsFull() const { return m_entries.size() >= kCapacity; }
    uint32_t GetCount() const { return static_cast<uint32_t>(m_entries.size()); }
    T* EntryAt(uint32_t index) { return index < m_entries.size() ? &m_entries[index].object : nullptr; }
    const T* EntryAt(uint32_t index) const { return index < m_entries.size() ? &m_entries[index].object : nullptr; }
    // Index of the first entry holding that identifier, or -1.
    int32_t FindEntry(int32_t id) const
    {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].object.GetID() == id) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }

    // Caches a copy of the object (stored first when changed). No check is
    // made whether its identifier is cached already.
    [[nodiscard]] int32_t Add(T& object)
    {
        int32_t rc = StoreChanged(object);
        if (Failed(rc)) {
            return rc;
        }
        if (IsFull()) {
            const std::size_t victim = Victim();
            rc = StoreChanged(m_entries[victim].object);
            if (Failed(rc)) {
                return rc;
            }
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(victim));
        }
        Append(object);
        return S_OK;
    }

    // The cached object, loaded on a miss; null when it cannot be loaded.
    T* Get(int32_t id)
    {
        const int32_t found = FindEntry(id);
        if (found >= 0) {
            m_entries[static_cast<std::size_t>(found)].stamp = ++m_useCounter;
            return &m_entries[static_cast<std::size_t>(found)].object;
        }
        if (m_file == nullptr) {
            return nullptr;
        }
        T* object = nullptr;
        if (!IsFull()) {
            m_entries.emplace_back(m_file);
            m_entries.back().stamp = ++m_useCounter;
            object = &m_entries.back().object;
        } else {
            EntryT& victim = m_entries[Victim()];
            if (Failed(StoreChanged(victim.object))) {
                return nullptr;
            }
            victim.stamp = ++m_useCounter;
            object = &victim.object;
            object->SetID(0);
            // Without an identifier it takes any file, and a clear cannot fail.
            (void)object->SetDataFile(m_file);
            (void)object->Clear();
            object->SetDirty(false);
        }
        return Failed(object->Load(id, nullptr)) ? nullptr : object;
    }

    // Replaces the cached copy (stored first when changed); no eviction.
    [[nodiscard]] int32_t Update(T& object)
    {
        const int32_t rc = StoreChanged(object);
        if (Failed(rc)) {
            return rc;
        }
        Erase(object.GetID());
        Append(object);
        return S_OK;
    }

    // Deletes the object's record and forgets its cached copy.
    [[nodiscard]] int32_t Remove(T& object)
    {
        const int32_t id = object.GetID();
        if (Failed(object.Delete(false))) {
            return E_FAIL;
        }
        Erase(id);
        return S_OK;
    }

    // Drops every entry without storing anything.
    void Clear()
    {
        m_useCounter = 0;
        m_entries.clear();
        m_entries.shrink_to_fit();
        m_entries.reserve(kCapacity);
    }

    // Stores every changed object in entry order; the first failure stops.
    [[nodiscard]] int32_t Flush(DataFileC* file)
    {
        for (EntryT& entry : m_entries) {
            if (entry.object.IsDirty()) {
                if (Failed(entry.object.Store(file, nullptr))) {
                    return E_FAIL;
                }
                entry.object.SetDirty(false);
            }
        }
        return S_OK;
    }

private:
    struct EntryT {
        explicit EntryT(DataFileC* file) : object(file, 0) {}
        uint32_t stamp = 0;
        T object;
    };

    // First entry with the smallest use stamp.
    std::size_t Victim() const
    {
        std::size_t victim = 0;
        for (std::size_t i = 1; i < m_entries.size(); ++i) {
            if (m_entries[i].stamp < m_entries[victim].stamp) {
                victim = i;
            }
        }
        return victim;
    }

    // A stored object is no longer changed.
    [[nodiscard]] static int32_t StoreChanged(T& object)
    {
        if (!object.IsDirty()) {
            return S_OK;
        }
        const int32_t rc = object.Store(nullptr, nullptr);
        if (Succeeded(rc)) {
            object.SetDirty(false);
        }
        return rc;
    }

    void Append(const T& object)
    {
        m_entries.emplace_back(nullptr);
        m_entries.back().object = object;
        m_entries.back().stamp = ++m_useCounter;
    }

    void Erase(int32_t id)
    {
        const int32_t found = FindEntry(id);
        if (found >= 0) {
            m_entries.erase(m_entries.begin() + found);
        }
    }

    std::vector<EntryT> m_entries;
    DataFileC* m_file = nullptr;
    uint32_t m_useCounter = 0;
};

template <class T>
class DataObjectMgrC {
public:
    DataObjectMgrC(DataFileC* file, int32_t id) : m_record(file, id), m_cache(file)
    {
        // Refused only without memory; Store writes the header again and answers that.
        (void)WriteHeader();
        m_changed = false;
    }
    virtual ~DataObjectMgrC() = default;
    DataObjectMgrC(const DataObjectMgrC&) = delete;
    DataObjectMgrC& operator=(const DataObjectMgrC&) = delete;

    [[nodiscard]] virtual int32_t SetDataFile(DataFileC* file)
    {
        // A stored record stays in its file; the cache follows in any case.
        (void)m_record.SetDataFile(file);
        m_cache.SetDataFile(file);
        return S_OK;
    }
    virtual bool IsDirty() const { return m_changed; }
    virtual void SetDirty(bool dirty) { m_changed = dirty; }

    [[nodiscard]] virtual int32_t Load(int32_t id, DataFileC* file)
    {
        if (Failed(m_record.Load(id, file)) || m_record.GetSize() == 0) {
            return E_FAIL;
        }
        m_cache.Clear();
        m_cache.SetDataFile(m_record.GetDataFile());
        m_record.Seek(0, StreamC::eSeekBegin);
        const int32_t rc = ReadHeader();
        if (Failed(rc)) {
            return rc;
        }
        m_changed = false;
        return S_OK;
    }

    [[nodiscard]] virtual int32_t Store(DataFileC* file, int32_t* id)
    {
        m_record.Seek(0, StreamC::eSeekBegin);
        int32_t rc = WriteHeader();
        if (Failed(rc)) {
            return rc;
        }
        rc = m_record.Store(file, id);
        if (Failed(rc)) {
            return rc;
        }
        if (Failed(m_cache.Flush(file))) {
            return E_FAIL;
        }
        m_changed = false;
        return S_OK;
    }

    // Deletes every object linked to the manager record, then the record.
    [[nodiscard]] virtual int32_t Delete()
    {
        std::vector<int32_t> ids;
        const int32_t rc = CollectRecords(ids);
        if (Failed(rc)) {
            return rc;
        }
        return DeleteRecords(ids);
    }

    virtual uint32_t GetObjectCount() const { return m_header.count; }

    [[nodiscard]] virtual int32_t AddObject(T& object)
    {
        if (m_record.GetID() == 0 && Failed(m_record.Store(nullptr, nullptr))) {
            return E_FAIL;
        }
        if (object.GetID() == 0 && Failed(object.Store(nullptr, nullptr))) {
            return E_FAIL;
        }
        // Linked also when the object stored itself before (a new list
        // collection does on its first allocation), so that every object of
        // the manager can be found from its record.
        const int32_t rc = m_record.Connect(static_cast<uint32_t>(object.GetID()));
        if (Failed(rc)) {
            return rc;
        }
        if (Failed(m_cache.Add(object))) {
            return E_FAIL;
        }
        ++m_header.count;
        m_changed = true;
        return S_OK;
    }

    virtual T* GetObject(int32_t id) { return m_cache.Get(id); }

    [[nodiscard]] int32_t UpdateObject(T& object) { return m_cache.Update(object); }

    [[nodiscard]] int32_t RemoveObject(T& object)
    {
        if (Failed(m_cache.Remove(object))) {
            return E_FAIL;
        }
        --m_header.count;
        m_changed = true;
        return S_OK;
    }

    // Deletes the records of all objects (the manager record stays, now
    // counting none) and empties the cache without storing anything.
    [[nodiscard]] int32_t RemoveAllObjects()
    {
        m_cache.Clear();
        std::vector<int32_t> ids;
        CollectChildren(ids);
        m_header.count = 0;
        m_changed = true;
        return DeleteRecords(ids);
    }

    int32_t GetID() const { return m_record.GetID(); }
    void SetID(int32_t id) { m_record.SetID(id); }
    DataFileC* GetDataFile() const { return m_record.GetDataFile(); }

    // Identifiers of every record the manager owns in its file, objects
    // first, the manager record last; nothing when it was never stored.
    [[nodiscard]] virtual int32_t CollectRecords(std::vector<int32_t>& ids)
    {
        if (m_record.GetID() == 0) {
            return S_OK;
        }
        CollectChildren(ids);
        ids.push_back(m_record.GetID());
        return S_OK;
    }

    // Deletes the records in order (children before their parents).
    [[nodiscard]] int32_t DeleteRecords(const std::vector<int32_t>& ids)
    {
        for (const int32_t id : ids) {
            DataObjectC record(m_record.GetDataFile(), id);
            const int32_t rc = record.Delete(false);
            if (Failed(rc)) {
                return rc;
            }
        }
        return S_OK;
    }

protected:
    [[nodiscard]] virtual int32_t WriteHeader()
    {
        int32_t rc = WriteI16(m_record, m_header.version);
        if (rc == S_OK) {
            rc = WriteU32(m_record, m_header.count);
        }
        if (rc != S_OK) {
            return rc;
        }
        m_changed = true;
        return S_OK;
    }

    [[nodiscard]] virtual int32_t ReadHeader()
    {
        int32_t rc = ReadI16(m_record, m_header.version);
        if (rc != S_OK) {
            return rc;
        }
        if (m_header.version != 1) {
            return E_FAIL;
        }
        return ReadU32(m_record, m_header.count);
    }

    DataObjectC& Record() { return m_record; }
    ObjectCacheC<T>& Cache() { return m_cache; }
    const ObjectCacheC<T>& Cache() const { return m_cache; }
    // True when any cached object is changed.
    bool AnyCachedDirty() const
    {
        for (uint32_t i = 0; i < m_cache.GetCount(); ++i) {
            if (m_cache.EntryAt(i)->IsDirty()) {
                return true;
            }
        }
        return false;
    }

private:
    struct HeaderT {
        int16_t version = 1;
        uint32_t count = 0;
    };

    void CollectChildren(std::vector<int32_t>& ids)
    {
        DataObjectIteratorC children;
        // A record without children has no link to start from.
        if (m_record.GetID() == 0 || Failed(m_record.GetChildObjects(children))) {
            return;
        }
        DataObjectC child;
        while (Succeeded(children.Next(child))) {
            ids.push_back(child.GetID());
        }
    }

    DataObjectC m_record;
    ObjectCacheC<T> m_cache;
    bool m_changed = false;
    HeaderT m_header;
};

} // namespace GMP
