#pragma once
// The QX2 side of a port's output: turns the records that the messages,
// the request processor and the port's sub-controller fill into QX2 frames
// and writes each frame whole to the port's writer, then to an optional
// copy writer. Every frame is built in a buffer on the caller's stack, so
// calls from several tasks share nothing; the writers serialise the port.
//
// The request operations of HiConsumerC that it overrides write the message
// of the same kind from the request's record; messages whose body has a
// request's layout are written from that request's record as well.
//
// Each operation returns what the last writer returned (the frame length
// when no writer is set), RC_OVERFLOW when the body does not fit its frame
// (nothing is written then), or RC_NA when the record says the message is
// not to be sent.
#include "Owi/OWI_HiConsumer.h"
#include "Owi/OWI_MessageRecords.h"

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
namespace QDV {
struct QDV_DATA;
}
namespace QSC::EVT {
struct ExtEventRawT;
}

namespace OWI::QX2 {

class FrameC;

class EncoderC : public HiConsumerC {
public:
    // Frame buffers: most messages, and the block transfers and the
    // information list.
    static constexpr unsigned short BUFFER_SIZE = 1024;
    static constexpr unsigned short BLOCK_BUFFER_SIZE = 2824;

    explicit EncoderC(BSS::BIO::WriterC* portWriter);
    // Every write answers what the port's writer said: RC_OK, or the length
    // from writers that count bytes, when the message went out; an RC code
    // when it did not (RC_OVERFLOW: the body did not fit, nothing sent).
    static bool isSent(long result) { return result >= 0 && result <= 0xFFFF; }
    // Several writes answer one request: it went out only when every write
    // did, so the first refusal stands, and a write that had nothing to send
    // (RC_NA) changes nothing. `result` starts as RC_NA.
    static void keepFirstRefusal(long& result, long written);
    ~EncoderC() override;
    EncoderC(const EncoderC&) = delete;
    EncoderC& operator=(const EncoderC&) = delete;

    void setCopyWriter(BSS::BIO::WriterC* writer) { m_copyWriter = writer; }

    // Replies and notices.
    long writeAcknowledge(unsigned char id, unsigned char subId, unsigned char result);
    long writeClosing();
    long writeInterfaceInfo(const InterfaceInfoRecT& record);
    long writeOutputSetting(unsigned char portMaskBit);
    long writePowerStatus(const PowerStatusRecT& record);
    long writeMemoryStatus(const MemoryStatusRecT& record);
    long writePortSettings(unsigned char port, const CCF::ITF::RS232PortSettingsT& settings);
    long writePowerConfig(const PowerConfigRecT& record);
    long writePositionRate(unsigned char rateCode);
    long writeRingBufferCatalogue(const uint8_t (&enabled)[10]);

    // Periodic and polled data.
    long writeSatelliteVisibility(const SatelliteVisibilityRecT& record);
    // Message 5 for event input 1, 6 for the others; without an event the
    // body is the flags byte 0.
    long writeEventData(const QSC::EVT::ExtEventRawT* event, unsigned char input);
    long writeObservation(const POS_OBSERVATION& observation, bool withDoppler);
    // Meteo (kind 2) or tilt (kind 3) reading.
    long writeMeteoTiltData(const QDV::QDV_DATA& reading);
    // One frame per satellite for the almanac and the ephemerides: sent
    // only when every frame went out (the first failure otherwise).
    [[nodiscard]] long writeSatelliteData(const SatelliteDataRecT& record);
    // 250/2, the short form of 250/7.
    long writePositionOutput(const PositionQualityRecT& record);
    // 250/7; RC_NA (nothing sent) unless both the DOP and the velocity are valid.
    [[nodiscard]] long writePositionAndQuality(const PositionQualityRecT& record);
    long writeVelocityAndDirection(const VelocityRecT& record);
    long writeTimeMark(uint32_t pulseParameter, uint16_t eventValue);

    // Settings.
    long writeAntennaHeight(const AhtRequestT& record);         // 250/128
    long writeAntennaType(const AntRequestT& record);           // 250/129
    long writeRawDataLogging(const LogRequestT& record);        // 250/134
    long writeRtkConfig(const RtkRequestT& record);             // 250/147
    long writeObservationOptions(const OpcRequestT& record);    // 250/155
    long writeRingBufferConfig(const RbfRequestT& record);      // 250/162
    long writeControl(const CtlRequestT& record);               // 250/165
    long writeConfiguration(const CfgRequestT& record);         // 250/167
    long writeMeasurementConfig(const CmdRequestT& record);     // 250/176
    long writeDeviceConfiguration(const DcfRequestT& record);   // 250/171
    long writeDeviceControl(const DctRequestT& record);         // 250/173
    long writeDynamics(unsigned char dynamics);
    // 250/175: in the layout of the request that sets it.
    long writePostProcessingRef(const PprRequestT& record);
    long writeCurrentConfiguration(const CurrentConfigurationRecT& record);
    long writeDevicePortList(const DevicePortListRecT& record);

    // Listings and block transfers.
    long writeDirectory(const DirectoryPageT& page);
    // Entries are added while the frame fits; the count says how many went.
    long writeInformationList(const InformationListHeadT& head,
                              const std::vector<CSC::AXC::SystemInformationEntryT>& entries);
    long writeFileBlock(const FileBlockRecT& record, const unsigned char* data, unsigned short length);
    long writeJobBlock(const JobBlockRecT& record, const unsigned char* data, unsigned short length);
    long writeRingBufferBlock(const RingBufferBlockRecT& record, const unsigned char* data, unsigned short length);
    // 133: the parts the record's flags name.
    long writeTimeDateInitialPosition(const IniRequestT& record);
    long writeSatelliteTracking(const CutRequestT& record); // 134
    long writeUserDefinition(const UsrRequestT& record);    // 250/149
    long writeGeoDatabase(const GdbRequestT& record);       // 250/174

    // Request operations that write their message: 133, 134, 250/149, 250/167
    // (the mode byte after ASCII mode always present), 250/174.
    void procINI(const IniRequestT& record) override;
    void procCUT(const CutRequestT& record) override;
    void procUSR(const UsrRequestT& record) override;
    void procCFG(const CfgRequestT& record) override;
    void procGDB(const GdbRequestT& record) override;

private:
    long send(FrameC& frame);
    long writeConfigurationLayout(const CfgRequestT& record, bool asciiValueAlways);
    long writePosition(unsigned char subId, const PositionQualityRecT& record, bool withQuality);

    BSS::BIO::WriterC* m_portWriter;
    BSS::BIO::WriterC* m_copyWriter = nullptr;
};

} // namespace OWI::QX2
