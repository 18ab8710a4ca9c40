/*
 * Redirects the process-wide path map into a temporary directory for as long as a DriveRootT
 * lives, and collects a subject's events in order of arrival. Since the map is shared, only one
 * root should live at a time.
 */
#pragma once
// A receiver configurator on a fresh drive root with the RAM disk's
// configuration directories made, and a recorder of its announcements.
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "TestSupport.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace QCF::TEST {

class DriveRootT {
public:
    DriveRootT()
    {
        BSS::HAL::PathMapC::setRootPath(m_dir.slashed().c_str());
        BSS::HAL::PathMapC::setCFCardPath((m_dir.slashed() + "ata0a/").c_str());
        // The root path is set first, because ramDisk() asks the path map for its prefix.
        for (const char* sub : {"System/Temp", "Config/Temp", "Config/Default"}) {
            std::filesystem::create_directories(ramDisk(sub));
        }
    }
    // Clears the paths before the member m_dir is destroyed.
    ~DriveRootT()
    {
        BSS::HAL::PathMapC::setCFCardPath("");
        BSS::HAL::PathMapC::setRootPath("");
    }
    std::string ramDisk(const std::string& sub) const { return std::string(BSS::HAL::PathMapC::getRamDiskPath()) + sub; }

private:
    TestSupport::TempDir m_dir;
};

class RecorderC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short event, unsigned long param) override { events.emplace_back(event, param); }
    std::vector<std::pair<unsigned short, unsigned long>> events;
};

} // namespace QCF::TEST
