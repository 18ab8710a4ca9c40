#include "GBL_ChildrenCommand.h"

#include "GBL_Firmware.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbInstrumentInfo.h"
#include "Api/ODM_DbInstrumentInfoExtent.h"
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Ccf/CCF_InstIdConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_SensorTypeProperties.h"
#include "SDI_InstrumentInfo.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_TransactionManager.h"
#include "utilkit/UTL_LogManagement.h"

#include <string>

namespace GBL {

namespace {

constexpr unsigned long LEVEL_DB_ERROR = 100;
constexpr long GROUP_GNSS = 3;

// The receiver's description of itself for a new record.
SDI::InstrumentInfoDataC ReceiverInfo()
{
    SDI::InstrumentInfoDataC data;
    data.SetInstrumentFamily(ChildrenCommandC::INSTRUMENT_FAMILY);
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    if (configurator != nullptr) {
        QCF::CorvoVersionC version;
        configurator->getVersion(version);
        data.SetInstrumentFwVersion(version.words[QCF::CorvoVersionC::FIRMWARE].getRaw());
        char model[QCF::SensorTypePropertiesC::NAME_SIZE] = {};
        (void)configurator->getSensorTypeProperties()->getSensorType(model); // the name is what is wanted here
        data.SetInstrumentType(model);
    }
    CCF::InstIdConfigC instrumentId;
    if (instrumentId.get() == CPI::RC_OK) {
        data.SetInstrumentName(instrumentId.getInstrumentIdW());
    }
    unsigned long serial = 0;
    BSS::HAL::CommonNvRamControllerC* nvRam = NvRamController();
    if (nvRam == nullptr || nvRam->getSerialNo(&serial) != CPI::RC_OK) {
        serial = 0;
    }
    data.SetInstrumentSerialNum(std::to_string(serial).c_str());
    return data;
}

} // namespace

long ChildrenCommandC::Execute() { return CPI::RC_OK; }

ODM::DbInstrumentInfoRefC ChildrenCommandC::GetInstrumentInfoRef()
{
    ODM::DbInstrumentInfoRefC found;
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        return found;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbInstrumentInfoExtentC extent(database, false);
        found = extent.SelectElement(nullptr, nullptr, nullptr);
        if (found.IsNull()) {
            ODM::DbInstrumentInfoC* made = ODM::DbInstrumentInfoC::CreateInstrumentInfo(database);
            made->SetInstrumentInfoData(ReceiverInfo());
            made->SetInstrumentGroup(ODM::InstrumentInfoC::InstrumentGroupKindT(GROUP_GNSS));
            transaction.Checkpoint();
            found = ODM::DbInstrumentInfoRefC(made);
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log(__FILE__, __LINE__, LEVEL_DB_ERROR, "Exception catched (%d)\n", error.GetKind());
        UTL::LogManagementC::Log(__FILE__, __LINE__, LEVEL_DB_ERROR, "Error string: (%s)\n", error.what());
        transaction.HandleError(error, false);
    }
    return found;
}

} // namespace GBL
