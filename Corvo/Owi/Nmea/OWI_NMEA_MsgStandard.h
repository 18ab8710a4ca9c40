#pragma once
// The standard NMEA sentences besides GGA: GLL (position and time), GNS
// (position with mode, satellites and heights), VTG (course and speed),
// GSA (dimension, satellites used, dilutions), GSV (every satellite in
// view, four to a sentence) and ZDA (current UTC date and time with the
// system time zone).
#include "Owi/Nmea/OWI_NMEA_Format.h"
#include "Owi/Nmea/OWI_NMEA_MsgNMEAPositionBase.h"

namespace OWI::NMEA {

class MsgGLLC : public MsgRecordSentenceC<GllRecordT, encodeGLL> {
public:
    using MsgRecordSentenceC::MsgRecordSentenceC;

protected:
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;
};

class MsgGNSC : public MsgRecordSentenceC<GnsRecordT, encodeGNS> {
public:
    using MsgRecordSentenceC::MsgRecordSentenceC;

protected:
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;
};

class MsgVTGC : public MsgRecordSentenceC<VtgRecordT, encodeVTG> {
public:
    // Metres per second in knots (one knot is 1852 m an hour).
    static constexpr double KNOTS_PER_MPS = 3600.0 / 1852.0;

    using MsgRecordSentenceC::MsgRecordSentenceC;

protected:
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;
};

class MsgGSAC : public MsgRecordSentenceC<GsaRecordT, encodeGSA> {
public:
    using MsgRecordSentenceC::MsgRecordSentenceC;

protected:
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;
};

// Sent whenever due, without the event filter; the position only decides
// whether it is due.
class MsgGSVC : public MsgRecordSentenceC<GsvRecordT, encodeGSV> {
public:
    using MsgRecordSentenceC::MsgRecordSentenceC;
    long request(unsigned short event, unsigned long param) override;

protected:
    // The satellites in view from the status controller.
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;
};

// Sent on every call while output is enabled; no position is read.
class MsgZDAC : public MsgRecordSentenceC<ZdaRecordT, encodeZDA> {
public:
    using MsgRecordSentenceC::MsgRecordSentenceC;
    long request(unsigned short event, unsigned long param) override;

protected:
    // The current time and the system time zone.
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;
};

} // namespace OWI::NMEA
