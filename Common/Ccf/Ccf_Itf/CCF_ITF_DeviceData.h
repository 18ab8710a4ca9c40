#pragma once
// Settings records of the devices that hang on a port, as kept in the device
// list. Each class writes its base's bytes first and then its own block;
// every block begins with 0 and the block's version. Texts are fixed-size
// blocks ending at their terminator; the bytes behind it are zeros.
#include "Cpi/CPI_ResultCodes.h"

#include <cstdint>

namespace CCF {
class RecordArchiveC;
}

namespace CCF::ITF {

// The serial settings a device controller applies to its port.
struct RS232PortSettingsT {
    bool local = true;
    bool parityEnabled = false;
    bool parityOdd = false;
    bool twoStopBits = false;
    unsigned char dataBits = 8;
    unsigned long baudRate = 115200;

    // The four options as bits 0 to 3 of one byte, data bits, baud rate.
    void fields(RecordArchiveC& archive);
};

class DeviceDataC {
public:
    virtual ~DeviceDataC() = default;
    // `length` holds the room on entry and the bytes used on return;
    // RC_IVPARAM when the record needs more room.
    [[nodiscard]] virtual long serialize2Buffer(unsigned short& length, unsigned char* buffer) = 0;
    // RC_NOTOK for a block of another version, RC_IVPARAM for a record longer
    // than `length`; `used` (when given) receives the bytes read.
    [[nodiscard]] virtual long deserializeFromBuffer(unsigned short length, const unsigned char* buffer, unsigned short* used) = 0;
};

class RS232DevDataC : public DeviceDataC {
public:
    static constexpr unsigned short REMOTE_ADDR_SIZE = 48;

    RS232DevDataC() = default;

    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) final;
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer, unsigned short* used) final;
    unsigned short getRecordSize();

    bool getOptLocal() const { return m_settings.local; }
    void setOptLocal(bool value) { m_settings.local = value; }
    bool getOptParityEnabled() const { return m_settings.parityEnabled; }
    void setOptParityEnabled(bool value) { m_settings.parityEnabled = value; }
    bool getOptParityOdd() const { return m_settings.parityOdd; }
    void setOptParityOdd(bool value) { m_settings.parityOdd = value; }
    bool getOptTwoStopBits() const { return m_settings.twoStopBits; }
    void setOptTwoStopBits(bool value) { m_settings.twoStopBits = value; }
    unsigned char getOptDataBits() const { return m_settings.dataBits; }
    void setOptDataBits(unsigned char value) { m_settings.dataBits = value; }
    unsigned long getBaudRate() const { return m_settings.baudRate; }
    void setBaudRate(unsigned long value) { m_settings.baudRate = value; }
    const RS232PortSettingsT& getPortSettings() const { return m_settings; }
    unsigned char getDeviceBridge() const { return m_deviceBridge; }
    void setDeviceBridge(unsigned char value) { m_deviceBridge = value; }
    const char* getRemoteBridgeAddr() const { return m_remoteBridgeAddr; }
    // Keeps at most 47 characters.
    void setRemoteBridgeAddr(const char* address);

protected:
    // The record's blocks, each derived record's after its base's: RC_NOTOK
    // for a block of another version, RC_IVPARAM for a record cut short.
    [[nodiscard]] virtual long fields(RecordArchiveC& archive);

private:
    RS232PortSettingsT m_settings;
    unsigned char m_deviceBridge = 0; // 0 none, 1 Bluetooth module
    char m_remoteBridgeAddr[REMOTE_ADDR_SIZE] = {};
};

class RadioDevDataC : public RS232DevDataC {
public:
    short getChannel() const { return m_channel; }
    void setChannel(short channel) { m_channel = channel; }

protected:
    [[nodiscard]] long fields(RecordArchiveC& archive) override;

private:
    short m_channel = 1;
};

class ExportJobDevDataC : public RS232DevDataC {
public:
    unsigned short getExportType() const { return m_exportType; }
    void setExportType(unsigned short type) { m_exportType = type; }

protected:
    [[nodiscard]] long fields(RecordArchiveC& archive) override;

private:
    unsigned short m_exportType = 0;
};

// The instruments' records are the export-job record under their own class,
// so that the factory can tell them apart.
class GeodimeterDevDataC : public ExportJobDevDataC {};
class ArvenaSpruceDevDataC : public ExportJobDevDataC {};
class ZeissRec500DevDataC : public ExportJobDevDataC {};
class SokkiaSDR33DevDataC : public ExportJobDevDataC {};

// A device driven by AT commands, with the address it connects to.
class CDDevDataC : public RS232DevDataC {
public:
    static constexpr unsigned short ADDRESS_SIZE = 48;

    const char* getAddress() const { return m_address; }
    void setAddress(const char* address);

protected:
    [[nodiscard]] long fields(RecordArchiveC& archive) override;

private:
    char m_address[ADDRESS_SIZE] = {};
};

class CnnctDevDataC : public CDDevDataC {
public:
    bool getAutoConnect() const { return m_autoConnect; }
    void setAutoConnect(bool on) { m_autoConnect = on; }

protected:
    [[nodiscard]] long fields(RecordArchiveC& archive) override;

private:
    bool m_autoConnect = true;
};

// The two leading bytes of a block, 0 and its version: written as given;
// read, RC_IVPARAM when the record ends before them and RC_NOTOK when the
// first is not 0. `version` receives the stored one.
[[nodiscard]] long blockHeader(RecordArchiveC& archive, unsigned char& version);
// The header of a block of one version: RC_NOTOK for another.
[[nodiscard]] long block(RecordArchiveC& archive, unsigned char version);
// A derived record's block behind its base's blocks (`base` their result):
// `own` lists the block's fields once the base and the header are in order.
template <class OwnT>
[[nodiscard]] long block(RecordArchiveC& archive, long base, unsigned char version, OwnT own)
{
    const long rc = base == CPI::RC_OK ? block(archive, version) : base;
    if (rc == CPI::RC_OK) {
        own();
    }
    return rc;
}

} // namespace CCF::ITF
