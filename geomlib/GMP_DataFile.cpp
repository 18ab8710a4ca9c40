#include "GMP_DataFile.h"

#include "GMP_Result.h"

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unistd.h>
#include <vector>

namespace GMP {

namespace {

// Names are kept in a buffer of this size, terminator included.
constexpr std::size_t kNameBuffer = 260;
// Record buffer shared by every data file: one object record with its framing.
constexpr int kRecordBufferSize = 31124;
uint8_t g_recordBuffer[kRecordBufferSize];

constexpr uint8_t kIntegerKey = 5;
constexpr int kObjectIndex = 1;
constexpr int kParentIndex = 2;
constexpr int kChildIndex = 3;
constexpr int kSearchExact = 1;
constexpr int kStepNext = 1;
constexpr int kStepLast = 4;
// Content growth in quarter steps of the maximum object size.
constexpr uint32_t kGrowthStep = 7500;

int EngineLevel(DataFileC::SecurityLevel level)
{
    switch (level) {
    case DataFileC::eSecurityNone:
        return 0;
    case DataFileC::eSecurityNormal:
        return 1;
    case DataFileC::eSecurityHigh:
        return 3;
    }
    return -1;
}

bool NameUsable(const char* name)
{
    return name != nullptr && name[0] != '\0' && std::strlen(name) < kNameBuffer;
}

// The failure of a read of what an index entry names, the entry being there: never KRF_FAILED,
// which would say that there is no such entry.
int EntryReadFailure(int rc)
{
    return rc == KRF_FAILED ? KRF_READ_FAILED : rc;
}

} // namespace

// Shared state of one file, counted by the file object and every data
// object and iterator attached to it.
class DataFileDataC {
public:
    explicit DataFileDataC(DataFileC* owner) : m_owner(owner)
    {
        m_indexDefs[0] = {kObjectIndex, kIntegerKey, nullptr};
        m_indexDefs[1] = {kParentIndex, kIntegerKey, nullptr};
        m_indexDefs[2] = {kChildIndex, kIntegerKey, nullptr};
        m_indexDefs[3] = {0, 0, nullptr};
    }

    void AddRef() { ++m_refs; }
    void Release()
    {
        if (--m_refs == 0) {
            (void)Close();  // the last holder is gone: nobody is left to tell
            delete this;
        }
    }

    [[nodiscard]] int32_t Close()
    {
        if (!m_open) {
            return S_OK;
        }
        const int rc = KRF_Close(&m_context);
        m_open = false;
        return rc == 0 ? S_OK : E_FAIL;
    }

    [[nodiscard]] int32_t ApplySecurityLevel()
    {
        const int engineLevel = EngineLevel(m_level);
        if (engineLevel < 0) {
            return E_FAIL;
        }
        if (m_level != DataFileC::eSecurityNone && KRF_FlushFile(&m_context) != 0) {
            return E_FAIL;
        }
        return KRF_SetSecurityLevel(&m_context, engineLevel) == 0 ? S_OK : E_FAIL;
    }

    [[nodiscard]] int32_t OpenStored()
    {
        if (m_open) {
            return S_OK;
        }
        if (m_name[0] == '\0') {
            return E_FAIL;
        }
        int rc = KRF_OpenFileEx(&m_context, m_name, g_recordBuffer, kRecordBufferSize, 'E', 2, m_indexDefs);
        bool readOnly = false;
        if (rc != 0) {
            // A file that cannot be written to opens read-only.
            const int error = m_context.systemError;
            if (error == EACCES || error == EPERM || error == EROFS || error == ENOSPC) {
                rc = KRF_OpenFileEx(&m_context, m_name, g_recordBuffer, kRecordBufferSize, 'E', 1, m_indexDefs);
                readOnly = true;
            }
        }
        if (rc != 0) {
            return E_FAIL;
        }
        m_open = true;
        m_readOnly = readOnly;
        return KeepWorkingSet() == S_OK ? ApplySecurityLevel() : E_FAIL;
    }

    // An index's lists and nodes are read and changed all over the file:
    // the engine keeps up to KRF_MOST_SPARE_PAGES of its pages in memory
    // (never more than the file has), so that the working set of a large
    // index is not read from the file again at every turn.
    [[nodiscard]] int32_t KeepWorkingSet()
    {
        return KRF_SetSparePages(&m_context, KRF_MOST_SPARE_PAGES) == 0 ? S_OK : E_FAIL;
    }

