#pragma once
// The model of the display page: the decimal places of distances and
// angles, the order of grid coordinates (0 easting first, 1 northing
// first) and the update rate of the measuring screens (milliseconds, a
// 16-bit value), kept as a record of the framework in a configuration set;
// the decimals and the order are carried to the toolkit (GUI_Config.h).
//
// Decisions of this stand-in:
// - The record (ABL_FrameworkRecordModel.h): key RECORD_KEY, version
//   RECORD_VERSION, holding the distance and angle decimals and the grid
//   order as longs, then the update rate as a short, in this order.
// - The defaults: 3 distance decimals, 4 angle decimals, easting first,
//   1000 ms.
// - The update rate is the receiver's to use (the survey application base
//   ties it to the position rate); the toolkit has no use for it.
#include "appframe/ABL_FrameworkRecordModel.h"

namespace ABL {

class ConfigDisplayModelC : public FrameworkRecordModelC {
public:
    static constexpr unsigned long RECORD_KEY = 3;
    static constexpr unsigned long RECORD_VERSION = 1;

    explicit ConfigDisplayModelC(const CCF::ConfigSetProxyPtrT& proxy = {})
        : FrameworkRecordModelC(RECORD_KEY, RECORD_VERSION, proxy)
    {
    }

    long GetDecimalsDistance() const { return m_decimalsDistance; }
    void SetDecimalsDistance(long places) { m_decimalsDistance = places; }
    long GetDecimalsAngle() const { return m_decimalsAngle; }
    void SetDecimalsAngle(long places) { m_decimalsAngle = places; }
    long GetGridOrder() const { return m_gridOrder; }
    void SetGridOrder(long order) { m_gridOrder = order; }
    short GetUpdateRate() const { return m_updateRate; }
    void SetUpdateRate(short milliseconds) { m_updateRate = milliseconds; }

    void ApplyToDisplay() const override;

protected:
    void SetDefaults() override;
    void Read(CPI::ArchiveC& archive) override;
    void Write(CPI::ArchiveC& archive) const override;

private:
    long m_decimalsDistance = 3;
    long m_decimalsAngle = 4;
    long m_gridOrder = 0;
    short m_updateRate = 1000;
};

} // namespace ABL
