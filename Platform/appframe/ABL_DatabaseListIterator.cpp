/*
 * Holds a snapshot of a device's job databases, narrowed to one sub kind, with one index marking
 * the current job. The read() helper fills the vector and puts the index at 0; moves, searches and
 * Delete then work on that snapshot without listing the device again. While the vector has entries
 * the index stays below its size, and the getters test for an empty vector before they use it.
 */
#include "appframe/ABL_DatabaseListIterator.h"

#include "utilkit/UTL_Format.h"

#include <algorithm>
#include <limits>

namespace ABL {

namespace {

// The text getters return references, so an empty list needs a string that outlives the call.
const StringC c_none;

} // namespace

DatabaseListIteratorC::DatabaseListIteratorC(eDevicesT device, long kind, long subKind)
    : m_device(device), m_kind(kind), m_subKind(subKind)
{
    read();
}

void DatabaseListIteratorC::SetDevice(eDevicesT device)
{
    m_device = device;
    m_at = 0;
    read();
}

void DatabaseListIteratorC::Refresh()
{
    // Must be a copy: GetUniqueStr refers to a string inside m_jobs, which read() clears.
    const StringC standingOn = GetUniqueStr();
    read();
    // The old index means nothing after a new listing, so the job is found again by its database
    // name.
    if (!SearchUnique(standingOn)) {
        m_at = 0;
    }
}

void DatabaseListIteratorC::read()
{
    m_jobs.clear();
    std::vector<ODM::DbDatabaseInfoC> jobs;
    // A device that cannot be listed has no jobs to offer; the system keeps
    // the reason.
    (void)AppSystemInfoC::Instance()->ListJobs(m_device, m_kind, jobs);
    for (const ODM::DbDatabaseInfoC& info : jobs) {
        // ListJobs is asked by kind alone; the sub kind is filtered here.
        if (info.GetSubKind() == m_subKind) {
            const char16_t* name = info.GetJobName();
            const StringC databaseName(UTL::WidenUtf8(info.GetDatabaseName()));
            // A job whose creation was cut short has no name yet: it shows
            // as its database.
            m_jobs.push_back({info, name != nullptr && *name != 0 ? StringC(name) : databaseName, databaseName});
        }
    }
    m_at = 0;
}

ODM::DbDatabaseInfoC DatabaseListIteratorC::GetDbDatabaseInfo() const
{
    return m_jobs.empty() ? ODM::DbDatabaseInfoC() : m_jobs[m_at].info;
}

ODM::DbJobC DatabaseListIteratorC::GetDbJob() const
{
    ODM::DbJobC job;
    if (!m_jobs.empty()) {
        // An unreadable job answers the empty record; the system keeps the
        // reason.
        (void)AppSystemInfoC::Instance()->ReadJob(m_jobs[m_at].info, m_device, job);
    }
    return job;
}

bool DatabaseListIteratorC::Delete()
{
    // The device comes first: the entry leaves the vector after RemoveJob succeeded, so a refused
    // removal changes nothing here.
    if (m_jobs.empty() || !AppSystemInfoC::Instance()->RemoveJob(m_jobs[m_at].info, m_device)) {
        return false;
    }
    m_jobs.erase(m_jobs.begin() + static_cast<std::ptrdiff_t>(m_at));
    // After the erase the index already names the following job. With three jobs, deleting index 2
    // leaves two, and min(2, 1) steps back to 1; deleting the last remaining job gives 0.
    m_at = std::min(m_at, m_jobs.empty() ? 0 : m_jobs.size() - 1);
    return true;
}

bool DatabaseListIteratorC::Advance()
{
    // Adding on the left avoids size() - 1, which would wrap to a huge number on an empty list.
    if (m_at + 1 >= m_jobs.size()) {
        return false;
    }
    ++m_at;
    return true;
}

bool DatabaseListIteratorC::StepBack()
{
    if (m_at == 0) {
        return false;
    }
    --m_at;
    return true;
}

void DatabaseListIteratorC::Reset(bool toEnd)
{
    m_at = toEnd && !m_jobs.empty() ? m_jobs.size() - 1 : 0;
}

// The first match in listing order wins; without one the current position is left alone. The
// matcher is a plain function pointer, so its lambdas cannot capture and get the text and flag as
// arguments.
bool DatabaseListIteratorC::moveTo(bool (*matches)(const JobT&, const StringC&, bool), const StringC& text,
                                   bool partial)
{
    for (std::size_t i = 0; i < m_jobs.size(); ++i) {
        if (matches(m_jobs[i], text, partial)) {
            m_at = i;
            return true;
        }
    }
    return false;
}

bool DatabaseListIteratorC::Search(const StringC& text, bool partial)
{
    return moveTo(
        [](const JobT& job, const StringC& name, bool startsWith) {
            if (!startsWith) {
                return job.name == name;
            }
            // A name shorter than the typed text cannot match. For the text "br", the name
            // "BRIDGE" is cut to "BR" and compared without regard to case.
            return job.name.GetLength() >= name.GetLength() &&
                   StringC(job.name.View().substr(0, name.GetLength())).Compare(name, false) == 0;
        },
        text, partial);
}

bool DatabaseListIteratorC::SearchUnique(const StringC& unique)
{
    return moveTo([](const JobT& job, const StringC& name, bool) { return job.databaseName == name; }, unique,
                  false);
}

const StringC& DatabaseListIteratorC::GetElementStr() const
{
    return m_jobs.empty() ? c_none : m_jobs[m_at].name;
}

const StringC& DatabaseListIteratorC::GetUniqueStr() const
{
    return m_jobs.empty() ? c_none : m_jobs[m_at].databaseName;
}

unsigned short DatabaseListIteratorC::GetItemCount() const
{
    // Capped at 65535, since a plain cast would turn 65536 jobs into 0.
    return static_cast<unsigned short>(std::min<std::size_t>(m_jobs.size(), std::numeric_limits<unsigned short>::max()));
}

} // namespace ABL
