#pragma once
// Object data file: byte objects of up to 30000 bytes under 32-bit
// identifiers, with parent-child links between them, kept in one keyed
// record file. Data objects are memory streams stored as one record each;
// iterators walk unlinked objects, the parents or the children of an object.

#include "GMP_RefCount.h"
#include "GMP_Stream.h"

#include <cstdint>

struct KRF_Group;

namespace GMP {

class DataFileDataC;
class DataObjectC;
class DataObjectIteratorC;

class DataFileC : public RefCountC {
public:
    // Level of write-through: 0, 1 or 2 (engine levels 0, 1 and 3).
    enum SecurityLevel : int32_t { eSecurityNone = 0, eSecurityNormal = 1, eSecurityHigh = 2 };

    // A null or unusable name leaves the name empty.
    explicit DataFileC(const char* fileName);
    ~DataFileC() override;
    DataFileC(const DataFileC&) = delete;
    DataFileC& operator=(const DataFileC&) = delete;

    // Null when no name is set.
    const char* GetFilename() const;
    // E_POINTER for null, E_FAIL while open, E_INVALIDARG for an empty name
    // or one of 260 characters or more.
    [[nodiscard]] int32_t SetFilename(const char* name);
    SecurityLevel GetSecurityLevel() const;
    // E_FAIL when the open file cannot take the level; it keeps its own then.
    [[nodiscard]] int32_t SetSecurityLevel(SecurityLevel level);
    bool IsFileOpen() const;
    // Open, but only for reading: the file could not be written to.
    bool IsReadOnly() const;

    // A null name keeps the stored one.
    [[nodiscard]] int32_t Create(const char* name);
    [[nodiscard]] int32_t Open(const char* name);
    [[nodiscard]] int32_t Close();
    // Writes every change of the open file back and flushes it to the disk;
    // S_OK at once when the file is not open.
    [[nodiscard]] int32_t Flush();
    // The open file takes part in the transaction of a group of record files
    // (KRF_JoinGroup): its changes commit with theirs, all or none. E_FAIL
    // when it is not open for writing or the group refuses it.
    [[nodiscard]] int32_t JoinGroup(KRF_Group* group);
    // Closes and removes the file from the disk; E_FAIL when it stays there
    // (a file that is not there is gone already).
    [[nodiscard]] int32_t Delete();

    static uint32_t GetMaxObjectSize() { return 30000; }

    [[nodiscard]] int32_t CreateObject(DataObjectC& object);
    [[nodiscard]] int32_t GetObjectByID(int32_t id, DataObjectC& object);
    // Walks the objects that appear in no link, starting at identifier 1.
    [[nodiscard]] int32_t GetNodeObjects(DataObjectIteratorC& iterator);

    // Both names empty, or both set and equal.
    bool operator==(const DataFileC& other) const;
    bool operator!=(const DataFileC& other) const { return !(*this == other); }

private:
    friend class DataObjectC;
    friend class DataObjectIteratorC;
    DataFileDataC* m_data;
};

class DataObjectC : public StreamC {
public:
    using DATAOBJECTTYPE = int32_t;

    explicit DataObjectC(DataFileC* file = nullptr, int32_t id = 0);
    DataObjectC(const DataObjectC& other);
    DataObjectC& operator=(const DataObjectC& other);
    ~DataObjectC() override;

    // The maximum is fixed at the data file's object size.
    [[nodiscard]] int32_t SetMaxSize(uint32_t size) override;
    uint32_t GetMaxSize() const override;
    uint32_t GetSize() const override;
    uint32_t GetUnusedSize() const override;
    [[nodiscard]] int32_t Read(void* destination, uint32_t length) override;
    [[nodiscard]] int32_t Write(const void* source, uint32_t length) override;
    using StreamC::Insert;
    [[nodiscard]] int32_t Insert(const void* source, uint32_t length, StreamC& overflow) override;
    [[nodiscard]] int32_t Cut(uint32_t count) override;
    void* Seek(int32_t offset, StreamSeek origin) override;
    int32_t Clear() override;

    // Copies this object's whole content to the start of `target`.
    [[nodiscard]] virtual int32_t Read(StreamC& target) const;
    // Replaces the content by the whole content of `source`.
    [[nodiscard]] virtual int32_t Write(StreamC& source);
    // Attached to an open file and stored (identifier above 0).
    virtual bool IsValid() const;
    virtual void SetID(int32_t id);
    virtual int32_t GetID() const;
    virtual void SetType(DATAOBJECTTYPE type);
    virtual DATAOBJECTTYPE GetType() const;
    // E_FAIL for a stored object: it stays in its file.
    [[nodiscard]] virtual int32_t SetDataFile(DataFileC* file);
    virtual DataFileC* GetDataFile() const;
    [[nodiscard]] virtual int32_t Load(int32_t id, DataFileC* file);
    [[nodiscard]] virtual int32_t Store(DataFileC* file, int32_t* id);
    [[nodiscard]] virtual int32_t Delete(bool withChildren);
    [[nodiscard]] virtual int32_t Connect(uint32_t child);
    [[nodiscard]] virtual int32_t Disconnect(uint32_t child);
    [[nodiscard]] virtual int32_t GetParentObjects(DataObjectIteratorC& iterator);
    [[nodiscard]] virtual int32_t GetChildObjects(DataObjectIteratorC& iterator);

protected:
    void* SetNewSize(int32_t value, StreamSeek origin) override;

private:
    friend class DataFileC;
    friend class DataObjectIteratorC;
    [[nodiscard]] int32_t Grow(uint32_t needed);
    // Zeroes the buffer from `from` on when a clear is still to be written.
    void WritePendingZeros(uint32_t from);
    void Attach(DataFileDataC* file);
    // Reads the current record of the file into this object.
    [[nodiscard]] int32_t ReadCurrentRecord(DataFileDataC& file);
    // 0 when the link is there (and the current record); KRF_FAILED when it
    // is not; any other engine failure when a refused read kept the test
    // from seeing.
    [[nodiscard]] int LinkExists(int32_t parent, int32_t child) const;

    int32_t m_id = 0;
    DATAOBJECTTYPE m_type = 0;
    uint32_t m_size = 0;
    uint8_t* m_buffer = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_position = 0;
    // Cleared, but the buffer's bytes not yet zeroed (m_size is 0 meanwhile).
    bool m_zerosPending = false;
    DataFileDataC* m_file = nullptr;
};

class DataObjectIteratorC {
public:
    DataObjectIteratorC();
    DataObjectIteratorC(const DataObjectIteratorC& other);
    DataObjectIteratorC& operator=(const DataObjectIteratorC& other);
    ~DataObjectIteratorC();

    [[nodiscard]] int32_t Reset();
    [[nodiscard]] int32_t Next(DataObjectC& object);

private:
    friend class DataFileC;
    friend class DataObjectC;
    enum KindT : int32_t { eNotStarted = 0, eUnlinked = 1, eParents = 2, eChildren = 3 };
    [[nodiscard]] int32_t Start(KindT kind, int32_t key, DataFileDataC* file);
    [[nodiscard]] int32_t NextUnlinked(DataObjectC& object);
    [[nodiscard]] int32_t NextLinked(DataObjectC& object);

    KindT m_kind = eNotStarted;
    int32_t m_key = 0;
    int32_t m_savedRecord = 0;
    bool m_exhausted = true;
    bool m_beforeFirst = true;
    DataFileDataC* m_file = nullptr;
};

} // namespace GMP
