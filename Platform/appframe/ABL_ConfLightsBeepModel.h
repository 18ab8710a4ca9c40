#pragma once
// The model of the lights and beep page: the screen illumination, the touch
// screen and the beep, each on or off, kept as a record of the framework in
// a configuration set and carried to the toolkit (GUI::SettingsC,
// RSC_Beep.h).
//
// Decisions of this stand-in:
// - The record (ABL_FrameworkRecordModel.h): key RECORD_KEY, version
//   RECORD_VERSION, holding the illumination, the touch screen and the beep
//   as bools, in this order.
// - The defaults: all on.
#include "appframe/ABL_FrameworkRecordModel.h"

namespace ABL {

class ConfLightsBeepModelC : public FrameworkRecordModelC {
public:
    static constexpr unsigned long RECORD_KEY = 2;
    static constexpr unsigned long RECORD_VERSION = 1;

    explicit ConfLightsBeepModelC(const CCF::ConfigSetProxyPtrT& proxy = {})
        : FrameworkRecordModelC(RECORD_KEY, RECORD_VERSION, proxy)
    {
    }

    bool IsScreenIlluminationOn() const { return m_illumination; }
    void SetScreenIlluminationOn(bool on) { m_illumination = on; }
    bool IsTouchScreenOn() const { return m_touchScreen; }
    void SetTouchScreenOn(bool on) { m_touchScreen = on; }
    bool IsBeepOn() const { return m_beep; }
    void SetBeepOn(bool on) { m_beep = on; }

    void ApplyToDisplay() const override;

protected:
    void SetDefaults() override;
    void Read(CPI::ArchiveC& archive) override;
    void Write(CPI::ArchiveC& archive) const override;

private:
    bool m_illumination = true;
    bool m_touchScreen = true;
    bool m_beep = true;
};

} // namespace ABL
