/*
 * Closes the application through the toolkit and, only if that succeeds, notifies the result.
 */
#include "appframe/ABL_SingleControllerApp.h"

namespace ABL {

bool SingleControllerAppC::Close(long code, bool ask)
{
    if (!GUI::SingleControllerAppC::Close(code, ask)) {
        return false;
    }
    m_closedSubject.Notify(static_cast<unsigned short>(code), m_result);
    return true;
}

} // namespace ABL
