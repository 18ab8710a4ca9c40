/*
 * Connects a port's reader to the line processor that tests incoming text against the patterns.
 * The controller checks slot numbers, passes patterns and labels on to the processor, and moves it
 * from one reader to the next under the mutex.
 */
#include "Cdv/Cdv_Asc/CDV_ASC_AsciiInputController.h"

#include "Bss/Bss_Bio/BSS_BIO_Reader.h"
#include "Cdv/Cdv_Asc/CDV_ASC_StdProc.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CDV::ASC {

namespace {
// Slots count from 1: 0 and 5 are refused.
bool isSlot(unsigned char index)
{
    return index >= 1 && index <= AsciiInputControllerC::PATTERN_COUNT;
}
} // namespace

AsciiInputControllerC::AsciiInputControllerC(unsigned short port, DeviceDataControllerC* deviceData)
    : InterfaceBaseC(INTERFACE_TYPE), m_uiPort(port), m_poDeviceData(deviceData),
      m_proc(std::make_unique<StdProcC>(port, deviceData))
{
}

AsciiInputControllerC::~AsciiInputControllerC()
{
    // The processor must leave the reader before m_proc is destroyed, or the reader would keep a
    // dangling pointer.
    setReader(nullptr);
}

void AsciiInputControllerC::setReader(BSS::BIO::ReaderC* reader)
{
    BSS::TSK::GuardC guard(m_mutex);
    // Setting the same reader again must not attach the processor twice.
    if (reader == m_reader) {
        return;
    }
    if (m_reader != nullptr) {
        m_reader->detach(m_proc.get());
    }
    m_reader = reader;
    if (m_reader != nullptr) {
        m_reader->attach(m_proc.get());
    }
}

void AsciiInputControllerC::setWriter(BSS::BIO::WriterC* writer)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_writer = writer;
}

long AsciiInputControllerC::SetRegex(unsigned char index, char* regex, char* label, bool flag, unsigned char value)
{
    if (!isSlot(index)) {
        return CPI::RC_IVPARAM;
    }
    return m_proc->setSlot(index, regex, label, flag, value) ? CPI::RC_OK : CPI::RC_IVPARAM;
}

long AsciiInputControllerC::SetTrigger(unsigned char)
{
    return CPI::RC_OK;
}

long AsciiInputControllerC::SetNMEAReply(unsigned char index, unsigned char)
{
    // Only the slot number is checked; the reply value is not used.
    return isSlot(index) ? CPI::RC_OK : CPI::RC_IVPARAM;
}

const char* AsciiInputControllerC::getLabel(unsigned char index) const
{
    return isSlot(index) ? m_proc->getLabel(index) : nullptr;
}

} // namespace CDV::ASC
