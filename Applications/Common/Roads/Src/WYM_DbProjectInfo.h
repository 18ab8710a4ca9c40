#pragma once
// The road project's records, both in the result block of the project
// database's first application record: the project information (the
// data, measurement and DTM jobs with their devices, the set-out type and
// application used last) and the job information of each job
// configuration (the road job's name and device). Their keys differ, so
// they share the block.
//
// Decision: devices are the framework's device numbers; a device never
// written reads as 2, the set-out type used last as -1 (none).
#include "WYM_DbRecordAccessors.h"

#include "appframe/ABL_AppSystemInfo.h"
#include "utilkit/String.h"

namespace WYM {

class DbProjectInfoAccessorC : public DbRoadAccessorC {
public:
    static constexpr long DEFAULT_DEVICE = 2;
    static constexpr long NO_SETOUT = -1;
    static constexpr const char* c_szKEY_DATA_JOB_NAME = "_DataJobName";
    static constexpr const char* c_szKEY_DATA_JOB_DEVICE = "_DataJobDevice";
    static constexpr const char* c_szKEY_MEAS_JOB_NAME = "_MeasJobName";
    static constexpr const char* c_szKEY_MEAS_JOB_DEVICE = "_MeasJobDevice";
    static constexpr const char* c_szKEY_DTM_JOB_NAME = "_DTMJobName";
    static constexpr const char* c_szKEY_DTM_JOB_DEVICE = "_DTMJobDevice";
    static constexpr const char* c_szKEY_LAST_USED_SETOUT = "_LastUsedSetout";
    static constexpr const char* c_szKEY_LAST_USED_APPL = "_LastUsedAppl";

    explicit DbProjectInfoAccessorC(ODM::DbGenericResultC* block = nullptr) : DbRoadAccessorC(block) {}
    // The empty data job name and device 2.
    void InitDefaults() override;

    void GetDataJobName(StringC& name) const { name = StringC(WideText(c_szKEY_DATA_JOB_NAME)); }
    void SetDataJobName(const StringC& name) { SetWideText(c_szKEY_DATA_JOB_NAME, name.c_str()); }
    long GetDataJobDevice() const { return LongOr(c_szKEY_DATA_JOB_DEVICE, DEFAULT_DEVICE); }
    void SetDataJobDevice(long device) { SetLong(c_szKEY_DATA_JOB_DEVICE, device); }
    void GetMeasJobName(StringC& name) const { name = StringC(WideText(c_szKEY_MEAS_JOB_NAME)); }
    void SetMeasJobName(const StringC& name) { SetWideText(c_szKEY_MEAS_JOB_NAME, name.c_str()); }
    long GetMeasJobDevice() const { return LongOr(c_szKEY_MEAS_JOB_DEVICE, DEFAULT_DEVICE); }
    void SetMeasJobDevice(long device) { SetLong(c_szKEY_MEAS_JOB_DEVICE, device); }
    void GetDTMJobName(StringC& name) const { name = StringC(WideText(c_szKEY_DTM_JOB_NAME)); }
    void SetDTMJobName(const StringC& name) { SetWideText(c_szKEY_DTM_JOB_NAME, name.c_str()); }
    long GetDTMJobDevice() const { return LongOr(c_szKEY_DTM_JOB_DEVICE, DEFAULT_DEVICE); }
    void SetDTMJobDevice(long device) { SetLong(c_szKEY_DTM_JOB_DEVICE, device); }
    long GetLastUsedSetout() const { return LongOr(c_szKEY_LAST_USED_SETOUT, NO_SETOUT); }
    void SetLastUsedSetout(long type) { SetLong(c_szKEY_LAST_USED_SETOUT, type); }
    long GetLastUsedAppl() const { return Long(c_szKEY_LAST_USED_APPL); }
    void SetLastUsedAppl(long appl) { SetLong(c_szKEY_LAST_USED_APPL, appl); }

private:
    long LongOr(const char* key, long absent) const { return Has(key) ? Long(key) : absent; }
};

// The job information of a job configuration; the concrete record names
// its two keys.
class DbJobInfoAccessorC : public DbRoadAccessorC {
public:
    explicit DbJobInfoAccessorC(ODM::DbGenericResultC* block = nullptr) : DbRoadAccessorC(block) {}
    // The job name "MyJob", then device 2.
    void InitDefaults() override;
    // The key of number 0 (the job name) or 1 (the device); the empty key otherwise.
    virtual const char* GetKeyName(int number) const = 0;

    void GetJobName(StringC& name) const { name = StringC(WideText(GetKeyName(0))); }
    void SetJobName(const StringC& name) { SetWideText(GetKeyName(0), name.c_str()); }
    ABL::AppSystemInfoC::eDevicesT GetJobDevice() const;
    void SetJobDevice(ABL::AppSystemInfoC::eDevicesT device) { SetLong(GetKeyName(1), device); }
};

class DbRoadJobInfoAccessorC : public DbJobInfoAccessorC {
public:
    explicit DbRoadJobInfoAccessorC(ODM::DbGenericResultC* block = nullptr) : DbJobInfoAccessorC(block) {}
    const char* GetAccessorName() const override { return "RoadJobInfo"; }
    const char* GetKeyName(int number) const override;
};

} // namespace WYM
