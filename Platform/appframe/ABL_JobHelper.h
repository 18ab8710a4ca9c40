#pragma once
// A screen's way to the system's jobs: Open(usage) gives the job database
// of a usage (1 measurement job, 2 data job), kept until Close or the end
// of the helper.
//
// Decisions of this stand-in:
// - The databases are the system's (ABL_AppSystemInfo.h), opened there on
//   first use and shared by every helper: a helper never closes one, its
//   destructor and Close only forget it. So two helpers on one job, or a
//   helper and the system, never close it twice.
// - Open answers null for a usage without chosen job, for a job that
//   cannot be opened and for any other usage; the helper then holds none.
//   Open(true) is usage 1.
namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class JobHelperC {
public:
    enum UsageT { USAGE_MEAS_JOB = 1, USAGE_DATA_JOB = 2 };

    JobHelperC() = default;
    ~JobHelperC() = default;

    ODM::DbDatabaseC* Open(long usage);
    void Close() { m_database = nullptr; }
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }

private:
    ODM::DbDatabaseC* m_database = nullptr;
};

} // namespace ABL
