/*
 * Carries application messages between API callers and two device-side controllers. Reading and
 * waiting go to the message controller, while writing wraps the data in a QX2 frame and hands it
 * to the interface controller. The connect() overloads supply these controllers and disconnect()
 * drops them; in between, calls are forwarded, and without a controller they return a fixed value
 * or code. ApplCommunicatorC only passes its calls on to ApplCommunicatorImplC. An
 * ApplMessageInfoC filled by a successful read is marked as received and cannot be used for
 * writing until it is reset.
 */
#include "Cpi/CPI_ApplCommunicator.h"

#include "API_HandleT.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Cdv/CDV_DeviceDataController.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstring>

// Explicit instantiation: the template's member functions for this pair of types are generated in
// this translation unit.
template class API::HandleT<CPI::ApplMessageInfoC, CPI::ApplMessageInfoImplC>;

namespace CPI {

namespace {

// The answer to a query for the latest handle while no message controller is connected.
constexpr unsigned short NO_HANDLE = 0xFFFF;
constexpr unsigned char FRAME_BODY_KIND = 3;
// Leaves the front of the buffer free for the frame header, so the body is written in place and
// need not be moved afterwards.
constexpr unsigned short FRAME_BODY_OFFSET = 5; // a frame without sub-id
constexpr unsigned char MODE_FREE_PORT = 0;
// WriteApplMessage() accepts this mode and 0; the value 1 between them is refused.
constexpr unsigned char MODE_TERMINAL_PORT_TOO = 2;

} // namespace

API::BaseC* ApplMessageInfoImplC::GetApiBase() const
{
    return lazyApiBase<ApplMessageInfoC>();
}

unsigned short ApplMessageInfoC::GetApplId() const
{
    return GetImpl()->m_uiApplId;
}

// Leaves the received mark as it is, so changing the id does not make a received info writable.
void ApplMessageInfoC::SetApplId(unsigned short applId)
{
    GetImpl()->m_uiApplId = applId;
}

// Clearing the mark is what lets an info that came from GetApplMessage() be passed to
// WriteApplMessage() again.
void ApplMessageInfoC::Reset()
{
    GetImpl()->m_bReceived = false;
    GetImpl()->m_uiApplId = 0;
}

API::BaseC* ApplCommunicatorImplC::GetApiBase() const
{
    return lazyApiBase<ApplCommunicatorC>();
}

// Keeps a plain pointer that is not deleted here, so disconnect() must run before the controller
// goes away.
void ApplCommunicatorImplC::connect(CCF::CommonConfiguratorC& configurator)
{
    m_poInterfController = configurator.getCommonInterfaceController();
}

void ApplCommunicatorImplC::disconnect(CCF::CommonConfiguratorC&)
{
    m_poInterfController = nullptr;
}

// Independent of the other overload: with only this one connected, messages can be read but a
// write ends in RC_NOTOK.
void ApplCommunicatorImplC::connect(CDV::DeviceDataControllerC& deviceData)
{
    m_poMessageController = deviceData.getApplMessageController();
}

void ApplCommunicatorImplC::disconnect(CDV::DeviceDataControllerC&)
{
    m_poMessageController = nullptr;
}

void* ApplCommunicatorImplC::GetApplMessageSubject()
{
    return m_poMessageController == nullptr ? nullptr : m_poMessageController->getApplMessageSubject();
}

unsigned short ApplCommunicatorImplC::GetLatestApplMessageHnd()
{
    return m_poMessageController == nullptr ? NO_HANDLE : m_poMessageController->getLatestApplMessageHnd();
}

long ApplCommunicatorImplC::GetApplMessage(unsigned short hnd, ApplMessageInfoC& info, unsigned char* data,
                                           unsigned short& length, unsigned short& portId)
{
    if (m_poMessageController == nullptr) {
        return RC_NA;
    }
    CIO::QX2::MsgCCHdrT header{};
    // MAX_DATA is passed down whatever the size of the caller's buffer, so data should have room
    // for that many bytes.
    const long rc = m_poMessageController->getApplMessage(hnd, header, data, MAX_DATA, length, portId);
    // On failure info keeps its previous id and mark.
    if (rc == RC_OK) {
        info.SetApplId(header.unApplId);
        info.GetImpl()->m_bReceived = true;
    }
    return rc;
}

long ApplCommunicatorImplC::WaitForNextApplMessage(unsigned short lastHnd, long timeout, unsigned short& nextHnd)
{
    if (m_poMessageController == nullptr) {
        return RC_NA;
    }
    CDV::ApplMessageRegistrationC registration(lastHnd, timeout);
    const long rc = m_poMessageController->waitForNextApplMessage(registration);
    // Taken over whatever the result, so after a failed wait nextHnd holds what the registration
    // contains. Only the RC_NA exit above leaves it untouched.
    nextHnd = registration.getNewHnd();
    return rc;
}

// Builds the body as kind, id with the low byte first, then the data. For id 0x1234 and 10 data
// bytes, 03 34 12 stand at offset 5, the data starts at offset 8 and the body length is 13. Data
// beyond MAX_DATA is cut off, which also bounds the copy into the frame.
unsigned short ApplCommunicatorImplC::buildFrame(unsigned short applId, const unsigned char* data,
                                                 unsigned short length, unsigned char (&frame)[FRAME_SIZE])
{
    const unsigned short dataLength = std::min(length, MAX_DATA);
    unsigned char* body = frame + FRAME_BODY_OFFSET;
    body[0] = FRAME_BODY_KIND;
    body[1] = static_cast<unsigned char>(applId & 0xFF);
    body[2] = static_cast<unsigned char>(applId >> 8);
    std::memcpy(body + 3, data, dataLength);
    // The -1 belongs to FRAME_BODY_OFFSET: both stand for a frame without sub-id and have to
    // change together.
    const unsigned short frameLength =
        CIO::QX2::wrapQX2Msg(MSG_ID, -1, static_cast<unsigned short>(3 + dataLength), FRAME_SIZE, frame);
    // A length of 0 means the frame could not be wrapped. As the data is already limited, this
    // points to constants that do not fit each other and not to bad input, hence the panic.
    if (frameLength == 0) {
        SYS_panicRel("puiB < auiBuffer + sizeof auiBuffer", SYS_PANIC_TYPE, 0, 0, "CPI_ApplCommunicatorImpl",
                     __LINE__);
    }
    return frameLength;
}

// The checks run in a fixed order, which decides the code when several things are wrong: a
// received info gives RC_IVPARAM even without a controller, while a missing controller hides a bad
// mode behind RC_NOTOK.
long ApplCommunicatorImplC::WriteApplMessage(unsigned short portId, const ApplMessageInfoC& info,
                                             const unsigned char* data, unsigned short length, unsigned char mode)
{
    if (info.GetImpl()->m_bReceived) {
        return RC_IVPARAM;
    }
    unsigned char frame[FRAME_SIZE];
    const unsigned short frameLength = buildFrame(info.GetApplId(), data, length, frame);
    if (m_poInterfController == nullptr) {
        return RC_NOTOK;
    }
    if (mode != MODE_FREE_PORT && mode != MODE_TERMINAL_PORT_TOO) {
        return RC_IVPARAM;
    }
    // The port id packs two bytes that are passed separately, low byte first: 0x0203 becomes 3 and
    // 2.
    return m_poInterfController->writeToFreePort(static_cast<unsigned char>(portId & 0xFF),
                                                 static_cast<unsigned char>(portId >> 8), frame, frameLength, mode);
}

ApplCommunicatorC::ApplCommunicatorC(API::ImplObjectC* impl) : BaseC(impl) {}

ApplCommunicatorImplC& ApplCommunicatorC::impl() const
{
    // The cast is unchecked, so the object given to the constructor has to be an
    // ApplCommunicatorImplC.
    return *static_cast<ApplCommunicatorImplC*>(BaseC::GetImpl());
}

void* ApplCommunicatorC::GetApplMessageSubject()
{
    return impl().GetApplMessageSubject();
}

unsigned short ApplCommunicatorC::GetLatestApplMessageHnd()
{
    return impl().GetLatestApplMessageHnd();
}

long ApplCommunicatorC::GetApplMessage(unsigned short hnd, ApplMessageInfoC& info, unsigned char* data,
                                       unsigned short& length, unsigned short& portId)
{
    return impl().GetApplMessage(hnd, info, data, length, portId);
}

long ApplCommunicatorC::WaitForNextApplMessage(unsigned short lastHnd, long timeout, unsigned short& nextHnd)
{
    return impl().WaitForNextApplMessage(lastHnd, timeout, nextHnd);
}

long ApplCommunicatorC::WriteApplMessage(unsigned short portId, const ApplMessageInfoC& info,
                                         const unsigned char* data, unsigned short length, unsigned char mode)
{
    return impl().WriteApplMessage(portId, info, data, length, mode);
}

} // namespace CPI
