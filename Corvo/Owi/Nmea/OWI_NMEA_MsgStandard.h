#pragma once
// The standard NMEA sentences besides GGA: GLL (position and time), GNS
// (position with mode, satellites and heights), VTG (course and speed),
// GSA (dimension, satellites used, dilutions), GSV (every satellite in
// view, four to a sentence) and ZDA (current UTC date and time with the
// system time zone).
#include "Owi/Nmea/OWI_NMEA_MsgNMEAPositionBase.h"
#include "Owi/Nmea/OWI_NMEA_MsgRecords.h"

namespace OWI::NMEA {

class MsgGLLC : public MsgNMEAPositionBaseC {
public:
    using MsgNMEAPositionBaseC::MsgNMEAPositionBaseC;
    long output() override;
    const GllRecordT& getRecord() const { return m_record; }

protected:
    void clearRecord() override { m_record = GllRecordT(); }
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;

private:
    GllRecordT m_record;
};

class MsgGNSC : public MsgNMEAPositionBaseC {
public:
    using MsgNMEAPositionBaseC::MsgNMEAPositionBaseC;
    long output() override;
    const GnsRecordT& getRecord() const { return m_record; }

protected:
    void clearRecord() override { m_record = GnsRecordT(); }
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;

private:
    GnsRecordT m_record;
};

class MsgVTGC : public MsgNMEAPositionBaseC {
public:
    // Metres per second in knots (one knot is 1852 m an hour).
    static constexpr double KNOTS_PER_MPS = 3600.0 / 1852.0;

    using MsgNMEAPositionBaseC::MsgNMEAPositionBaseC;
    long output() override;
    const VtgRecordT& getRecord() const { return m_record; }

protected:
    void clearRecord() override { m_record = VtgRecordT(); }
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;

private:
    VtgRecordT m_record;
};

class MsgGSAC : public MsgNMEAPositionBaseC {
public:
    using MsgNMEAPositionBaseC::MsgNMEAPositionBaseC;
    long output() override;
    const GsaRecordT& getRecord() const { return m_record; }

protected:
    void clearRecord() override { m_record = GsaRecordT(); }
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;

private:
    GsaRecordT m_record;
};

// Sent whenever due, without the event filter; the position only decides
// whether it is due.
class MsgGSVC : public MsgNMEAPositionBaseC {
public:
    using MsgNMEAPositionBaseC::MsgNMEAPositionBaseC;
    long request(unsigned short event, unsigned long param) override;
    long output() override;
    const GsvRecordT& getRecord() const { return m_record; }

protected:
    void clearRecord() override { m_record = GsvRecordT(); }
    // The satellites in view from the status controller.
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;

private:
    GsvRecordT m_record;
};

// Sent on every call while output is enabled; no position is read.
class MsgZDAC : public MsgNMEAPositionBaseC {
public:
    using MsgNMEAPositionBaseC::MsgNMEAPositionBaseC;
    long request(unsigned short event, unsigned long param) override;
    long output() override;
    const ZdaRecordT& getRecord() const { return m_record; }

protected:
    void clearRecord() override { m_record = ZdaRecordT(); }
    // The current time and the system time zone.
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;

private:
    ZdaRecordT m_record;
};

} // namespace OWI::NMEA
