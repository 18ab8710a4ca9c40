/*
 * Passes a line to the system's message logger, which is fetched and checked for null at each
 * call.
 */
#include "appframe/ABL_MessageLog.h"

#include "Cdt/CDT_LOG_MessageLogger.h"
#include "Cmn/CMN_CommonSystemAccessor.h"

namespace ABL {

void LogMessage(const char* text)
{
    if (CDT::LOG::MessageLoggerC* logger = CMN::CommonSystemAccessorC::getMessageLogger()) {
        logger->logMessage(text);
    }
}

} // namespace ABL
