#pragma once
// The text of a job-database error for an error box: the error's own text
// (its code's description and where it was raised).
#include "appframe/ABL_MsgInfo.h"

namespace ODM {
class DbErrorC;
}

namespace ABL {

class DBErrorMsgInfoC : public MsgInfoC {
public:
    explicit DBErrorMsgInfoC(const ODM::DbErrorC& error);
};

} // namespace ABL
