/*
 * Keeps a transfer's source, destination and object name, and turns its object type and devices
 * into texts for the screen. LoadConfig and SaveConfig use one record per object type, so the type
 * has to be set before either is called. Both must agree on key, version and field order.
 */
#include "appframe/ABL_UtiTransferModel.h"

#include "appframe/ABL_ConfigSetRecord.h"

#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "utilkit/UTL_Format.h"

#include <cstring>

namespace ABL {

namespace {

constexpr unsigned short TOK_ANTENNA = 6488;

struct DeviceNameT {
    CDT::DeviceType device;
    const char16_t* name;
};
constexpr DeviceNameT DEVICE_NAMES[] = {
    {CDT::DEVICE_INTERNAL_MEMORY, u"Internal memory"},
    {CDT::DEVICE_CF_CARD, u"CF card"},
    {CDT::DEVICE_RAM_DISK, u"System memory"},
};

// Takes a long so that a stored number can be checked before it is cast to a device.
bool isOffered(long device)
{
    for (const CDT::DeviceType offered : UtiTransferModelC::DEVICES) {
        if (offered == device) {
            return true;
        }
    }
    return false;
}

} // namespace

StringC UtiTransferModelC::GetObjTypeName() const
{
    return m_objType == OBJ_TYPE_ANTENNA ? StringC(0, TOK_ANTENNA) : StringC();
}

StringC UtiTransferModelC::GetDirName() const
{
    char path[CDT::FIL::PathMapC::PATH_CAPACITY];
    // The type is tested first, so the path is looked up for antennas only, and the buffer is read
    // only after a successful lookup.
    if (m_objType != OBJ_TYPE_ANTENNA || !CDT::FIL::PathMapC::getPath(m_from, CDT::FIL::KIND_ANTENNA_LIST, path)) {
        return {};
    }
    // Shown as the drive names it, without the host's place of the drive.
    const char* drive = CDT::FIL::PathMapC::driveOf(path);
    // Skips as many characters as the drive text has: a drive of 7 characters leaves the path from
    // its eighth on. Without a drive the whole path is shown.
    const char* directory = drive != nullptr ? path + std::strlen(drive) : path;
    return StringC(UTL::WidenUtf8(directory));
}

StringC UtiTransferModelC::GetDeviceName(CDT::DeviceType device)
{
    for (const DeviceNameT& entry : DEVICE_NAMES) {
        if (entry.device == device) {
            return StringC(entry.name);
        }
    }
    return {};
}

void UtiTransferModelC::LoadConfig()
{
    // For the antennas the key is 180 + 10 = 190.
    CPI::ConfigSetArchiveC archive = ConfigSetRecord(0, RECORD_KEY_BASE + m_objType, {});
    if (!LoadRecordOfVersion(archive, RECORD_VERSION)) {
        return;
    }
    long from = m_from;
    long to = m_to;
    char16_t name[CPI::ArchiveC::MAX_READ_STRING / sizeof(char16_t)] = {};
    archive >> from >> to >> name;
    // Taken over together or not at all: one device that is not offered also discards the other
    // device and the name.
    if (isOffered(from) && isOffered(to)) {
        m_from = static_cast<CDT::DeviceType>(from);
        m_to = static_cast<CDT::DeviceType>(to);
        m_objName = StringC(name);
    }
}

bool UtiTransferModelC::SaveConfig() const
{
    CPI::ConfigSetArchiveC archive = ConfigSetRecord(0, RECORD_KEY_BASE + m_objType, {});
    archive.Clear();
    if (!archive.SetVersionNumber(RECORD_VERSION)) {
        return false;
    }
    archive << static_cast<long>(m_from) << static_cast<long>(m_to) << m_objName.c_str();
    return archive.Store();
}

} // namespace ABL
