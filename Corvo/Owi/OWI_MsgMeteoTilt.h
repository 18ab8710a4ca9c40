#pragma once
// Meteo and tilt sensor readings (message 16, binary only): each reading of
// an enabled kind that the external sensors' store announces is sent as it
// is stored. Made by the message table with message id 0 and rate 201; its
// meteo and tilt parts are switched on and off by configuration.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/Qdv/QDV_Data.h"

#include <memory>

namespace QSC::STA {
class CorvoStatusControllerC;
}

namespace OWI {

class MsgMeteoTiltDataC : public MsgBaseC {
public:
    // Attaches to the status controller's device data subject; without the
    // status controller (a broken invariant, reported) it sends nothing.
    MsgMeteoTiltDataC(bool binary, SubControllerC* subController, bool active, bool meteo, bool tilt);
    ~MsgMeteoTiltDataC() override;

    // Null (reported) without the status controller.
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);
    // The setup's parts are switched on.
    static void partsOn(MsgBaseC& message, const MsgSetupT& setup);
    static unsigned char partsOff(MsgBaseC& message, unsigned char parts);

    // The store announced the reading of the device with this key: RC_NA
    // when it cannot be read; a reading of a kind switched off is not sent.
    long update(unsigned short key, unsigned long param) override;
    void detach() override;
    // Binary instances only.
    [[nodiscard]] long output() override;

    unsigned char getParts() const { return m_parts; }
    const QDV::QDV_DATA& getReading() const { return m_reading; }

private:
    QSC::STA::CorvoStatusControllerC* m_statusController;
    unsigned char m_parts;
    QDV::QDV_DATA m_reading;
};

} // namespace OWI
