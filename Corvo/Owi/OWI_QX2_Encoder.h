#pragma once
// The QX2 side of a port's output: turns the records that the messages,
// the request processor and the port's sub-controller fill into QX2 frames
// and writes each frame whole to the port's writer, then to an optional
// copy writer. Every frame is built in a buffer on the caller's stack, so
// calls from several tasks share nothing; the writers serialise the port.
//
// Each operation returns what the last writer returned (the frame length
// when no writer is set), RC_OVERFLOW when the body does not fit its frame
// (nothing is written then), or RC_NA when the record says the message is
// not to be sent.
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

class EncoderC {
public:
    // Frame buffers: most messages, and the block transfers and the
    // information list.
    static constexpr unsigned short BUFFER_SIZE = 1024;
    static constexpr unsigned short BLOCK_BUFFER_SIZE = 2824;

    explicit EncoderC(BSS::BIO::WriterC* portWriter);
    ~EncoderC();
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
    // One frame per satellite for the almanac and the ephemerides.
    long writeSatelliteData(const SatelliteDataRecT& record);
    // 250/2, the short form of 250/7.
    long writePositionOutput(const PositionQualityRecT& record);
    // 250/7; RC_NA (nothing sent) unless both the DOP and the velocity are valid.
    long writePositionAndQuality(const PositionQualityRecT& record);
    long writeVelocityAndDirection(const VelocityRecT& record);
    long writeTimeMark(uint32_t pulseParameter, uint16_t eventValue);

    // Settings.
    long writeDynamics(unsigned char dynamics);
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

private:
    long send(FrameC& frame);
    long writePosition(unsigned char subId, const PositionQualityRecT& record, bool withQuality);

    BSS::BIO::WriterC* m_portWriter;
    BSS::BIO::WriterC* m_copyWriter = nullptr;
};

} // namespace OWI::QX2
