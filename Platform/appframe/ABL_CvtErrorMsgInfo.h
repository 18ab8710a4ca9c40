#pragma once
// The text of a conversion error for an error box: the error's own text,
// followed by the name of the control point behind it when it names one.
#include "appframe/ABL_MsgInfo.h"

namespace CVT {
class ErrorC;
}

namespace ABL {

class CvtErrorMsgInfoC : public MsgInfoC {
public:
    explicit CvtErrorMsgInfoC(const CVT::ErrorC& error);
};

} // namespace ABL
