#pragma once
// The survey sentences: GGQ and GGK (WGS84 position with date, quality and
// heights) and LLQ and LLK (local grid position), and the one-shot LLK
// reply that reports a given position. GGQ and LLQ carry the
// three-dimensional coordinate quality, GGK and LLK a dilution of
// precision.
#include "Owi/Nmea/OWI_NMEA_Format.h"
#include "Owi/Nmea/OWI_NMEA_MsgNMEAPositionBase.h"

namespace OWI::NMEA {

class MsgGGQC : public MsgRecordSentenceC<SurveyRecordT, encodeGGQ> {
public:
    using MsgRecordSentenceC::MsgRecordSentenceC;

protected:
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;

    // The height reported: the grid height first, else the local
    // ellipsoidal one; cleared, only the local ellipsoidal one. Either way
    // the WGS84 height when no local one converts.
    bool m_preferGridHeight = true;
};

class MsgGGKC : public MsgNMEAPositionBaseC {
public:
    // `ptnlHeader`: the "$PTNL,GGK" form.
    MsgGGKC(unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active, bool ptnlHeader);
    MsgGGKC(unsigned char msgId, unsigned char rate, SubControllerC* subController, const QCF::NmeaMessageCfgT& entry,
            const char* talker, bool ptnlHeader);
    // The table's factory: variant 1 is the "$PTNL,GGK" form.
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);

    [[nodiscard]] long output() override;
    bool hasPtnlHeader() const { return m_ptnlHeader; }
    const SurveyRecordT& getRecord() const { return m_record; }

protected:
    void clearRecord() override { m_record = SurveyRecordT(); }
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;

private:
    SurveyRecordT m_record;
    bool m_ptnlHeader;
};

class MsgLLQC : public MsgRecordSentenceC<SurveyRecordT, encodeLLQ> {
public:
    using MsgRecordSentenceC::MsgRecordSentenceC;

protected:
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;
};

class MsgLLKC : public MsgRecordSentenceC<SurveyRecordT, encodeLLK> {
public:
    using MsgRecordSentenceC::MsgRecordSentenceC;

protected:
    void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;
};

using MsgLLKReplyC = MsgPositionReplyC<MsgLLKC>;

} // namespace OWI::NMEA
