/*
 * Adds a radio channel to the serial proxy and supplies the concrete proxies for the different
 * kinds of radio. setChannel checks the kind's limits, sends the channel to the radio and then
 * stores it. getChannel asks the radio only outside a short time window and otherwise answers from
 * the stored value; a successful set or radio read renews that window. The concrete classes
 * contribute a name, a visit method, a controller maker and their channel limits, and some also
 * forward queries to their own controller type.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyVisitor.h"
#include "Cdv/Cdv_Com/CDV_COM_DevControllerMaker.h"
#include "Cdv/Cdv_Com/CDV_COM_ATRXM500Controller.h"
#include "Cdv/Cdv_Com/CDV_COM_FrameRadio.h"
#include "Cdv/Cdv_Com/CDV_COM_SLRadio.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CCF::ITF {

namespace {

constexpr int64_t CHANNEL_READ_WINDOW_MS = 1500;

int64_t nowMs()
{
    return BSS::TIM::GpsC::getCurrentTime().getTotalMs();
}

} // namespace

RadioProxyC::RadioProxyC(DeviceProxyCollectionC* collection) : RS232ProxyC(collection)
{
    setName(u"Radio");
}

void RadioProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitRadio(this);
}

// The narrower return type gives access to the channel without a cast, while the code in
// RS232ProxyC reaches the serial settings in the same object.
RadioDevDataC* RadioProxyC::getDeviceData(bool load)
{
    return dataOnDemand<RadioDevDataC>(load);
}

CDV::COM::RadioBaseC* RadioProxyC::getRadioController()
{
    return getController<CDV::COM::RadioBaseC>();
}

// Both ends belong to the window: opened at 10000, it runs to 11500, so a read at 11500 is
// answered from the store and one at 11501 goes to the radio.
void RadioProxyC::renewReadWindow()
{
    m_readWindowStart = nowMs();
    m_readWindowEnd = m_readWindowStart + CHANNEL_READ_WINDOW_MS;
}

long RadioProxyC::setChannel(short channel)
{
    BSS::TSK::GuardC guard(m_mutex);
    RadioDevDataC* data = getDeviceData(true);
    // The limits are inclusive and come from the concrete class: with 0 to 15, channel 15 passes
    // and 16 is turned away before the radio is contacted.
    if (channel < getMinChannel() || channel > getMaxChannel()) {
        return CPI::RC_IVPARAM;
    }
    if (CDV::COM::RadioBaseC* controller = getRadioController()) {
        const long rc = controller->setChannel(channel);
        // A refusal leaves both the stored channel and the read window untouched.
        if (rc != CPI::RC_OK) {
            return rc;
        }
    }
    // A channel just set counts as freshly read, so a poll right after it does not go to the
    // radio.
    renewReadWindow();
    data->setChannel(channel);
    return CPI::RC_OK;
}

long RadioProxyC::getChannel(short& channel)
{
    BSS::TSK::GuardC guard(m_mutex);
    CDV::COM::RadioBaseC* controller = getRadioController();
    const int64_t now = nowMs();
    // The initial window, 0 to -1, is empty, so the first call asks the radio. The test against
    // the start covers a clock that was set back: without it, reads would be held off until the
    // old end came round again.
    if (controller != nullptr && (now < m_readWindowStart || now > m_readWindowEnd)) {
        short answered = 0;
        const long rc = controller->getChannel(answered);
        if (rc == CPI::RC_OK) {
            renewReadWindow();
            getDeviceData(true)->setChannel(answered);
            channel = answered;
            return rc;
        }
        // RC_NA falls through to the stored channel. The window is not renewed then, so the next
        // call asks the radio again.
        if (rc != CPI::RC_NA) {
            // A radio that failed to answer says nothing about its channel:
            // the stored one stays.
            return rc;
        }
    }
    // Uses the existing object without asking for a load; if there is none, `channel` stays
    // unwritten.
    RadioDevDataC* data = static_cast<RadioDevDataC*>(getDeviceDataPtr());
    if (data == nullptr) {
        return CPI::RC_NA;
    }
    channel = data->getChannel();
    return CPI::RC_OK;
}

PacCrestRadioProxyC::PacCrestRadioProxyC(DeviceProxyCollectionC* collection) : RadioProxyC(collection)
{
    setName(u"PacificCrest PDL");
}

void PacCrestRadioProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitPacCrestRadio(this);
}

// The maker method is passed as a pointer, so a concrete class only chooses which controller is
// built for the port.
CDV::COM::DevControllerC* PacCrestRadioProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    return makeController(&CDV::COM::DevControllerMakerI::makePacCrest, port);
}

long PacCrestRadioProxyC::getSignalStrength(short& strength)
{
    return callController<CDV::COM::PacCrestControllerC>(CPI::RC_NA, &CDV::COM::PacCrestControllerC::getSignalStrength,
                                                         strength);
}

Sat3ASRadioProxyC::Sat3ASRadioProxyC(DeviceProxyCollectionC* collection) : RadioProxyC(collection)
{
    setName(u"Satelline 3AS");
}

void Sat3ASRadioProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitSat3ASRadio(this);
}

CDV::COM::DevControllerC* Sat3ASRadioProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    return makeController(&CDV::COM::DevControllerMakerI::makeSat3AS, port);
}

// The proxy stores no frequency, so there is no older value to answer with, only the fallback
// RC_NA.
long Sat3ASRadioProxyC::getChanFreq(double& frequency)
{
    return callController<CDV::COM::Sat3ASControllerC>(CPI::RC_NA, &CDV::COM::Sat3ASControllerC::getChanFreq,
                                                       frequency);
}

long Sat3ASRadioProxyC::getCenterFreq(double& frequency)
{
    return callController<CDV::COM::Sat3ASControllerC>(CPI::RC_NA, &CDV::COM::Sat3ASControllerC::getCenterFreq,
                                                       frequency);
}

long Sat3ASRadioProxyC::getVersion(char* buffer, unsigned short size)
{
    return callController<CDV::COM::Sat3ASControllerC>(CPI::RC_NA, &CDV::COM::Sat3ASControllerC::getVersion, buffer,
                                                       size);
}

// Channels start at 1 for this kind, so setChannel(0), which the kinds with 0 to 15 accept, gives
// RC_IVPARAM here.
ATRXM500RadioProxyC::ATRXM500RadioProxyC(DeviceProxyCollectionC* collection) : RadioProxyC(collection)
{
    setName(u"ATRXM500");
}

void ATRXM500RadioProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitATRXM500Radio(this);
}

CDV::COM::DevControllerC* ATRXM500RadioProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    return makeController(&CDV::COM::DevControllerMakerI::makeATRXM500, port);
}

Sat2ASxRadioProxyC::Sat2ASxRadioProxyC(DeviceProxyCollectionC* collection) : RadioProxyC(collection)
{
    setName(u"Satelline 2ASx");
}

void Sat2ASxRadioProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitSat2ASxRadio(this);
}

// Shares makeSat2AS with Sat2ASxeRadioProxyC; only the last argument tells the two apart, so the
// flags must not be swapped.
CDV::COM::DevControllerC* Sat2ASxRadioProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    return makeController(&CDV::COM::DevControllerMakerI::makeSat2AS, port, false);
}

PacCrRFMRadioProxyC::PacCrRFMRadioProxyC(DeviceProxyCollectionC* collection) : RadioProxyC(collection)
{
    setName(u"PacificCrest RFM");
}

void PacCrRFMRadioProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitPacCrRFMRadio(this);
}

CDV::COM::DevControllerC* PacCrRFMRadioProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    return makeController(&CDV::COM::DevControllerMakerI::makePacCrRFM, port);
}

Sat2ASxeRadioProxyC::Sat2ASxeRadioProxyC(DeviceProxyCollectionC* collection) : RadioProxyC(collection)
{
    setName(u"Satelline 2ASxe");
}

void Sat2ASxeRadioProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitSat2ASxeRadio(this);
}

CDV::COM::DevControllerC* Sat2ASxeRadioProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    return makeController(&CDV::COM::DevControllerMakerI::makeSat2AS, port, true);
}

} // namespace CCF::ITF
