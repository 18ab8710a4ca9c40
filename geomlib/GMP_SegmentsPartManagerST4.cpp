/*
 * Keeps a feature's parts in a data file and lets a caller confirm or undo a run of part changes.
 * Adding and inserting go through the base class and then LogStored, which notes the stored
 * identifier while a transaction is open. An update inside a transaction stores a second version
 * and notes both identifiers. EndTransaction later walks that log and removes one side of it: the
 * replaced versions on commit, the new ones on abort.
 */
#include "GMP_SegmentsPartManagerST4.h"

#include "GMP_DataFile.h"
#include "GMP_Result.h"
#include "GMP_SegmentsPart.h"
#include "GMP_SpatialReference.h"

#include <vector>

namespace GMP {

class SegmentsPartManagerST4DataC {
public:
    // One stored part. A replacedId of 0 means nothing was replaced: adding part 7 logs {7, 0},
    // and updating it to a version with identifier 9 logs {9, 7}. Commit then removes 7; abort
    // removes 7 and 9.
    struct LogRecordT {
        int32_t newId = 0;
        int32_t replacedId = 0;
    };

    int32_t id = 0;
    bool transactionOpen = false;
    RefCountPtrC<DataFileC> file;
    std::vector<LogRecordT> log;
};

SegmentsPartManagerST4C::SegmentsPartManagerST4C() : m_data(new SegmentsPartManagerST4DataC) {}

SegmentsPartManagerST4C::SegmentsPartManagerST4C(const SegmentsPartManagerST4C& other)
    : SegmentsPartManagerC(other), m_data(new SegmentsPartManagerST4DataC)
{
    m_data->id = other.m_data->id;
    m_data->file = other.m_data->file;
}

SegmentsPartManagerST4C& SegmentsPartManagerST4C::operator=(const SegmentsPartManagerST4C& other)
{
    if (this != &other) {
        SegmentsPartManagerC::operator=(other);
        m_data->id = other.m_data->id;
        m_data->file = other.m_data->file;
    }
    return *this;
}

SegmentsPartManagerST4C::~SegmentsPartManagerST4C()
{
    delete m_data;
}

void SegmentsPartManagerST4C::SetID(int32_t id)
{
    m_data->id = id;
}

int32_t SegmentsPartManagerST4C::GetID() const
{
    return m_data->id;
}

int32_t SegmentsPartManagerST4C::SetDataFile(const DataFileC* file)
{
    // The file is shared by count; the manager stores and deletes parts in it.
    m_data->file = const_cast<DataFileC*>(file);
    // Children are reached recursively, and those of another class are passed over. A failure part
    // way leaves this manager and the earlier children on the new file.
    for (uint32_t index = 0; index < GetPartManagerCount(); ++index) {
        RefCountPtrC<SegmentsPartManagerC> child;
        if (Failed(GetPartManager(index, child))) {
            return E_FAIL;
        }
        auto* stored = dynamic_cast<SegmentsPartManagerST4C*>(child.Get());
        if (stored != nullptr && Failed(stored->SetDataFile(file))) {
            return E_FAIL;
        }
    }
    return S_OK;
}

DataFileC* SegmentsPartManagerST4C::GetDataFile() const
{
    return m_data->file.Get();
}

bool SegmentsPartManagerST4C::IsEqualObject(const SegmentsPartManagerC* other) const
{
    const auto* stored = dynamic_cast<const SegmentsPartManagerST4C*>(other);
    if (stored == nullptr) {
        return false;
    }
    // Files are compared by value, so two separate file objects can still match; a missing file
    // matches only another missing file.
    const DataFileC* mine = m_data->file.Get();
    const DataFileC* theirs = stored->m_data->file.Get();
    const bool sameFile = (mine == nullptr && theirs == nullptr) ||
                          (mine != nullptr && theirs != nullptr && *mine == *theirs);
    return m_data->id == stored->m_data->id && sameFile;
}

int32_t SegmentsPartManagerST4C::CreatePartManager(RefCountPtrC<SegmentsPartManagerC>& manager)
{
    RefCountPtrC<SegmentsPartManagerST4C> child = new SegmentsPartManagerST4C();
    // The child gets its file before it joins the table, so a failure here leaves the table
    // unchanged.
    const int32_t result = child->SetDataFile(GetDataFile());
    if (Failed(result)) {
        return result;
    }
    manager = child.Get();
    return AddPartManager(manager);
}

// Outside a transaction nothing is noted and the answer is still S_OK, so callers can return it
// directly.
int32_t SegmentsPartManagerST4C::LogStored(int32_t newId, int32_t replacedId)
{
    if (m_data->transactionOpen) {
        m_data->log.push_back({newId, replacedId});
    }
    return S_OK;
}

int32_t SegmentsPartManagerST4C::AddPart(SegmentsPartC& part)
{
    const int32_t result = SegmentsPartManagerC::AddPart(part);
    return Failed(result) ? result : LogStored(part.GetID(), 0);
}

int32_t SegmentsPartManagerST4C::InsertPart(SegmentsPartC& part, uint32_t index)
{
    const int32_t result = SegmentsPartManagerC::InsertPart(part, index);
    return Failed(result) ? result : LogStored(part.GetID(), 0);
}

int32_t SegmentsPartManagerST4C::UpdatePart(SegmentsPartC& part)
{
    if (!m_data->transactionOpen) {
        return SegmentsPartManagerC::UpdatePart(part);
    }
    _PARTINFO info;
    int32_t result = SegmentsPartManagerC::GetPartInfoByPartID(part.GetID(), info);
    if (Failed(result)) {
        return result;
    }
    // Taken before the insert, because afterwards the part is asked again for the identifier of
    // the new version. The base InsertPart is called since the override would log {new, 0} and
    // lose the link to the replaced version.
    const int32_t replaced = part.GetID();
    if (Failed(result = SegmentsPartManagerC::InsertPart(part, info.index))) {
        return result;
    }
    return LogStored(part.GetID(), replaced);
}

int32_t SegmentsPartManagerST4C::RemoveParts(uint32_t first, uint32_t count)
{
    // The log holds stored parts only, so an abort could not bring back a removed one.
    return m_data->transactionOpen ? E_NOTIMPL : SegmentsPartManagerC::RemoveParts(first, count);
}

int32_t SegmentsPartManagerST4C::RemoveAllParts()
{
    return m_data->transactionOpen ? E_NOTIMPL : SegmentsPartManagerC::RemoveAllParts();
}

int32_t SegmentsPartManagerST4C::StartTransaction()
{
    if (m_data->transactionOpen) {
        return E_FAIL;
    }
    m_data->log.clear();
    m_data->transactionOpen = true;
    return S_OK;
}

int32_t SegmentsPartManagerST4C::EndTransaction(bool commit)
{
    if (!m_data->transactionOpen) {
        return E_FAIL;
    }
    auto& log = m_data->log;
    // Records whose part is gone leave the log, so that a failed end can be
    // repeated without tripping over what it already removed.
    while (!log.empty()) {
        const int32_t id = commit ? log.front().replacedId : log.front().newId;
        if (id != 0) {
            _PARTINFO info;
            // The index is looked up afresh for each record, as a removal can shift the parts
            // behind it. The base RemoveParts is needed: the override refuses while the
            // transaction is open.
            int32_t result = SegmentsPartManagerC::GetPartInfoByPartID(id, info);
            if (Failed(result) || Failed(result = SegmentsPartManagerC::RemoveParts(info.index, 1))) {
                return result;
            }
        }
        log.erase(log.begin());
    }
    // Reached only with an empty log; after a failure the transaction stays open.
    m_data->transactionOpen = false;
    return S_OK;
}

int32_t SegmentsPartManagerST4C::CommitTransaction()
{
    return EndTransaction(true);
}

int32_t SegmentsPartManagerST4C::AbortTransaction()
{
    return EndTransaction(false);
}

} // namespace GMP
