/*
 * Builds the built-in system set as a file image in memory and writes it, together with an archive
 * file, into the System directory of the RAM disk. The image is assembled from default-constructed
 * configuration items, of which only the set selection is changed before the records are made.
 * Writing holds the set lock throughout and ends without a result when the directory cannot be
 * resolved.
 */
#include "Qcf/QCF_SYS_CorvoSystemConfigSet.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_ConfigSetConfig.h"
#include "Ccf/CCF_ConfigSetFile.h"
#include "Ccf/CCF_ConfigSetVersion.h"
#include "Ccf/CCF_EthernetConfig.h"
#include "Ccf/CCF_InstIdConfig.h"
#include "Ccf/CCF_NetConfig.h"
#include "Ccf/CCF_TimeConfig.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_DefaultImage.h"

#include <cstdio>

namespace QCF::SYS {

const std::vector<unsigned char>& CorvoSystemConfigSetC::getDefaultSetImage()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<unsigned char> image = [] {
        CCF::TimeConfigC time;
        CCF::InstIdConfigC instrument;
        CCF::ConfigSetConfigC selection;
        CCF::EthernetConfigC ethernet;
        CCF::NetConfigC network;
        // The name must be set before the selection is turned into its record below.
        selection.setName(DEFAULT_ACTIVE_SET);
        std::vector<CDT::SimpleIndexedFileC::RecordT> records;
        records.push_back(DEF::versionRecord(0));
        records.push_back(DEF::itemRecord(time, CCF::TimeConfigC::ID));
        records.push_back(DEF::itemRecord(instrument, CCF::InstIdConfigC::ID));
        records.push_back(DEF::itemRecord(selection, CCF::ConfigSetConfigC::ID));
        records.push_back(DEF::itemRecord(ethernet, CCF::EthernetConfigC::ID));
        records.push_back(DEF::itemRecord(network, CCF::NetConfigC::ID));
        return CDT::SimpleIndexedFileC::buildImage(CCF::SET_FILE_SLOTS, records);
    }();
    return image;
}

void CorvoSystemConfigSetC::createDefaultConfig()
{
    BSS::TSK::GuardC guard(getSetLock());
    char directory[CCF::CONFIG_PATH_SIZE];
    if (!CCF::getConfigDirectory(CCF::DEVICE_RAM_DISK, CCF::DIR_SYSTEM, directory)) {
        return;
    }
    char path[CCF::CONFIG_PATH_SIZE];
    // snprintf returns the full length without the terminator, so a result equal to the buffer
    // size already means a cut-off path. Such a file is skipped and the other one is still tried.
    if (std::snprintf(path, sizeof path, "%s%s", directory, FILE_NAME) < static_cast<int>(sizeof path)) {
        DEF::writeImage(path, getDefaultSetImage());
    }
    if (std::snprintf(path, sizeof path, "%s%s.afg", directory, SET_NAME) < static_cast<int>(sizeof path)) {
        DEF::writeImage(path, DEF::systemArchiveImage());
    }
}

} // namespace QCF::SYS