    // Object record: identifier (index 1, unique), type, content. The
    // engine states a byte field's length in 16 bits: a larger room is
    // offered as the largest it can state (no object comes near it).
    KRF_FieldDesc* ObjectFields(int32_t* id, int32_t* type, void* content, uint32_t length)
    {
        constexpr uint32_t kLargestField = std::numeric_limits<int16_t>::max();
        m_objectFields[0] = {'L', kIntegerKey, 'U', 0, kObjectIndex, id};
        m_objectFields[1] = {'L', 'N', 'N', 0, 0, type};
        m_objectFields[2] = {'B', 'N', 'N', static_cast<int16_t>(std::min(length, kLargestField)), 0, content};
        m_objectFields[3] = {'E', 0, 0, 0, 0, nullptr};
        return m_objectFields;
    }

    // Link record: parent (index 2) and child (index 3), duplicates allowed.
    KRF_FieldDesc* LinkFields(int32_t* parent, int32_t* child)
    {
        m_linkFields[0] = {'L', kIntegerKey, 'D', 0, kParentIndex, parent};
        m_linkFields[1] = {'L', kIntegerKey, 'D', 0, kChildIndex, child};
        m_linkFields[2] = {'B', 'N', 'N', 0, 0, nullptr};
        m_linkFields[3] = {'E', 0, 0, 0, 0, nullptr};
        return m_linkFields;
    }

    void ClearValues()
    {
        for (KRF_FieldDesc& f : m_objectFields) {
            f.value = nullptr;
        }
        for (KRF_FieldDesc& f : m_linkFields) {
            f.value = nullptr;
        }
    }

    // Positions on the object with this identifier: 0; KRF_FAILED when
    // there is none; the engine's failure when the search or the look at
    // its key was refused. The key the search landed on tells, without
    // reading the record.
    [[nodiscard]] int FindObject(int32_t id)
    {
        if (const int rc = KRF_FindKey(&m_context, kObjectIndex, &id, kIntegerKey, kSearchExact); rc != 0) {
            return rc;
        }
        int32_t found = 0;
        if (const int rc = KRF_GetCurrentKey(&m_context, kObjectIndex, &found, sizeof found); rc != 0) {
            return EntryReadFailure(rc);
        }
        return found == id ? 0 : KRF_FAILED;
    }

    // The identifier of the current object record into `id`: 0, or the
    // engine's failure of its read.
    [[nodiscard]] int CurrentObjectId(int32_t& id)
    {
        int32_t type = 0;
        const int rc = KRF_ReadCurrent(&m_context, ObjectFields(&id, &type, nullptr, 0));
        ClearValues();
        return EntryReadFailure(rc);
    }

    // The current link record's ends: 0, or the engine's failure of its read.
    [[nodiscard]] int ReadCurrentLink(int32_t& parent, int32_t& child)
    {
        const int rc = KRF_ReadCurrent(&m_context, LinkFields(&parent, &child));
        ClearValues();
        return EntryReadFailure(rc);
    }

    // Positions on the first link whose parent (index 2) or child (index 3)
    // is `id`: 0; KRF_FAILED when there is none; any other failure when the
    // search or the link's read was refused, so that no caller takes a link
    // it could not see for one that is not there.
    [[nodiscard]] int FindLink(int index, int32_t id)
    {
        const int rc = KRF_FindKey(&m_context, index, &id, kIntegerKey, kSearchExact);
        if (rc != 0) {
            return rc;
        }
        int32_t parent = 0;
        int32_t child = 0;
        if (const int read = ReadCurrentLink(parent, child); read != 0) {
            return read;
        }
        return (index == kParentIndex ? parent : child) == id ? 0 : KRF_FAILED;
    }

    // The highest identifier that the last entry of an index names into
    // `key` (0 for an empty index): 0, or the failure of its step or read.
    [[nodiscard]] int LastKey(int index, int32_t& key)
    {
        key = 0;
        const int rc = KRF_ReadSequential(&m_context, index, kStepLast);
        if (rc != 0) {
            return rc == KRF_FAILED ? 0 : rc;
        }
        if (index == kObjectIndex) {
            return CurrentObjectId(key);
        }
        int32_t parent = 0;
        int32_t child = 0;
        if (const int read = ReadCurrentLink(parent, child); read != 0) {
            return read;
        }
        key = index == kParentIndex ? parent : child;
        return 0;
    }

