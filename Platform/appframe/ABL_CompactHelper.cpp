#include "appframe/ABL_CompactHelper.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbError.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "os/PathCase.h"
#include "utilkit/UTL_LogManagement.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace ABL {

namespace {

// The job kind of a code-list database.
constexpr long KIND_CODE_LIST = 1;
// The storage's answer for a listed code list that has no code-list file
// yet (no code was ever stored in it): nothing to compact.
constexpr unsigned long NOTHING_TO_COMPACT = 20042;
// The file of the global transformation set in a job directory.
constexpr const char* GLOBAL_TRAFO_SET_FILE = "TRFSET.DAT";

constexpr AppSystemInfoC::eDevicesT DEVICES[] = {AppSystemInfoC::DEVICE_INTERNAL_MEMORY,
                                                 AppSystemInfoC::DEVICE_CF_CARD};

// Runs `work` with a connection to the job directory of each available
// device; `work` adds the reason of each file it could not compact to
// `failures`, and a device that cannot be reached adds its own.
using DeviceWorkT = std::function<void(ODM::DbConnectionC&, const std::string& directory,
                                       AppSystemInfoC::eDevicesT, std::vector<std::string>& failures)>;

std::vector<std::string> onEachDevice(const DeviceWorkT& work)
{
    std::vector<std::string> failures;
    AppSystemInfoC* system = AppSystemInfoC::Instance();
    const auto available = system->GetAvailableDevices();
    for (const AppSystemInfoC::eDevicesT device : DEVICES) {
        if ((available & device) == 0) {
            continue;
        }
        const std::string directory = system->GetDatabasePath(device, 0);
        if (directory.empty()) {
            continue;
        }
        try {
            ODM::DbConnectionC connection;
            if (!connection.SelectStorageType(nullptr)) {
                failures.push_back(directory + ": no job storage");
                continue;
            }
            connection.Connect(directory.c_str());
            work(connection, directory, device, failures);
        } catch (const ODM::DbErrorC& error) {
            failures.push_back(directory + ": " + error.what());
        }
    }
    return failures;
}

} // namespace

bool CompactHelperC::CompactCodeLists()
{
    return report(onEachDevice([](ODM::DbConnectionC& connection, const std::string& directory,
                                  AppSystemInfoC::eDevicesT device, std::vector<std::string>& failures) {
        std::vector<ODM::DbDatabaseInfoC> codeLists;
        if (!AppSystemInfoC::Instance()->ListJobs(device, KIND_CODE_LIST, codeLists)) {
            failures.push_back(directory + ": " + AppSystemInfoC::Instance()->GetLastJobError());
            return;
        }
        for (const ODM::DbDatabaseInfoC& codeList : codeLists) {
            try {
                connection.CompactDatabase(codeList, directory.c_str());
            } catch (const ODM::DbErrorC& error) {
                if (error.GetKind() != NOTHING_TO_COMPACT) {
                    failures.push_back(directory + codeList.GetDatabaseName() + ": " + error.what());
                }
            }
        }
    }));
}

bool CompactHelperC::CompactGlobalTrafoSet()
{
    return report(onEachDevice([](ODM::DbConnectionC& connection, const std::string& directory,
                                  AppSystemInfoC::eDevicesT, std::vector<std::string>&) {
        std::error_code error;
        if (std::filesystem::exists(OS::resolvePathCase(directory + GLOBAL_TRAFO_SET_FILE), error)) {
            connection.CompactGlobalTrafoSet(directory.c_str());
        }
    }));
}

bool CompactHelperC::report(const std::vector<std::string>& failures)
{
    for (const std::string& reason : failures) {
        UTL::LogManagementC::Log("ABL_CompactHelper", __LINE__, UTL::LogManagementC::LEVEL_ASSERT,
                                 "compaction failed: %s", reason.c_str());
    }
    if (!failures.empty()) {
        m_lastError = failures.front();
    }
    return failures.empty();
}

} // namespace ABL
