/*
 * Finds the instrument-information record in a job database and makes one from the receiver's own
 * details when there is none. The call without an argument opens the measurement job and passes
 * its database on to the other overload, which does the lookup, creation and error handling in one
 * transaction. ReceiverInfo gathers the details for a new record; a source that can't be reached
 * leaves its fields as the data object was constructed.
 */
#include "GBL_ChildrenCommand.h"

#include "GBL_Firmware.h"
#include "GBL_DbErrorLog.h"
#include "GBL_JobRecordValues.h"
#include "Api/ODM_DbInstrumentInfo.h"
#include "Api/ODM_DbInstrumentInfoExtent.h"
#include "Ccf/CCF_InstIdConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_SensorTypeProperties.h"
#include "SDI_InstrumentInfo.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_TransactionManager.h"

#include <string>

namespace GBL {

namespace {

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
        // Zeroed beforehand, so the buffer holds an empty string should the call below write
        // nothing; its result is not checked.
        char model[QCF::SensorTypePropertiesC::NAME_SIZE] = {};
        (void)configurator->getSensorTypeProperties()->getSensorType(model); // the name is what is wanted here
        data.SetInstrumentType(model);
    }
    CCF::InstIdConfigC instrumentId;
    if (instrumentId.get() == CPI::RC_OK) {
        data.SetInstrumentName(instrumentId.getInstrumentIdW());
    }
    data.SetInstrumentSerialNum(std::to_string(SerialNumber()).c_str());
    return data;
}

} // namespace

long ChildrenCommandC::Execute() { return CPI::RC_OK; }

ODM::DbInstrumentInfoRefC ChildrenCommandC::GetInstrumentInfoRef()
{
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    return database != nullptr ? GetInstrumentInfoRef(database) : ODM::DbInstrumentInfoRefC();
}

ODM::DbInstrumentInfoRefC ChildrenCommandC::GetInstrumentInfoRef(ODM::DbDatabaseC* database)
{
    // Declared outside the try block so that a reference already found survives a database error
    // and can still be returned.
    ODM::DbInstrumentInfoRefC found;
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbInstrumentInfoExtentC extent(database, false);
        found = extent.SelectElement(nullptr, nullptr, nullptr);
        if (found.IsNull()) {
            ODM::DbInstrumentInfoC* made = ODM::DbInstrumentInfoC::CreateInstrumentInfo(database);
            made->SetInstrumentInfoData(ReceiverInfo());
            made->SetInstrumentGroup(GROUP_GNSS);
            transaction.Checkpoint();
            // Set after the checkpoint: an error while the record is made, filled or checkpointed
            // therefore leaves the result null.
            found = ODM::DbInstrumentInfoRefC(made);
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        LogDbError(__FILE__, __LINE__, error);
        transaction.HandleError(error, false);
    }
    return found;
}

} // namespace GBL
