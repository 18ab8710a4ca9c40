#pragma once
// The data controller: owns the data layer's long-lived objects (the current
// identifier generator of each category, the raw-data point-record manager,
// the device formatter, the station and antenna lists and the message log)
// and lays out the directories of the memory devices when it is made.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Cdt/CDT_FormatDevice.h"
#include "Cdt/CDT_LOG_MessageLogger.h"
#include "Cdt/CDT_MDB_MdbManager.h"
#include "Cdt/CDT_Transfer.h"
#include "Cdt/Cdt_Idg/CDT_IDG_IdGenerator.h"
#include "Cpi/CPI_IdTemplate.h"

#include <memory>

namespace BSS::HAL {
class HardwareControllerC;
}
namespace BSS::TSK {
class SubjectC;
}

namespace CDT {

namespace FIL {
class StationListC;
class AntennaListC;
} // namespace FIL

class DatControllerC : public BSS::TSK::SysComponentContainerC {
public:
    DatControllerC();
    ~DatControllerC() override;

    // Opens the station and antenna lists on the RAM disk.
    void init(BSS::TSK::StartModeT mode) override;
    // Hands the hardware controller to the formatter, the transfer object
    // (with its memory-device controller and the antenna list) and the
    // message log.
    void connect(BSS::HAL::HardwareControllerC* hardware);

    IDG::IdGeneratorC* getCurrentIdGenerator(CPI::eIdTemplateCategory category);
    void setCurrentIdGenerator(CPI::eIdTemplateCategory category, IDG::IdGeneratorC& generator);
    void SetIdGeneratorSubject(CPI::eIdTemplateCategory category, BSS::TSK::SubjectC* subject);
    BSS::TSK::SubjectC* GetIdGeneratorSubject(CPI::eIdTemplateCategory category);

    TransferC* getTransferObject() { return &m_transfer; }
    MDB::MdbManagerC* getMdbManager() { return &m_mdbManager; }
    FIL::StationListC* getStationList() { return m_stationList.get(); }
    FormatDeviceC* getFormatDevice() { return &m_formatDevice; }
    FIL::AntennaListC* getAntennaList() { return m_antennaList.get(); }
    LOG::MessageLoggerC* getMessageLogger() { return &m_messageLogger; }

private:
    static bool isCategory(CPI::eIdTemplateCategory category);

    IDG::IdGeneratorC m_idGenerators[CPI::ID_CATEGORY_COUNT];
    TransferC m_transfer;
    MDB::MdbManagerC m_mdbManager;
    BSS::TSK::SubjectC* m_idSubjects[CPI::ID_CATEGORY_COUNT] = {};
    std::unique_ptr<FIL::StationListC> m_stationList;
    FormatDeviceC m_formatDevice;
    std::unique_ptr<FIL::AntennaListC> m_antennaList;
    LOG::MessageLoggerC m_messageLogger;
};

} // namespace CDT
