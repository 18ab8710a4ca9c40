/*
 * Carries the keyboard and display settings of a remote device between this object, the device and
 * a message payload. `get` and `activate` hand the object to the common configurator, which fills
 * it or takes it over; neither keeps anything here beyond the members. `fields` is the single
 * field list that both the writing and the reading path run through, so its order is the byte
 * order of the payload.
 */
#include "Ccf/CCF_RemoteKeyboardDisplayConfig.h"

#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_RecordArchive.h"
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
    // Without a configurator the call ends in RC_NOTOK and the members keep their values.
    CommonConfiguratorC* configurator = CommonConfiguratorC::getCommonConfigurator();
    return configurator != nullptr ? configurator->getRxSettings(*this) : CPI::RC_NOTOK;
}

long RemoteKeyboardDisplayConfigC::activate(ConfigSetProxyPtrT, bool notify)
{
    return activate(notify);
}

long RemoteKeyboardDisplayConfigC::activate(bool)
{
    // `notify` has no effect here: both overloads end in the same configurator call.
    CommonConfiguratorC* configurator = CommonConfiguratorC::getCommonConfigurator();
    return configurator != nullptr ? configurator->setRxSettings(*this) : CPI::RC_NOTOK;
}

// The format, whether the device has a touch screen (written unknown: the
// device's to tell, never ours), the settings with the level as a signed
// step of 10 % around 50 %; a step beyond 5 reads as 50 %.
void RemoteKeyboardDisplayConfigC::fields(RecordArchiveC& archive)
{
    uint8_t format = FORMAT;
    archive.field(format);
    uint8_t touch = TOUCH_UNDETERMINED;
    archive.field(touch);
    archive.field(m_bFirst);
    archive.field(m_uiSecond);
    archive.field(m_uiFifth);
    archive.field(m_uiFourth);
    // The division drops the remainder: 70 gives 2, 20 gives -3 (stored as byte 253), and 75 gives
    // 2, which reads back as 70. When reading, this value is only a placeholder that the next line
    // overwrites.
    auto step = static_cast<uint8_t>(static_cast<signed char>((m_uiLevel - LEVEL_MIDDLE) / LEVEL_STEP));
    archive.field(step);
    archive.field(m_uiThird);
    archive.field(m_uiSixth);
    archive.field(m_uiSeventh);
    if (archive.isReading() && archive.isOk()) {
        m_uiTouchScreen = touch;
        const int read = static_cast<signed char>(step);
        m_uiLevel = static_cast<unsigned char>((read < -MAX_STEP || read > MAX_STEP ? 0 : read) * LEVEL_STEP + LEVEL_MIDDLE);
    }
}

long RemoteKeyboardDisplayConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    // `length` is the room on entry and the bytes written on return; WRITE_ROOM (16) is demanded
    // although the ten fields take one byte each.
    if (length < WRITE_ROOM) {
        return CPI::RC_IVPARAM;
    }
    RecordWriterC writer(buffer, length);
    fields(writer);
    length = writer.used();
    return CPI::RC_OK;
}

long RemoteKeyboardDisplayConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    // Ten bytes cover every field, so the reader cannot run short halfway and leave the members
    // half replaced; bytes beyond them are ignored.
    if (length < SERIAL_SIZE) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] == 0) {
        return CPI::RC_NOTOK;
    }
    RecordReaderC reader(buffer, length);
    fields(reader);
    return CPI::RC_OK;
}

long RemoteKeyboardDisplayConfigC::getTouchScreenAvailability(bool* available) const
{
    // `available` is left unwritten here; otherwise any value but 0 counts as a touch screen.
    if (m_uiTouchScreen == TOUCH_UNDETERMINED) {
        return CPI::RC_NA;
    }
    *available = m_uiTouchScreen != 0;
    return CPI::RC_OK;
}

} // namespace CCF
