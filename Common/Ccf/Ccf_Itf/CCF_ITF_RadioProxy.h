#pragma once
// Proxies of radio modems. The channel reaches the radio only through
// setChannel; a channel read from the radio is trusted for 1.5 s, so that
// screens polling it do not keep the radio busy.
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"

#include <cstdint>

namespace CDV::COM {
class RadioBaseC;
}

namespace CCF::ITF {

class RadioProxyC : public RS232ProxyC {
public:
    explicit RadioProxyC(DeviceProxyCollectionC* collection);

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 9; }
    unsigned short getDeviceType() override { return 0; }
    RadioDevDataC* getDeviceData(bool load) override;
    bool mayHaveBridgeDevice() override { return false; }
    virtual short getMinChannel() = 0;
    virtual short getMaxChannel() = 0;

    // RC_IVPARAM outside the kind's channel range.
    [[nodiscard]] long setChannel(short channel);
    // The radio's channel, else (no radio, read within the last 1.5 s, or
    // the radio cannot say) the stored one. A radio's error is returned and
    // leaves `channel` and the stored channel as they were.
    [[nodiscard]] long getChannel(short& channel);

protected:
    CDV::COM::RadioBaseC* getRadioController();

private:
    void renewReadWindow();

    // GPS milliseconds during which the stored channel is answered.
    int64_t m_readWindowStart = 0;
    int64_t m_readWindowEnd = -1;
};

class PacCrestRadioProxyC : public RadioProxyC {
public:
    explicit PacCrestRadioProxyC(DeviceProxyCollectionC* collection);

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 10; }
    unsigned short getDeviceType() override { return 1001; }
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    short getMinChannel() override { return 0; }
    short getMaxChannel() override { return 15; }

    [[nodiscard]] long getSignalStrength(short& strength);
};

class Sat3ASRadioProxyC : public RadioProxyC {
public:
    explicit Sat3ASRadioProxyC(DeviceProxyCollectionC* collection);

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 11; }
    unsigned short getDeviceType() override { return 1005; }
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    short getMinChannel() override { return -80; }
    short getMaxChannel() override { return 80; }

    [[nodiscard]] long getChanFreq(double& frequency);
    [[nodiscard]] long getCenterFreq(double& frequency);
    [[nodiscard]] long getVersion(char* buffer, unsigned short size);
};

class ATRXM500RadioProxyC : public RadioProxyC {
public:
    explicit ATRXM500RadioProxyC(DeviceProxyCollectionC* collection);

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 21; }
    unsigned short getDeviceType() override { return 1000; }
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    short getMinChannel() override { return 1; }
    short getMaxChannel() override { return 40; }
};

class Sat2ASxRadioProxyC : public RadioProxyC {
public:
    explicit Sat2ASxRadioProxyC(DeviceProxyCollectionC* collection);

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 22; }
    unsigned short getDeviceType() override { return 1003; }
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    short getMinChannel() override { return 0; }
    short getMaxChannel() override { return 15; }
};

class PacCrRFMRadioProxyC : public RadioProxyC {
public:
    explicit PacCrRFMRadioProxyC(DeviceProxyCollectionC* collection);

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 23; }
    unsigned short getDeviceType() override { return 1002; }
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    short getMinChannel() override { return 0; }
    short getMaxChannel() override { return 15; }
};

class Sat2ASxeRadioProxyC : public RadioProxyC {
public:
    explicit Sat2ASxeRadioProxyC(DeviceProxyCollectionC* collection);

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 24; }
    unsigned short getDeviceType() override { return 1004; }
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    short getMinChannel() override { return -80; }
    short getMaxChannel() override { return 80; }
};

} // namespace CCF::ITF
