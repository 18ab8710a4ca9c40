#pragma once
// The nine kinds of exchange request, each with its event, a way to issue
// it with a fresh record and a way to read the pending record through the
// kind's getter, for the controller's and the framework's tests.
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CSC::AXC::TEST {

// What came back from one request.
struct ExchangeOutcomeT {
    long rc = -1;
    int32_t result = -1;
    const void* record = nullptr; // the record the request handed over
};

struct ExchangeKindT {
    unsigned short event;
    std::string name;
    // Issues the kind's request with a record of that kind and `resultBefore`
    // as its result, so that an answer that leaves it alone shows.
    ExchangeOutcomeT (*issue)(AblExchangeControllerC& controller, int32_t resultBefore);
    // The kind's getter (takes the exchange lock).
    const void* (*pending)(AblExchangeControllerC& controller);
};

template <class RecordT, long (AblExchangeControllerC::*Request)(RecordT&, long)>
ExchangeOutcomeT issueRequest(AblExchangeControllerC& controller, int32_t resultBefore)
{
    RecordT record;
    record.setResult(resultBefore);
    ExchangeOutcomeT outcome;
    outcome.record = &record;
    outcome.rc = (controller.*Request)(record, AblExchangeControllerC::WAIT_FOREVER);
    outcome.result = record.getResult();
    return outcome;
}

template <class RecordT, RecordT* (AblExchangeControllerC::*Getter)()>
const void* pendingRecord(AblExchangeControllerC& controller)
{
    return (controller.*Getter)();
}

inline std::vector<ExchangeKindT> exchangeKinds()
{
    using C = AblExchangeControllerC;
    return {
        {0, "SystemInformation",
         &issueRequest<ExchangeSystemInformationC, &C::requestSystemInformationData>,
         &pendingRecord<ExchangeSystemInformationC, &C::getSystemInformation>},
        {1, "Load", &issueRequest<ExchangeLoadInformationC, &C::requestLoad>,
         &pendingRecord<ExchangeLoadInformationC, &C::getLoad>},
        {2, "Unload", &issueRequest<ExchangeUnloadInformationC, &C::requestUnload>,
         &pendingRecord<ExchangeUnloadInformationC, &C::getUnload>},
        {3, "JobFileList", &issueRequest<ExchangeJobFileListC, &C::requestJobFileList>,
         &pendingRecord<ExchangeJobFileListC, &C::getJobFileList>},
        {4, "PointOccupation", &issueRequest<ExchangePointOccupationC, &C::requestPointOccupation>,
         &pendingRecord<ExchangePointOccupationC, &C::getPointOccupation>},
        {5, "DatabaseAction", &issueRequest<ExchangeDatabaseActionC, &C::requestDatabaseAction>,
         &pendingRecord<ExchangeDatabaseActionC, &C::getDatabaseAction>},
        {6, "Activate", &issueRequest<ExchangeActivateInformationC, &C::requestActivate>,
         &pendingRecord<ExchangeActivateInformationC, &C::getActivateInformation>},
        {7, "Format", &issueRequest<ExchangeFormatMemoryDeviceC, &C::requestFormat>,
         &pendingRecord<ExchangeFormatMemoryDeviceC, &C::getFormatMemoryDevice>},
        {8, "DatabaseInfoRefresh", &issueRequest<ExchangeDatabaseInfoRefreshC, &C::requestDatabaseInfoRefresh>,
         &pendingRecord<ExchangeDatabaseInfoRefreshC, &C::getDataBaseInfoRefresh>},
    };
}

} // namespace CSC::AXC::TEST
