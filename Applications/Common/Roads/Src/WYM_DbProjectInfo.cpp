/*
 * Fills new project and job records with starting values and reads the job device under a key that
 * the concrete record supplies by number.
 */
#include "WYM_DbProjectInfo.h"

namespace WYM {

void DbProjectInfoAccessorC::InitDefaults()
{
    SetDataJobName(StringC());
    SetDataJobDevice(DEFAULT_DEVICE);
}

void DbJobInfoAccessorC::InitDefaults()
{
    SetJobName(StringC(u"MyJob"));
    SetJobDevice(static_cast<ABL::AppSystemInfoC::eDevicesT>(DbProjectInfoAccessorC::DEFAULT_DEVICE));
}

ABL::AppSystemInfoC::eDevicesT DbJobInfoAccessorC::GetJobDevice() const
{
    // Has is asked first because Long answers 0 for an absent key, which would hide the default.
    const char* key = GetKeyName(1);
    return static_cast<ABL::AppSystemInfoC::eDevicesT>(Has(key) ? Long(key) : DbProjectInfoAccessorC::DEFAULT_DEVICE);
}

const char* DbRoadJobInfoAccessorC::GetKeyName(int number) const
{
    switch (number) {
    case 0:
        return "_RoadJobName";
    case 1:
        return "_RoadJobDevice";
    default:
        return "";
    }
}

} // namespace WYM
