#include "Ccf/CCF_RemoteKeyboardDisplayConfig.h"

#include "Ccf/CCF_CommonConfigurator.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CCF {

namespace {
constexpr unsigned char FORMAT = 1;
constexpr int LEVEL_MIDDLE = 50;
constexpr int LEVEL_STEP = 10;
constexpr int MAX_STEP = 5;
} // namespace

long RemoteKeyboardDisplayConfigC::get(ConfigSetProxyPtrT)
{
    return get();
}

long RemoteKeyboardDisplayConfigC::get()
{
    CommonConfiguratorC* configurator = CommonConfiguratorC::getCommonConfigurator();
    return configurator != nullptr ? configurator->getRxSettings(*this) : CPI::RC_NOTOK;
}

long RemoteKeyboardDisplayConfigC::activate(ConfigSetProxyPtrT, bool notify)
{
    return activate(notify);
}

long RemoteKeyboardDisplayConfigC::activate(bool)
{
    CommonConfiguratorC* configurator = CommonConfiguratorC::getCommonConfigurator();
    return configurator != nullptr ? configurator->setRxSettings(*this) : CPI::RC_NOTOK;
}

long RemoteKeyboardDisplayConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < WRITE_ROOM) {
        return CPI::RC_IVPARAM;
    }
    buffer[0] = FORMAT;
    buffer[1] = TOUCH_UNDETERMINED; // the device's to tell, never ours
    buffer[2] = m_bFirst ? 1 : 0;
    buffer[3] = m_uiSecond;
    buffer[4] = m_uiFifth;
    buffer[5] = m_uiFourth;
    buffer[6] = static_cast<unsigned char>(static_cast<signed char>((m_uiLevel - LEVEL_MIDDLE) / LEVEL_STEP));
    buffer[7] = m_uiThird;
    buffer[8] = m_uiSixth;
    buffer[9] = m_uiSeventh;
    length = SERIAL_SIZE;
    return CPI::RC_OK;
}

long RemoteKeyboardDisplayConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < SERIAL_SIZE) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] == 0) {
        return CPI::RC_NOTOK;
    }
    m_uiTouchScreen = buffer[1];
    m_bFirst = buffer[2] != 0;
    m_uiSecond = buffer[3];
    m_uiFifth = buffer[4];
    m_uiFourth = buffer[5];
    int step = static_cast<signed char>(buffer[6]);
    if (step < -MAX_STEP || step > MAX_STEP) {
        step = 0;
    }
    m_uiLevel = static_cast<unsigned char>(step * LEVEL_STEP + LEVEL_MIDDLE);
    m_uiThird = buffer[7];
    m_uiSixth = buffer[8];
    m_uiSeventh = buffer[9];
    return CPI::RC_OK;
}

long RemoteKeyboardDisplayConfigC::getTouchScreenAvailability(bool* available) const
{
    if (m_uiTouchScreen == TOUCH_UNDETERMINED) {
        return CPI::RC_NA;
    }
    *available = m_uiTouchScreen != 0;
    return CPI::RC_OK;
}

} // namespace CCF
