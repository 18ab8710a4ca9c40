/*
 * Answers the requests that other parts of the system place with the exchange controller, for as
 * long as the component made by build exists. Constructing ExchangeAnswerC attaches it to the
 * controller's subject; update then maps each event it knows to the getter of its record and
 * passes that to answer or refuse. System information and the job file list get an empty list with
 * RC_OK, the other known requests get RC_NA.
 */
#include "appframe/ABL_ExchangeAnswer.h"

#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"

namespace ABL {

namespace {

using CSC::AXC::AblExchangeControllerC;

// Reads the request of one kind (the getter takes the exchange lock), lets
// `fill` answer it and releases the requester.
template <class RecordT, class FillT>
void answer(AblExchangeControllerC& controller, RecordT* (AblExchangeControllerC::*getter)(), FillT fill)
{
    // A null record skips the fill, but the signal below is given either way, so the requester is
    // not left waiting.
    if (RecordT* record = (controller.*getter)()) {
        fill(*record);
    }
    controller.signalAnswer(0);
}

// Sets only the result to RC_NA; the other fields of the record stay as the requester left them.
template <class RecordT>
void refuse(AblExchangeControllerC& controller, RecordT* (AblExchangeControllerC::*getter)())
{
    answer(controller, getter, [](RecordT& record) { record.setResult(CPI::RC_NA); });
}

} // namespace

ExchangeAnswerC::ExchangeAnswerC(AblExchangeControllerC& controller) : m_controller(controller)
{
    // m_controller is already set by the initialiser list, so an event arriving right after this
    // call finds it ready.
    attach(&controller.getXChangeSubject());
}

void ExchangeAnswerC::update(unsigned short event, unsigned long)
{
    using C = AblExchangeControllerC;
    switch (event) {
    case C::EVENT_SYSTEM_INFORMATION:
        answer(m_controller, &C::getSystemInformation, [](CSC::AXC::ExchangeSystemInformationC& info) {
            // Emptied first, so that entries already in the record are not taken for part of a
            // successful answer.
            info.getEntries().clear();
            info.setResult(CPI::RC_OK);
        });
        break;
    case C::EVENT_LOAD:
        refuse(m_controller, &C::getLoad);
        break;
    case C::EVENT_UNLOAD:
        refuse(m_controller, &C::getUnload);
        break;
    case C::EVENT_JOB_FILE_LIST:
        answer(m_controller, &C::getJobFileList, [](CSC::AXC::ExchangeJobFileListC& list) {
            list.getFileList().clear();
            list.setResult(CPI::RC_OK);
        });
        break;
    case C::EVENT_POINT_OCCUPATION:
        refuse(m_controller, &C::getPointOccupation);
        break;
    case C::EVENT_DATABASE_ACTION:
        refuse(m_controller, &C::getDatabaseAction);
        break;
    case C::EVENT_ACTIVATE:
        refuse(m_controller, &C::getActivateInformation);
        break;
    case C::EVENT_FORMAT:
        refuse(m_controller, &C::getFormatMemoryDevice);
        break;
    case C::EVENT_DATABASE_INFO_REFRESH:
        refuse(m_controller, &C::getDataBaseInfoRefresh);
        break;
    // An event not listed above reads no record and signals no answer.
    default:
        break;
    }
}

// The framework's component of the running system: it answers for as long
// as it exists.
class ExchangeSubSysFactoryC::ComponentC : public BSS::TSK::SysComponentContainerC {
public:
    // The answer keeps a reference to the controller, so the controller must outlive this
    // component.
    explicit ComponentC(AblExchangeControllerC& controller) : m_answer(controller) {}

private:
    ExchangeAnswerC m_answer;
};

std::unique_ptr<BSS::TSK::SysComponentContainerC> ExchangeSubSysFactoryC::build()
{
    AblExchangeControllerC* controller = CMN::CommonSystemAccessorC::getAblExchangeController();
    // Without a controller there is no subject to attach to, so the caller must expect a null
    // component.
    if (controller == nullptr) {
        return nullptr;
    }
    return std::make_unique<ComponentC>(*controller);
}

} // namespace ABL
