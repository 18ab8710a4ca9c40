/*
 * Keeps the entries of the job export service, moves them to and from a record, checks their ports
 * against other users and attaches a service object to the port of an active entry. Inactive
 * entries stay in the list and in the record but claim no port.
 */
#include "Ccf/CCF_ExportJobConfig.h"

#include "Ccf/CCF_CommonConfigImpl.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/CCF_RecordArchive.h"
#include "Cdv/CDV_ExportJobInterface.h"

namespace CCF {

static_assert(ExportJobConfigC::SERIAL_SIZE == 3 + 3, "export job record");

template class CommonConfigC<USR::CommonUserConfigSetC, ExportJobConfigC>;

ExportJobConfigC::ExportJobConfigC() : CommonConfigC(&USR::CommonUserConfigSetC::m_oExportJobConfig) {}

void ExportJobConfigC::fields(RecordArchiveC& archive)
{
    fixedList<MAX_ITEMS>(archive, m_items);
}

long ExportJobConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (m_items.size() > MAX_ITEMS) {
        return CPI::RC_IVPARAM;
    }
    return writeRecord(*this, 0, 1, WRITE_ROOM, length, buffer);
}

long ExportJobConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    // Eight bytes are demanded although the record takes six; this also covers the two format
    // bytes read next.
    if (length < WRITE_ROOM) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || buffer[1] != 1) {
        return CPI::RC_NOTOK;
    }
    return readFields(*this, length, buffer);
}

unsigned long ExportJobConfigC::IsPortUsed(unsigned char port)
{
    for (const ExportJobConfigItemC& item : m_items) {
        if (item.isActive() && item.getPort() == port) {
            return PORT_USE_BIT;
        }
    }
    return 0;
}

long ExportJobConfigC::checkDataConsistency(USR::CommonUserConfigSetC* set)
{
    if (m_items.size() > MAX_ITEMS) {
        return CPI::RC_NOTOK;
    }
    for (const ExportJobConfigItemC& item : m_items) {
        if (!item.isActive()) {
            continue;
        }
        // The set is needed only once an active entry turns up; an empty or inactive list passes
        // without one.
        if (set == nullptr) {
            return CPI::RC_NA;
        }
        // This item's own bit is masked out so that it does not collide with itself: 0x80 alone
        // passes, 0x81 is refused.
        if ((set->IsPortUsed(item.getPort()) & ~PORT_USE_BIT) != 0) {
            return CPI::RC_NOTOK;
        }
    }
    return CPI::RC_OK;
}

long ExportJobConfigC::activateInSystem(USR::CommonUserConfigSetC*)
{
    ITF::CommonInterfControllerC* interfaces = getInterfaceController("pConfig", "poInterfaceController");
    if (interfaces == nullptr) {
        return CPI::RC_NOTOK;
    }
    // Removal comes first, so that an emptied or inactive list leaves no export interface
    // attached.
    interfaces->removeInterfaces(INTERFACE_KIND);
    for (const ExportJobConfigItemC& item : m_items) {
        if (!item.isActive()) {
            continue;
        }
        auto* service = new CDV::ExportJobInterfaceC;
        // The service is deleted here only when attaching fails; after success it must stay alive
        // for the controller.
        if (const long rc = interfaces->attachInterface(item.getPort(), service); rc != CPI::RC_OK) {
            delete service;
            return rc;
        }
    }
    return CPI::RC_OK;
}

} // namespace CCF
