#pragma once
// The two settings of the coordinate-quality (CQ) check that belong to no
// receiver item: which quality is checked and its largest accepted value.
// They live per configuration set in the set's application archive (0,
// 135): version 1, the control mode (unsigned 32 bits), the maximum
// (double). A missing, unreadable or foreign archive reads as the defaults
// (off, 0.05 m); only a missing one (nothing kept yet) is no failure: a
// record that is damaged, of another version or holds values of another
// type or out of range makes Load answer false, so that its callers tell
// of the check that went back to off.
//
// One instance serves the process: the quality control page loads it from
// the set it edits and stores it back, so after that page ran on another
// set the instance holds that set's values until the next Load. The
// measuring check therefore does not read the instance: it asks for the
// active set's values with GetActiveSetCQ.
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ConfigBase.h"
#include "obs/OBS_Command.h"

#include <cstdint>

namespace GBL {

class ConfigC : public OBS::CommandC {
public:
    enum CQControlT : uint32_t { CQ_Off = 0, CQ_Position = 1, CQ_Height = 2, CQ_PositionAndHeight = 3 };

    static constexpr unsigned long ARCHIVE_APPLICATION = 0;
    static constexpr unsigned long ARCHIVE_ID = 135;
    static constexpr unsigned long ARCHIVE_VERSION = 1;
    static constexpr double DEFAULT_CQ_MAXIMUM = 0.05;

    // The instance, made on the first call from the active set.
    static ConfigC* Instance();
    // Deletes the instance; the next Instance makes a fresh one.
    static void Cleanup();
    // The values of the active set as its archive holds them now, whichever
    // set the instance was last loaded from.
    static void GetActiveSetCQ(CQControlT& control, double& maximum);

    ConfigC(const ConfigC&) = delete;
    ConfigC& operator=(const ConfigC&) = delete;

    // Reads both values of the proxy's set (empty proxy: the active set);
    // the defaults when its archive is missing, unreadable or of another
    // version. False when a record was there and could not be used.
    [[nodiscard]] bool Load(CCF::ConfigSetProxyPtrT& proxy);
    // Writes both values into the proxy's set; false when they could not be
    // written.
    [[nodiscard]] bool Store(CCF::ConfigSetProxyPtrT& proxy);

    CQControlT GetCQControl() const { return m_cqControl; }
    void SetCQControl(CQControlT control) { m_cqControl = control; }
    double GetCQMaximum() const { return m_cqMaximum; }
    void SetCQMaximum(double maximum) { m_cqMaximum = maximum; }

protected:
    // Loaded from the active set.
    ConfigC();
    ~ConfigC() override = default;

    void Init();

private:
    static ConfigC* m_poConfig;

    CQControlT m_cqControl = CQ_Off;
    double m_cqMaximum = DEFAULT_CQ_MAXIMUM;
};

} // namespace GBL