    // A new identifier lies above every object and every identifier a link
    // names, so a new object never inherits links meant for another: 0, or
    // the failure of a look at the last of them (no identifier then).
    [[nodiscard]] int NewIdentifier(int32_t& identifier)
    {
        int32_t highest = 0;
        for (int index : {kObjectIndex, kParentIndex, kChildIndex}) {
            int32_t named = 0;
            if (const int rc = LastKey(index, named); rc != 0) {
                return rc;
            }
            highest = std::max(highest, named);
        }
        identifier = highest + 1;
        return 0;
    }

    int32_t m_refs = 1;
    char m_name[kNameBuffer] = {};
    KRF_Context m_context;
    bool m_open = false;
    bool m_readOnly = false;
    DataFileC* m_owner;
    DataFileC::SecurityLevel m_level = DataFileC::eSecurityHigh;
    KRF_FieldDesc m_objectFields[4] = {};
    KRF_FieldDesc m_linkFields[4] = {};
    KRF_IndexDef m_indexDefs[4] = {};
    // Content of the record being read, before it goes to its object.
    std::vector<uint8_t> m_scratch = std::vector<uint8_t>(DataFileC::GetMaxObjectSize());
};

// File --------------------------------------------------------------------

DataFileC::DataFileC(const char* fileName) : m_data(new DataFileDataC(this))
{
    (void)SetFilename(fileName);  // a null or unusable name leaves the name empty
}

DataFileC::~DataFileC()
{
    // Attached objects keep the state alive, but no longer reach this object.
    m_data->m_owner = nullptr;
    m_data->Release();
}

const char* DataFileC::GetFilename() const
{
    return m_data->m_name[0] != '\0' ? m_data->m_name : nullptr;
}

int32_t DataFileC::SetFilename(const char* name)
{
    if (name == nullptr) {
        return E_POINTER;
    }
    if (m_data->m_open) {
        return E_FAIL;
    }
    if (!NameUsable(name)) {
        return E_INVALIDARG;
    }
    std::strcpy(m_data->m_name, name);
    return S_OK;
}

DataFileC::SecurityLevel DataFileC::GetSecurityLevel() const
{
    return m_data->m_level;
}

int32_t DataFileC::SetSecurityLevel(SecurityLevel level)
{
    if (level == m_data->m_level) {
        return S_OK;
    }
    const SecurityLevel previous = m_data->m_level;
    m_data->m_level = level;
    if (!m_data->m_open) {
        return S_OK;
    }
    // A level the file could not take is not kept: a second try tries again.
    const int32_t rc = m_data->ApplySecurityLevel();
    if (Failed(rc)) {
        m_data->m_level = previous;
    }
    return rc;
}

bool DataFileC::IsFileOpen() const
{
    return m_data->m_open;
}

bool DataFileC::IsReadOnly() const
{
    return m_data->m_open && m_data->m_readOnly;
}

int32_t DataFileC::Create(const char* name)
{
    if (name != nullptr && !NameUsable(name)) {
        return E_INVALIDARG;
    }
    if (m_data->m_open) {
        return E_FAIL;
    }
    if (name != nullptr) {
        std::strcpy(m_data->m_name, name);
    }
    if (m_data->m_name[0] == '\0') {
        return E_FAIL;
    }
    if (KRF_CreateFileEx(&m_data->m_context, m_data->m_name, g_recordBuffer, kRecordBufferSize, 'E', 1,
                         m_data->m_indexDefs) != 0) {
        return E_FAIL;
    }
    m_data->m_open = true;
    m_data->m_readOnly = false;
    return m_data->KeepWorkingSet();
}

int32_t DataFileC::Open(const char* name)
{
    if (name != nullptr && !NameUsable(name)) {
        return E_INVALIDARG;
    }
    if (m_data->m_open) {
        return (name == nullptr || std::strcmp(name, m_data->m_name) == 0) ? S_OK : E_FAIL;
    }
    if (name != nullptr) {
        std::strcpy(m_data->m_name, name);
    }
    return m_data->OpenStored();
}

int32_t DataFileC::Close()
{
    return m_data->Close();
}

int32_t DataFileC::Flush()
{
    if (!m_data->m_open) {
        return S_OK;
    }
    return KRF_FlushFile(&m_data->m_context) == 0 ? S_OK : E_FAIL;
}

int32_t DataFileC::JoinGroup(KRF_Group* group)
{
    if (group == nullptr || !m_data->m_open || m_data->m_readOnly) {
        return E_FAIL;
    }
    return KRF_JoinGroup(group, &m_data->m_context) == 0 ? S_OK : E_FAIL;
}

int32_t DataFileC::Delete()
{
    (void)Close();  // the file goes whatever its close answers
    if (m_data->m_name[0] != '\0' && ::unlink(m_data->m_name) != 0 && errno != ENOENT) {
        return E_FAIL;
    }
    return S_OK;
}

int32_t DataFileC::CreateObject(DataObjectC& object)
{
    const int32_t result = m_data->OpenStored();
    if (Failed(result)) {
        return result;
    }
    return object.Store(this, nullptr);
}

int32_t DataFileC::GetObjectByID(int32_t id, DataObjectC& object)
{
    const int32_t result = m_data->OpenStored();
    if (Failed(result)) {
        return result;
    }
    return object.Load(id, this);
}

int32_t DataFileC::GetNodeObjects(DataObjectIteratorC& iterator)
{
    return iterator.Start(DataObjectIteratorC::eUnlinked, 1, m_data);
}

bool DataFileC::operator==(const DataFileC& other) const
{
    return std::strcmp(m_data->m_name, other.m_data->m_name) == 0;
}

// Data object ---------------------------------------------------------------

DataObjectC::DataObjectC(DataFileC* file, int32_t id) : StreamC(0), m_id(id)
{
    if (file != nullptr) {
        Attach(file->m_data);
    }
}

DataObjectC::DataObjectC(const DataObjectC& other) : StreamC(0)
{
    *this = other;
}

DataObjectC& DataObjectC::operator=(const DataObjectC& other)
{
    if (this == &other) {
        return *this;
    }
    StreamC::SetDirty(other.IsDirty());
    m_id = other.m_id;
    m_type = other.m_type;
    uint8_t* copy = other.m_size != 0 ? static_cast<uint8_t*>(std::malloc(other.m_size)) : nullptr;
    if (copy != nullptr) {
        std::memcpy(copy, other.m_buffer, other.m_size);
    }
    std::free(m_buffer);
    m_buffer = copy;
    m_zerosPending = false;
    m_size = copy != nullptr ? other.m_size : 0;
    m_capacity = m_size;
    m_position = other.m_position <= m_size ? other.m_position : 0;
    Attach(other.m_file);
    return *this;
}

DataObjectC::~DataObjectC()
{
    Attach(nullptr);
    std::free(m_buffer);
}

void DataObjectC::Attach(DataFileDataC* file)
{
    if (file != nullptr) {
        file->AddRef();
    }
    if (m_file != nullptr) {
        m_file->Release();
    }
    m_file = file;
}

int32_t DataObjectC::SetMaxSize(uint32_t)
{
    return E_FAIL;
}

uint32_t DataObjectC::GetMaxSize() const
{
    return DataFileC::GetMaxObjectSize();
}

uint32_t DataObjectC::GetSize() const
{
    return m_size;
}

uint32_t DataObjectC::GetUnusedSize() const
{
    return DataFileC::GetMaxObjectSize() - m_size;
}

int32_t DataObjectC::Grow(uint32_t needed)
{
    if (needed <= m_capacity) {
        return S_OK;
    }
    uint32_t capacity = kGrowthStep * (needed / kGrowthStep + 1);
    if (capacity > DataFileC::GetMaxObjectSize()) {
        capacity = DataFileC::GetMaxObjectSize();
    }
    auto* grown = static_cast<uint8_t*>(std::realloc(m_buffer, capacity));
    if (grown == nullptr) {
        std::free(m_buffer);
        m_buffer = nullptr;
        m_zerosPending = false;
        m_size = m_capacity = m_position = 0;
        return E_OUTOFMEMORY;
    }
    m_buffer = grown;
    m_capacity = capacity;
    return S_OK;
}

int32_t DataObjectC::Read(void* destination, uint32_t length)
{
    if (destination == nullptr) {
        return E_POINTER;
    }
    if (m_buffer == nullptr) {
        return E_UNEXPECTED;
    }
    if (m_size - m_position < length) {
        return E_FAIL;
    }
    std::memcpy(destination, m_buffer + m_position, length);
    m_position += length;
    return S_OK;
}

int32_t DataObjectC::Write(const void* source, uint32_t length)
{
    if (source == nullptr) {
        return E_POINTER;
    }
    if (m_position > m_size) {
        return E_UNEXPECTED;
    }
    if (length == 0) {
        return S_OK;
    }
    WritePendingZeros(0);
    const uint64_t end = static_cast<uint64_t>(m_position) + length;
    if (end > DataFileC::GetMaxObjectSize()) {
        return E_FAIL;
    }
    const int32_t result = Grow(static_cast<uint32_t>(end));
    if (Failed(result)) {
        return result;
    }
    std::memcpy(m_buffer + m_position, source, length);
    m_position = static_cast<uint32_t>(end);
    if (m_position > m_size) {
        m_size = m_position;
    }
    return S_OK;
}

int32_t DataObjectC::Insert(const void*, uint32_t, StreamC&)
{
    return E_NOTIMPL;
}

int32_t DataObjectC::Cut(uint32_t)
{
    return E_NOTIMPL;
}

void* DataObjectC::Seek(int32_t offset, StreamSeek origin)
{
    if (m_buffer == nullptr) {
        return nullptr;
    }
    WritePendingZeros(0);
    int64_t target = 0;
    switch (origin) {
    case StreamC::eSeekBegin:
        target = offset;
        break;
    case StreamC::eSeekCurrent:
        target = static_cast<int64_t>(m_position) + offset;
        break;
    case StreamC::eSeekEnd:
        if (offset > 0) {
            return nullptr;
        }
        target = static_cast<int64_t>(m_size) + offset;
        break;
    default:
        return nullptr;
    }
    if (target < 0 || target > static_cast<int64_t>(m_size)) {
        return nullptr;
    }
    m_position = static_cast<uint32_t>(target);
    return m_buffer + m_position;
}

int32_t DataObjectC::Clear()
{
    // The zeros are written when the buffer is next looked at, or by a load
    // that writes over them (a cache entry emptied for the next object).
    m_zerosPending = m_buffer != nullptr;
    m_size = 0;
    m_position = 0;
    return S_OK;
}

void DataObjectC::WritePendingZeros(uint32_t from)
{
    if (m_zerosPending) {
        std::memset(m_buffer + from, 0, m_capacity - from);
        m_zerosPending = false;
    }
}

void* DataObjectC::SetNewSize(int32_t value, StreamSeek origin)
{
    WritePendingZeros(0);
    int64_t size = 0;
    switch (origin) {
    case StreamC::eSeekBegin:
        size = value;
        break;
    case StreamC::eSeekCurrent:
        size = static_cast<int64_t>(m_position) + value;
        break;
    case StreamC::eSeekEnd:
        size = static_cast<int64_t>(m_size) + value;
        break;
    default:
        return nullptr;
    }
    if (size < 0 || size > static_cast<int64_t>(DataFileC::GetMaxObjectSize())) {
        return nullptr;
    }
    if (Failed(Grow(static_cast<uint32_t>(size)))) {
        return nullptr;
    }
    m_size = static_cast<uint32_t>(size);
    if (m_position > m_size) {
        m_position = 0;
    }
    return m_buffer;
}

int32_t DataObjectC::Read(StreamC& target) const
{
    if (m_buffer == nullptr) {
        return E_FAIL;
    }
    if (target.Seek(0, StreamC::eSeekBegin) == nullptr && target.GetSize() != 0) {
        return E_FAIL;
    }
    return Failed(target.Write(m_buffer, m_size)) ? E_FAIL : S_OK;
}

int32_t DataObjectC::Write(StreamC& source)
{
    const uint32_t size = source.GetSize();
    if (size > DataFileC::GetMaxObjectSize()) {
        return E_FAIL;
    }
    if (m_size < size || m_buffer == nullptr) {
        auto* fresh = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
        if (fresh == nullptr) {
            return E_OUTOFMEMORY;
        }
        std::free(m_buffer);
        m_buffer = fresh;
        m_capacity = size;
        m_zerosPending = false;
    }
    m_size = size;
    m_position = 0;
    source.Seek(0, StreamC::eSeekBegin);
    return size != 0 ? source.Read(m_buffer, size) : S_OK;
}

bool DataObjectC::IsValid() const
{
    return m_file != nullptr && m_file->m_open && m_id > 0;
}

void DataObjectC::SetID(int32_t id)
{
    m_id = id;
}

int32_t DataObjectC::GetID() const
{
    return m_id;
}

void DataObjectC::SetType(DATAOBJECTTYPE type)
{
    m_type = type;
}

DataObjectC::DATAOBJECTTYPE DataObjectC::GetType() const
{
    return m_type;
}

int32_t DataObjectC::SetDataFile(DataFileC* file)
{
    if (m_id > 0) {
        return E_FAIL;
    }
    Attach(file != nullptr ? file->m_data : nullptr);
    return S_OK;
}

DataFileC* DataObjectC::GetDataFile() const
{
    return m_file != nullptr ? m_file->m_owner : nullptr;
}

int32_t DataObjectC::ReadCurrentRecord(DataFileDataC& file)
{
    int32_t id = 0;
    int32_t type = 0;
    uint32_t length = 0;
    const auto read = [&](uint8_t* target, uint32_t room) {
        KRF_FieldDesc* fields = file.ObjectFields(&id, &type, target, room);
        const int rc = KRF_ReadCurrent(&file.m_context, fields);
        length = fields[2].length > 0 ? static_cast<uint32_t>(fields[2].length) : 0;
        file.ClearValues();
        return rc;
    };
    // An emptied object (a cache entry taken for the next object it holds)
    // has no content to keep should the read fail: it reads straight into
    // its buffer, grown to the stored length the engine reports when the
    // record does not fit. An object with content reads through the file's
    // scratch buffer.
    const bool direct = m_size == 0 && m_buffer != nullptr;
    int rc = direct ? read(m_buffer, m_capacity) : KRF_BUFFER_TOO_SMALL;
    if (direct && rc == KRF_BUFFER_TOO_SMALL && length <= DataFileC::GetMaxObjectSize()) {
        if (auto* grown = static_cast<uint8_t*>(std::realloc(m_buffer, length)); grown != nullptr) {
            m_buffer = grown;
            m_capacity = length;
            rc = read(m_buffer, m_capacity);
        }
    }
    const bool inBuffer = direct && rc == 0;
    if (rc == KRF_BUFFER_TOO_SMALL) {
        rc = read(file.m_scratch.data(), DataFileC::GetMaxObjectSize());
    }
    // A failed load leaves an emptied object as empty as it was (a read cut
    // short wrote into its buffer).
    const auto failed = [&]() {
        if (direct) {
            std::memset(m_buffer, 0, m_capacity);
            m_zerosPending = false;
        }
        return E_FAIL;
    };
    if (rc != 0) {
        return failed();
    }
    // The buffer is kept while it holds the record and is not more than
    // half again too large.
    if (m_buffer == nullptr || m_capacity < length || m_capacity * 2 > length * 3) {
        const size_t room = length != 0 ? length : 1;
        // The record read into the buffer shrinks with it; any other content is let go of.
        auto* fitted = static_cast<uint8_t*>(inBuffer ? std::realloc(m_buffer, room) : std::malloc(room));
        if (fitted != nullptr) {
            if (!inBuffer) {
                std::free(m_buffer);
            }
            m_buffer = fitted;
            m_capacity = length;
        } else if (!inBuffer) {
            return failed();
        }
    }
    if (!inBuffer) {
        std::memcpy(m_buffer, file.m_scratch.data(), length);
    }
    // An emptied buffer is zero past the record, as a whole clear left it.
    WritePendingZeros(length);
    m_size = length;
    m_position = 0;
    m_id = id;
    m_type = type;
    return S_OK;
}

int32_t DataObjectC::Load(int32_t id, DataFileC* file)
{
    if (file != nullptr) {
        Attach(file->m_data);
    }
    if (id == 0) {
        id = m_id;
    }
    if (m_file == nullptr || id == 0) {
        return E_FAIL;
    }
    int32_t result = m_file->OpenStored();
    if (Failed(result)) {
        return result;
    }
    if (m_file->FindObject(id) != 0) {
        return E_FAIL;
    }
    result = ReadCurrentRecord(*m_file);
    if (Succeeded(result)) {
        m_id = id;
    }
    return result;
}

int32_t DataObjectC::Store(DataFileC* file, int32_t* id)
{
    DataFileDataC* target = file != nullptr ? file->m_data : m_file;
    if (target == nullptr) {
        return E_FAIL;
    }
    const bool sameFile = file == nullptr || target == m_file;
    int32_t result = target->OpenStored();
    if (Failed(result)) {
        return result;
    }
    int32_t key = 0;
    if (id != nullptr) {
        key = (*id == 0 && sameFile) ? m_id : *id;
    } else {
        if (!sameFile) {
            return E_INVALIDARG;
        }
        key = m_id;
    }
    int32_t identifier = m_id;
    int32_t type = m_type;
    // An empty content is still stored as a (zero-length) field.
    static uint8_t emptyContent = 0;
    uint8_t* content = m_buffer != nullptr ? m_buffer : &emptyContent;
    if (key == 0) {
        if (target->NewIdentifier(identifier) != 0) {
            return E_FAIL;
        }
        const int rc =
            KRF_AddRecord(&target->m_context, target->ObjectFields(&identifier, &type, content, m_size));
        target->ClearValues();
        if (rc != 0) {
            return E_FAIL;
        }
        if (sameFile) {
            m_id = identifier;
        }
        return S_OK;
    }
    if (target->FindObject(key) != 0) {
        return E_FAIL;
    }
    const int rc = KRF_UpdateCurrent(&target->m_context, target->ObjectFields(&identifier, &type, content, m_size));
    target->ClearValues();
    return rc == 0 ? S_OK : E_FAIL;
}

int DataObjectC::LinkExists(int32_t parent, int32_t child) const
{
    if (!IsValid() || child == 0) {
        return KRF_FAILED;
    }
    KRF_Context& context = m_file->m_context;
    int rc = KRF_FindKey(&context, kChildIndex, &child, kIntegerKey, kSearchExact);
    for (; rc == 0; rc = KRF_ReadSequential(&context, kChildIndex, kStepNext)) {
        int32_t linkParent = 0;
        int32_t linkChild = 0;
        if (const int read = m_file->ReadCurrentLink(linkParent, linkChild); read != 0) {
            return read;
        }
        if (linkChild != child) {
            return KRF_FAILED;
        }
        if (linkParent == parent) {
            return 0;
        }
    }
    return rc;
}

int32_t DataObjectC::Delete(bool withChildren)
{
    if (!IsValid()) {
        return E_FAIL;
    }
    if (withChildren) {
        return E_NOTIMPL;
    }
    // Only a search that saw no child lets the object go.
    if (m_file->FindLink(kParentIndex, m_id) != KRF_FAILED) {
        return E_FAIL;
    }
    if (m_file->FindObject(m_id) != 0) {
        return E_FAIL;
    }
    int32_t id = 0;
    int32_t type = 0;
    int rc = KRF_DeleteCurrent(&m_file->m_context, m_file->ObjectFields(&id, &type, nullptr, 0));
    m_file->ClearValues();
    if (rc != 0) {
        return E_FAIL;
    }
    while ((rc = m_file->FindLink(kChildIndex, m_id)) == 0) {
        int32_t parent = 0;
        int32_t child = 0;
        rc = KRF_DeleteCurrent(&m_file->m_context, m_file->LinkFields(&parent, &child));
        m_file->ClearValues();
        if (rc != 0) {
            return E_FAIL;
        }
    }
    // A link the search could not see may still name the object.
    return rc == KRF_FAILED ? S_OK : E_FAIL;
}

int32_t DataObjectC::Connect(uint32_t child)
{
    if (!IsValid() || child == 0) {
        return E_FAIL;
    }
    int32_t parent = m_id;
    int32_t childId = static_cast<int32_t>(child);
    const int exists = LinkExists(parent, childId);
    if (exists == 0) {
        return S_OK;
    }
    if (exists != KRF_FAILED) {
        return E_FAIL;  // a link the test could not see is not added twice
    }
    const int rc = KRF_AddRecord(&m_file->m_context, m_file->LinkFields(&parent, &childId));
    m_file->ClearValues();
    return rc == 0 ? S_OK : E_FAIL;
}

int32_t DataObjectC::Disconnect(uint32_t child)
{
    if (!IsValid() || child == 0 || LinkExists(m_id, static_cast<int32_t>(child)) != 0) {
        return E_FAIL;
    }
    int32_t parent = 0;
    int32_t childId = 0;
    const int rc = KRF_DeleteCurrent(&m_file->m_context, m_file->LinkFields(&parent, &childId));
    m_file->ClearValues();
    return rc == 0 ? S_OK : E_FAIL;
}

int32_t DataObjectC::GetParentObjects(DataObjectIteratorC& iterator)
{
    if (m_id == 0) {
        return E_FAIL;
    }
    return iterator.Start(DataObjectIteratorC::eParents, m_id, m_file);
}

int32_t DataObjectC::GetChildObjects(DataObjectIteratorC& iterator)
{
    if (m_id == 0) {
        return E_FAIL;
    }
    return iterator.Start(DataObjectIteratorC::eChildren, m_id, m_file);
}

// Iterator ------------------------------------------------------------------

DataObjectIteratorC::DataObjectIteratorC() = default;

DataObjectIteratorC::DataObjectIteratorC(const DataObjectIteratorC& other)
{
    *this = other;
}

DataObjectIteratorC& DataObjectIteratorC::operator=(const DataObjectIteratorC& other)
{
    if (this == &other) {
        return *this;
    }
    m_kind = other.m_kind;
    m_key = other.m_key;
    m_savedRecord = other.m_savedRecord;
    m_exhausted = other.m_exhausted;
    m_beforeFirst = other.m_beforeFirst;
    if (other.m_file != nullptr) {
        other.m_file->AddRef();
    }
    if (m_file != nullptr) {
        m_file->Release();
    }
    m_file = other.m_file;
    return *this;
}

DataObjectIteratorC::~DataObjectIteratorC()
{
    if (m_file != nullptr) {
        m_file->Release();
    }
}

int32_t DataObjectIteratorC::Start(KindT kind, int32_t key, DataFileDataC* file)
{
    if (file == nullptr || kind < eUnlinked || kind > eChildren) {
        return E_INVALIDARG;
    }
    file->AddRef();
    if (m_file != nullptr) {
        m_file->Release();
    }
    m_file = file;
    m_kind = kind;
    m_key = key;
    return Reset();
}

int32_t DataObjectIteratorC::Reset()
{
    if (m_file == nullptr || Failed(m_file->OpenStored())) {
        return E_FAIL;
    }
    bool found = false;
    switch (m_kind) {
    case eUnlinked:
        found = m_file->FindObject(m_key) == 0;
        break;
    case eParents:
        found = m_file->FindLink(kChildIndex, m_key) == 0;
        break;
    case eChildren:
        found = m_file->FindLink(kParentIndex, m_key) == 0;
        break;
    case eNotStarted:
        break;
    }
    if (!found) {
        return E_FAIL;
    }
    m_savedRecord = m_file->m_context.currentRecord;
    m_exhausted = false;
    m_beforeFirst = true;
    return S_OK;
}

int32_t DataObjectIteratorC::Next(DataObjectC& object)
{
    if (m_file == nullptr || m_exhausted) {
        return E_FAIL;
    }
    m_exhausted = true;
    const int32_t result = m_kind == eUnlinked ? NextUnlinked(object) : NextLinked(object);
    if (Failed(result)) {
        return result;
    }
    object.Attach(m_file);
    m_exhausted = false;
    m_beforeFirst = false;
    return S_OK;
}

int32_t DataObjectIteratorC::NextUnlinked(DataObjectC& object)
{
    KRF_Context& context = m_file->m_context;
    if (m_file->FindObject(m_key) != 0) {
        return E_FAIL;
    }
    if (!m_beforeFirst && KRF_ReadSequential(&context, kObjectIndex, kStepNext) != 0) {
        return E_FAIL;
    }
    for (;;) {
        // Objects are named by their identifier field, never by their
        // record number (numbers of deleted records are reused).
        int32_t id = 0;
        if (m_file->CurrentObjectId(id) != 0) {
            return E_FAIL;
        }
        m_key = id;
        // A link search that failed tells nothing of the object: the walk
        // fails rather than hand out a linked one.
        const int asParent = m_file->FindLink(kParentIndex, id);
        const int asChild = asParent == KRF_FAILED ? m_file->FindLink(kChildIndex, id) : asParent;
        if (asChild != 0 && asChild != KRF_FAILED) {
            return E_FAIL;
        }
        const bool linked = asChild == 0;
        if (m_file->FindObject(id) != 0) {
            return E_FAIL;
        }
        if (!linked) {
            return object.ReadCurrentRecord(*m_file);
        }
        if (KRF_ReadSequential(&context, kObjectIndex, kStepNext) != 0) {
            return E_FAIL;
        }
    }
}

int32_t DataObjectIteratorC::NextLinked(DataObjectC& object)
{
    KRF_Context& context = m_file->m_context;
    const int index = m_kind == eParents ? kChildIndex : kParentIndex;
    // Back to the link returned last, then one further.
    if (m_file->FindLink(index, m_key) != 0) {
        return E_FAIL;
    }
    while (context.currentRecord != m_savedRecord) {
        int32_t parent = 0;
        int32_t child = 0;
        if (KRF_ReadSequential(&context, index, kStepNext) != 0 || m_file->ReadCurrentLink(parent, child) != 0 ||
            (m_kind == eParents ? child : parent) != m_key) {
            return E_FAIL;
        }
    }
    if (!m_beforeFirst && KRF_ReadSequential(&context, index, kStepNext) != 0) {
        return E_FAIL;
    }
    int32_t parent = 0;
    int32_t child = 0;
    if (m_file->ReadCurrentLink(parent, child) != 0) {
        return E_FAIL;
    }
    const int32_t walked = m_kind == eParents ? child : parent;
    if (walked != m_key) {
        return E_FAIL;
    }
    m_savedRecord = context.currentRecord;
    const int32_t other = m_kind == eParents ? parent : child;
    // The other end is found by its identifier.
    if (m_file->FindObject(other) != 0) {
        return E_FAIL;
    }
    return object.ReadCurrentRecord(*m_file);
}

} // namespace GMP
