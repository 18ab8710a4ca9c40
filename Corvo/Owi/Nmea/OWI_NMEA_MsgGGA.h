#pragma once
// The GGA sentence (time, position, quality, satellites, HDOP, heights,
// age of corrections and reference station), and the one-shot GGA reply
// that reports a given position.
//
// Two settings serve the GGA that goes with a correction link: with
// require-active-input nothing is sent while no real-time input is active;
// with hold-last-position the position of the last sent sentence is
// repeated until the receiver has moved 50 m from it (horizontally, or
// upwards).
#include "Owi/Nmea/OWI_NMEA_Format.h"
#include "Owi/Nmea/OWI_NMEA_MsgNMEAPositionBase.h"
#include "Owi/Nmea/OWI_NMEA_PositionFields.h"

namespace OWI::NMEA {

class MsgGGAC : public MsgRecordSentenceC<GgaRecordT, encodeGGA> {
public:
    MsgGGAC(unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active,
            bool holdLastPosition = false, bool requireActiveInput = false);
    MsgGGAC(unsigned char msgId, unsigned char rate, SubControllerC* subController, const QCF::NmeaMessageCfgT& entry,
            const char* talker);

    long request(unsigned short event, unsigned long param) override;

protected:
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;

private:
    // The position, quality and heights of the sentence; false when the
    // position cannot be given in WGS84.
    void fillPosition(const POS::PositionC& position);
    // The hold-last-position rule: true when the last sent position was
    // copied into the record.
    bool holdLastPosition(const POS::PositionC& position);
    void fillStation(const POS::GPSMeasDataC& meas);

    bool m_holdLastPosition;
    bool m_requireActiveInput;
    GgaRecordT m_lastRecord;
    CoordinatesT m_lastPosition;
    bool m_haveLast = false;
};

using MsgGGAReplyC = MsgPositionReplyC<MsgGGAC>;

} // namespace OWI::NMEA
