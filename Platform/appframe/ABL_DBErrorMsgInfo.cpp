/*
 * Widens the database error's UTF-8 text and hands it to the message base.
 */
#include "appframe/ABL_DBErrorMsgInfo.h"

#include "Api/ODM_DbError.h"
#include "utilkit/UTL_Format.h"

namespace ABL {

DBErrorMsgInfoC::DBErrorMsgInfoC(const ODM::DbErrorC& error) : MsgInfoC(StringC(UTL::WidenUtf8(error.what())))
{
}

} // namespace ABL
