#pragma once
// Command 968: the job's instrument-information record, which every new
// application record of a measuring screen names. The record is made on
// first demand from the receiver: family "GPSZento", firmware version,
// instrument id, serial number and sensor model.
#include "appframe/ABL_ChildrenCommand.h"

namespace ODM {
class DbDatabaseC;
}

namespace GBL {

class ChildrenCommandC : public ABL::ChildrenCommandC {
public:
    static constexpr long ID = 968;
    static constexpr const char* INSTRUMENT_FAMILY = "GPSZento";

    // Always RC_OK.
    long Execute() override;
    // The measurement job's first instrument-information record, made when
    // the job has none; null without a measurement job. A job-database
    // error is logged and handed to the transaction: the reference found
    // so far is returned.
    [[nodiscard]] ODM::DbInstrumentInfoRefC GetInstrumentInfoRef() override;
    // The same in `database`, in the task's transaction when one is active.
    [[nodiscard]] ODM::DbInstrumentInfoRefC GetInstrumentInfoRef(ODM::DbDatabaseC* database);
};

} // namespace GBL
