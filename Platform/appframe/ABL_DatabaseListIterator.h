#pragma once
// The job databases of one kind and sub kind on a storage device, as the
// choices of a list or job line: each element is a job, shown by its job
// name (a job without one, as a creation cut short leaves it, by its
// database name); its unique text is its database name.
//
// Decisions of this stand-in:
// - The jobs are read when the iterator is made, when its device changes
//   and on Refresh, in the order the storage lists them; a device whose
//   jobs cannot be listed gives an empty list (the reason is
//   AppSystemInfoC::GetLastJobError). Refresh stays on the job it stood on
//   when that job is still there, else goes to the first.
// - Search compares job names exactly; partial (the name starts with the
//   text) ignores case, as a typed search does.
// - GetDbJob reads the job record of the current job, in the task's active
//   transaction or a read transaction of its own, through the process's
//   open database of that job (opened for the read when no one holds it).
//   It answers a job record of its own; without current job, or when the
//   record cannot be read, an empty one (the reason is kept as above).
// - Delete removes the current job's database from the device
//   (AppSystemInfoC::RemoveJob: never a job the process holds open) and
//   stands on the job that follows, or the one before at the end.
#include "appframe/ABL_AppSystemInfo.h"

#include "Api/ODM_DbJob.h"
#include "uikit/GUI_List.h"

#include <cstddef>
#include <vector>

namespace ABL {

class DatabaseListIteratorC : public GUI::ListIteratorC {
public:
    using eDevicesT = AppSystemInfoC::eDevicesT;

    DatabaseListIteratorC(eDevicesT device, long kind, long subKind);

    [[nodiscard]] eDevicesT GetDevice() const { return m_device; }
    // Lists the jobs of `device` from now on.
    void SetDevice(eDevicesT device);
    // Reads the device's jobs again.
    void Refresh();

    [[nodiscard]] ODM::DbDatabaseInfoC GetDbDatabaseInfo() const;
    [[nodiscard]] ODM::DbJobC GetDbJob() const;

    bool Advance() override;
    bool StepBack() override;
    void Reset(bool toEnd) override;
    bool IsAtBegin() const override { return m_at == 0; }
    bool IsAtEnd() const override { return m_at + 1 >= m_jobs.size(); }
    [[nodiscard]] bool Search(const StringC& text, bool partial) override;
    [[nodiscard]] bool SearchUnique(const StringC& unique) override;
    const StringC& GetElementStr() const override;
    const StringC& GetUniqueStr() const override;
    unsigned short GetItemCount() const override;
    ListIteratorC* Clone() const override { return new DatabaseListIteratorC(*this); }
    bool IsDeletable() const override { return true; }
    [[nodiscard]] bool Delete() override;

private:
    struct JobT {
        ODM::DbDatabaseInfoC info;
        StringC name;
        StringC databaseName;
    };

    void read();
    bool moveTo(bool (*matches)(const JobT&, const StringC&, bool), const StringC& text, bool partial);

    eDevicesT m_device;
    long m_kind;
    long m_subKind;
    std::vector<JobT> m_jobs;
    std::size_t m_at = 0;
};

} // namespace ABL
