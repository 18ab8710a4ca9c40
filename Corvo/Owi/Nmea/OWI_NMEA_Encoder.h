#pragma once
// The text side of a port's output: completes sentences whose body the
// message printers have put into a work buffer ("$" and header in front, a
// comma between, "*", two checksum digits, CR LF behind) and writes each
// finished sentence whole, with one write, to the port's writer and then to
// an optional second writer. No lock of its own: the callers serialise the
// output of a port.
//
// The encode operations print the text body of one outside-world message
// from the record that the message classes fill (the same records the QX2
// encoder writes; OWI_MessageRecords.h, OWI_Requests.h), frame it as
// "$PKVAR,<code>,<body>*hh" and write it. Each returns the sentence length,
// or a failure with nothing written: CPI::RC_OVERFLOW when the sentence does
// not fit its work buffer, CPI::RC_IVPARAM when a text field holds a
// character that would break the sentence for a reader (',', '*', CR, LF),
// a number is out of its field or an angle cannot be printed, CPI::RC_NA when
// the record says the message is not to be sent.
#include "Owi/OWI_MessageRecords.h"
#include "Owi/OWI_Requests.h"

#include <vector>

namespace BSS::BIO {
class WriterC;
}
namespace CCF::ITF {
struct RS232PortSettingsT;
}
namespace CSC::AXC {
struct SystemInformationEntryT;
}
namespace QSC::EVT {
struct ExtEventRawT;
}

namespace OWI::NMEA {

class EncoderC {
public:
    // Work buffers of the body printers: most sentences, and those that
    // carry file, job or ring-buffer data, the system information, the
    // message log, user-defined formats or observations.
    static constexpr unsigned short BUFFER_SIZE = 1000;
    static constexpr unsigned short LARGE_BUFFER_SIZE = 2800;
    // Where the body starts: behind "$PKVAR,XYZ," and behind "$GPXYZ," or "$TTXYZ,".
    static constexpr unsigned short MAKER_BODY_OFFSET = 11;
    static constexpr unsigned short TALKER_BODY_OFFSET = 7;
    // "*", two checksum digits, CR, LF.
    static constexpr unsigned short TRAILER_SIZE = 5;

    explicit EncoderC(BSS::BIO::WriterC* writer = nullptr) { init(writer); }

    // First writer `writer`, no second writer.
    void init(BSS::BIO::WriterC* writer);
    // Neither writer: the encoder writes nothing any more.
    void clear();
    void setSecondWriter(BSS::BIO::WriterC* writer) { m_second = writer; }

    // Complete a sentence whose body lies in `buffer` from the body offset
    // up to `bodyEnd`: with `makerHeader` "$PKVAR,<code>", otherwise
    // "$GP<code>"; the talker form puts "$<talker><code>" in front. Codes are
    // three letters, talkers two (longer ones are cut, shorter ones padded
    // in front with blanks, so the header always has its fixed length).
    // Return the sentence length, bodyEnd + 5, or 0 when that exceeds
    // `capacity` (nothing is changed then).
    static unsigned short frameSentence(const char* code, bool makerHeader, unsigned short bodyEnd, char* buffer,
                                        unsigned short capacity);
    static unsigned short frameTalkerSentence(const char* code, const char* talker, unsigned short bodyEnd,
                                              char* buffer, unsigned short capacity);

    // Write a finished sentence to the writers that are set, first writer
    // first; returns `length`, or 0 when the first writer refused it (0
    // writes nothing).
    unsigned short writeSentence(const char* sentence, unsigned short length);
    // The acknowledgement of a text request: "$PKVAR,ACK,<code>,<result>"
    // with checksum and line end, written to the writers; returns its length.
    unsigned short sendAck(const char* code, unsigned char result);

    // Replies to one-shot requests and settings.
    long encodeAHT(const AhtRequestT& record);
    long encodeANT(const AntRequestT& record);
    long encodeBAT(const PowerStatusRecT& record);
    long encodeCFG(const CfgRequestT& record);
    long encodeCMD(const CmdRequestT& record);
    long encodeCNF(const CurrentConfigurationRecT& record);
    long encodeCTL(const CtlRequestT& record);
    long encodeCUT(const CutRequestT& record);
    long encodeDCF(const DcfRequestT& record);
    long encodeDCT(const DctRequestT& record);
    long encodeDPM(const DevicePortListRecT& record);
    long encodeDYN(unsigned char dynamics);
    long encodeGDB(const GdbRequestT& record);
    long encodeINI(const IniRequestT& record);
    long encodeLOG(const LogRequestT& record);
    long encodeMST(const MemoryStatusRecT& record);
    long encodeOPC(const OpcRequestT& record);
    long encodePPR(const PprRequestT& record);
    long encodePRT(unsigned char port, const CCF::ITF::RS232PortSettingsT& settings);
    long encodePUR(unsigned char rateCode);
    long encodePWR(const PowerConfigRecT& record);
    long encodeRBC(const uint8_t (&enabled)[10]);
    long encodeRBF(const RbfRequestT& record);
    // `positionValid`: the reference position is known (link kinds 0 and 3).
    long encodeRTK(const RtkRequestT& record, bool positionValid);
    long encodeUSR(const UsrRequestT& record);

    // Positions, observations, time and events.
    long encodePOS(const PositionQualityRecT& record);
    // RC_NA (nothing written) unless the velocity is valid.
    [[nodiscard]] long encodeTPV(const PositionQualityRecT& record);
    long encodeVEL(const VelocityRecT& record);
    long encodeSOB(const POS_OBSERVATION& observation, bool withDoppler);
    // `utcNow`: the time and date the sentence reports.
    long encodeSVP(const SatelliteVisibilityRecT& record, const MessageTimeT& utcNow);
    // "EI1" or "EI2" by the event input (1 to 9).
    [[nodiscard]] long encodeEI(const QSC::EVT::ExtEventRawT& event, unsigned char input);
    long encodeHPT(uint32_t pulseParameter, uint16_t eventValue);
    long encodeRTD(const RealTimeStatusRecT& record);
    long encodeRTP(const ReferenceStationPositionRecT& record);
    long encodeMSG(const MessageLogPageT& page);
    // "U00" to "U99": the user's text as the body. Without the header only
    // the body onwards is written (body, "*", checksum of the whole
    // sentence, CR LF).
    [[nodiscard]] long encodeUserDefined(const char* text, unsigned char number, bool withHeader);

    // Listings and block transfers (the data bytes go unchanged behind the
    // length field).
    long encodeDIR(const DirectoryPageT& page);
    // Entries go in while the sentence fits; the count says how many went.
    long encodeINF(const InformationListHeadT& head, const std::vector<CSC::AXC::SystemInformationEntryT>& entries);
    long encodeDLF(const FileBlockRecT& record, const unsigned char* data, unsigned short length);
    long encodeJOB(const JobBlockRecT& record, const unsigned char* data, unsigned short length);
    long encodeRBD(const RingBufferBlockRecT& record, const unsigned char* data, unsigned short length);

private:

    BSS::BIO::WriterC* m_first = nullptr;
    BSS::BIO::WriterC* m_second = nullptr;
};

} // namespace OWI::NMEA
