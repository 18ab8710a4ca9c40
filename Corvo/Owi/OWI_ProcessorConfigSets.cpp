// Requests on the ports' periodic outputs and on the stored configuration
// sets: stopping, pausing and resuming outputs; activating a stored set;
// saving the current set under a name.
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_Processor.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Qcf/QCF_CorvoConfigurator.h"

#include <cstring>
#include <optional>

namespace OWI {

namespace {

// The stored user set of that name on the RAM disk.
std::optional<CCF::InfoConfigC> findUserSet(QCF::CorvoConfiguratorC& configurator, const char16_t* name)
{
    CCF::ConfigSetListC sets;
    configurator.getConfigSetList(CCF::DEVICE_RAM_DISK, sets);
    for (size_t i = 0; i < sets.size(); ++i) {
        if (BSS_UTI_wcscmp(sets[i].getName(), name) == 0) {
            return sets[i];
        }
    }
    return std::nullopt;
}

CCF::InfoConfigC currentSetInfo(QCF::CorvoConfiguratorC& configurator)
{
    QCF::USR::CorvoUserConfigSetC* set = nullptr;
    configurator.getCorvoConfigSet(set);
    CCF::InfoConfigC info;
    if (set != nullptr) {
        set->getInfoConfig(info);
    }
    return info;
}

} // namespace

// The port byte: 0 this port, 1 to 4 ports 1 to 4, 5 every port, 6 to 8
// ports 5 to 7. A port without sub-controller changes nothing.
int ProcessorC::carryOutSTP(const StpRequestT& r, const RequestKindT&)
{
    enum : unsigned char { STOP, PAUSE, RESUME };
    constexpr unsigned char THIS_PORT = 0;
    constexpr unsigned char EVERY_PORT = 5;
    const unsigned char index = r.port == THIS_PORT    ? m_subController->getPortIndex()
                                : r.port == EVERY_PORT ? ALL_PORTS
                                : r.port < EVERY_PORT  ? r.port
                                                       : static_cast<unsigned char>(r.port - 1);
    m_subController->getContainer().forPorts(index, [&r](SubControllerC& port) {
        MessageTableC& table = port.getMessageTable();
        for (unsigned char g = 0; g < MessageTableC::GROUP_COUNT; ++g) {
            const auto group = static_cast<MessageTableC::GroupT>(g);
            if (r.action == STOP) {
                table.removeOutputs(group);
            } else if (r.action == PAUSE && !table.isSuspended(group)) {
                table.suspend(group);
            } else if (r.action == RESUME && table.isSuspended(group)) {
                table.resume(group);
            }
        }
    });
    return RESULT_DONE;
}

// The set is activated on the port task; the request is answered there once
// the activation is through, with its failure when it failed. The current
// set is active already.
int ProcessorC::carryOutCNF(const CnfRequestT& r, const RequestKindT& kind)
{
    QCF::CorvoConfiguratorC* configurator = m_subController->getContainer().getConfigurator();
    if (configurator == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    char16_t name[sizeof r.name] = {};
    BSS_UTI_AsciiToWChar(name, r.name, sizeof r.name - 1);
    const std::optional<CCF::InfoConfigC> set = findUserSet(*configurator, name);
    if (!set) {
        return RESULT_NOT_AVAILABLE;
    }
    if (std::strcmp(set->getFileName(), currentSetInfo(*configurator).getFileName()) == 0) {
        return RESULT_DONE;
    }
    const unsigned char binary = r.binary;
    const long queued = m_subController->activateConfigurationLater(r.name, [this, binary, kind](long rc) {
        acknowledge(binary, kind, rc == CPI::RC_OK ? RESULT_DONE : RESULT_NOT_AVAILABLE);
    });
    return queued == CPI::RC_OK ? NO_ACKNOWLEDGEMENT : RESULT_NOT_AVAILABLE;
}

// The copy is made in a file of its own (a copy onto the current set's file
// would overwrite the set it is read from); a set that had the name before
// is replaced by it.
int ProcessorC::carryOutSCC(const SccRequestT& r, const RequestKindT&)
{
    if (r.action == 0) {
        return RESULT_DONE;
    }
    QCF::CorvoConfiguratorC* configurator = m_subController->getContainer().getConfigurator();
    if (configurator == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    const CCF::InfoConfigC current = currentSetInfo(*configurator);
    CCF::InfoConfigC copy = current;
    char16_t text[CCF::InfoConfigC::TEXT_LENGTH + 1] = {};
    BSS_UTI_AsciiToWChar(text, r.newName, CCF::InfoConfigC::TEXT_LENGTH - 1);
    copy.setName(text);
    const std::optional<CCF::InfoConfigC> old = findUserSet(*configurator, text);
    BSS_UTI_AsciiToWChar(text, r.creator, CCF::InfoConfigC::TEXT_LENGTH - 1);
    copy.setCreatorText(text);
    BSS_UTI_AsciiToWChar(text, r.description, CCF::InfoConfigC::TEXT_LENGTH - 1);
    copy.setDescription(text);
    copy.setFileName("");
    if (configurator->copyUserConfig(current, copy, true) != CPI::RC_OK) {
        return RESULT_FILE_FAILED;
    }
    if (!old) {
        return RESULT_DONE;
    }
    if (BSS_UTI_wcscmp(old->getName(), current.getName()) == 0) {
        CCF::ConfigSetProxyPtrT proxy;
        if (configurator->createConfigSetProxy(proxy) != CPI::RC_OK || !proxy || proxy->load(&copy) != CPI::RC_OK) {
            return RESULT_NOT_AVAILABLE;
        }
    }
    return configurator->deleteUserConfig(*old, false) == CPI::RC_OK ? RESULT_DONE : RESULT_REFUSED;
}

} // namespace OWI
