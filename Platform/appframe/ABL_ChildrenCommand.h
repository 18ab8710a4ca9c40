#pragma once
// The command that hands out the records a job's new children hang on,
// such as the job's instrument information. Made by id (the survey base
// registers its own) and asked through this base after Execute answered
// RC_OK.
//
// Decision of this stand-in: the base has no job knowledge; its question
// answers a null reference unless a derived command gives the record.
#include "Api/ODM_DbInstrumentInfoRef.h"
#include "utilkit/UTL_Command.h"

namespace ABL {

class ChildrenCommandC : public UTL::CommandI {
public:
    [[nodiscard]] virtual ODM::DbInstrumentInfoRefC GetInstrumentInfoRef() { return ODM::DbInstrumentInfoRefC(); }
};

} // namespace ABL
