#pragma once
// The working copy of one wake-up session that the session screens share,
// with the store of the firmware's sessions behind it, and the editor's one
// stored default: the point input mode last used (archive 119 of the active
// configuration set, version 1; 1 when there is none).
#include "Wup/WUP_Info.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "uikit/GUI_Model.h"

namespace WUP {
class DataManagerC;
}

namespace GBL {

class WakeUpConfigSetC {
public:
    static constexpr unsigned long ARCHIVE_APPLICATION = 0;
    static constexpr unsigned long ARCHIVE_ID = 119;
    static constexpr unsigned long ARCHIVE_VERSION = 1;
    static constexpr long DEFAULT_POINT_INPUT = WUP::POINT_SELECT;

    // A missing archive or one of another version reads as the default; one
    // without a version number is read.
    void LoadConfig();
    // Whether the archive was stored.
    [[nodiscard]] bool StoreConfig() const;

    long GetPointInputMode() const { return m_pointInputMode; }
    void SetPointInputMode(long mode) { m_pointInputMode = mode; }

private:
    long m_pointInputMode = DEFAULT_POINT_INPUT;
};

class WakeUpModelC : public GUI::ModelC {
public:
    using eDevicesT = ABL::AppSystemInfoC::eDevicesT;

    // The firmware's session store; null without a wake-up controller.
    static WUP::DataManagerC* GetDataManager();

    WUP::InfoC* GetInfo() { return &m_info; }
    // The stored session `id` into the working session; false (the working
    // session as it was) without a store or such a session.
    [[nodiscard]] bool LoadSession(unsigned short id);

    bool GetNewMode() const { return m_bNewMode; }
    void SetNewMode(bool newMode) { m_bNewMode = newMode; }

    // The mode of the stored session `id`; 0 (none chosen) without one.
    void SetPointInputMode(unsigned short id);
    // The mode chosen; when none is, the stored default (kept from then on).
    WUP::POINTINPUT_T GetPointInputMode();

    static WUP::JOBINPUT_T GetJobInput(eDevicesT device);
    static eDevicesT GetDevice(WUP::JOBINPUT_T jobInput);

    // Whether the instrument has a CF card or flash memory for jobs.
    static bool IsMemoryAvailable();

    // The present local time of the firmware's clock (days), the time the
    // store checks starts against.
    static double LocalNow();

private:
    // The stored session `id` into `info`; false without a store or such a session.
    [[nodiscard]] static bool FindSession(unsigned short id, WUP::InfoC& info);

    WUP::InfoC m_info;
    bool m_bNewMode = false;
    long m_pointInputMode = 0;
};

} // namespace GBL
