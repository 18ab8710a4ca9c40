#include "Owi/OWI_SubController.h"

#include "Bss/Bss_Bio/BSS_BIO_Reader.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Qcf/QCF_CorvoConfigurator.h"

#include <cstring>
#include <memory>
#include <string>

namespace OWI {

namespace {

// Configuration names are activated by their first 16 characters.
constexpr size_t CONFIG_NAME_LENGTH = 16;

} // namespace

SubControllerC::SubControllerC(SubControllerContainerC& container, BSS::BIO::ReaderC* reader,
                               BSS::BIO::WriterC& writer, unsigned char portIndex)
    : m_portTask(static_cast<unsigned char>(FIRST_PORT_TASK_ID + portIndex), PORT_TASK_QUEUE), m_container(container),
      m_reader(reader), m_writer(writer), m_qx2Encoder(&writer), m_textEncoder(&writer), m_portIndex(portIndex)
{
    attachDecoders();
    addComponent(&m_portTask);
}

SubControllerC::~SubControllerC()
{
    removeComponent(&m_portTask);
    detachDecoders();
}

void SubControllerC::attachDecoders()
{
    if (m_reader != nullptr) {
        m_reader->attach(&m_textDecoder);
    }
}

void SubControllerC::detachDecoders()
{
    if (m_reader != nullptr) {
        m_reader->detach(&m_textDecoder);
    }
}

void SubControllerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void SubControllerC::setTerminalMode(bool on)
{
    BSS::TSK::GuardC guard(m_lock);
    if (m_terminalMode == on) {
        return;
    }
    m_terminalMode = on;
    m_terminalSession = on;
}

void SubControllerC::setPortReader(BSS::BIO::ReaderC* reader)
{
    BSS::TSK::GuardC guard(m_lock);
    if (reader == m_reader) {
        return;
    }
    // Never left on a reader that goes away: the old one is let go first.
    detachDecoders();
    m_reader = reader;
    attachDecoders();
}

void SubControllerC::setTerminalSession(bool session)
{
    BSS::TSK::GuardC guard(m_lock);
    m_terminalSession = session;
}

long SubControllerC::activateConfigurationLater(const char* name)
{
    auto copy = std::make_unique<std::string>(name != nullptr ? name : "");
    const long rc = m_portTask.requestExecution(BSS::TSK::Param0T(&SubControllerC::activateConfiguration), this, 0,
                                                reinterpret_cast<unsigned long>(copy.get()));
    if (rc == CPI::RC_OK) {
        copy.release(); // freed by activateConfiguration
    }
    return rc;
}

void SubControllerC::activateConfiguration(unsigned short, unsigned long name)
{
    const std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(name));
    char16_t wide[CONFIG_NAME_LENGTH + 1] = {};
    BSS_UTI_AsciiToWChar(wide, text->c_str(), CONFIG_NAME_LENGTH);
    if (QCF::CorvoConfiguratorC* configurator = m_container.getConfigurator(); configurator != nullptr) {
        configurator->activateUserConfiguration(wide);
    }
}

} // namespace OWI
