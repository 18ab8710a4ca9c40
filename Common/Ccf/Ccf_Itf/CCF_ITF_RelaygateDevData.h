#pragma once
// Stored settings of the internet-gateway service device: how to reach the
// reference data service and the chosen service profile.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"

namespace CCF::ITF {

class RelaygateDevDataC : public RS232DevDataC {
public:
    enum eRelaygateSelection : unsigned char {
        SELECTION_NONE = 0,
        SELECTION_PHONE_NUMBER = 1,
        SELECTION_SERVER_ADDRESS = 2,
        SELECTION_FREQUENCY = 3,
        SELECTION_STATION_NUMBER = 4,
    };
    static constexpr unsigned short PHONE_NUMBER_SIZE = 31;
    static constexpr unsigned short SERVER_ADDRESS_SIZE = 21;

    // A stored value beyond the known selections reads as none.
    eRelaygateSelection getSelection() const;
    void setSelection(eRelaygateSelection selection) { m_selection = selection; }
    // Texts longer than 30 (phone number) or 20 (server address) characters
    // are a caller's fault: reported through the panic and cut.
    const char* getPhoneNumber() const { return m_phoneNumber; }
    void setPhoneNumber(const char* number);
    const char* getServerAdress() const { return m_serverAddress; }
    void setServerAdress(const char* address);
    double getFrequency() const { return m_frequency; }
    void setFrequency(double frequency) { m_frequency = frequency; }
    unsigned short getStationNumber() const { return m_stationNumber; }
    void setStationNumber(unsigned short station) { m_stationNumber = station; }
    unsigned char getProfile() const { return m_profile; }
    void setProfile(unsigned char profile) { m_profile = profile; }

protected:
    [[nodiscard]] long fields(RecordArchiveC& archive) override;

private:
    unsigned char m_selection = SELECTION_NONE;
    char m_phoneNumber[PHONE_NUMBER_SIZE] = {};
    char m_serverAddress[SERVER_ADDRESS_SIZE] = {};
    double m_frequency = 0.0;
    unsigned short m_stationNumber = 0;
    unsigned char m_profile = 0;
};

} // namespace CCF::ITF
