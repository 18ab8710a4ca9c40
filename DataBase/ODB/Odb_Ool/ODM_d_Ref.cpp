/*
 * Raises the typed reference template's errors, reporting the line its caller passes.
 */
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "Api/ODM_DbError.h"

namespace ODM {

void raiseTypedReferenceError(unsigned long code, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, "", "", "DataBase/ODB/Odb_Ool/ODM_d_Ref", line);
}

}  // namespace ODM
