/*
 * Passes a remote client's database requests to the exchange controller of the port's container
 * and turns the outcome into a request result code. Both entry points fill an action record and
 * share ask(), which makes the call and then reads the result left in that record. execute() ends
 * with that code; query() goes on to read the answer fields from the same record and sends them as
 * a database message in binary or text form.
 */
#include "Owi/OWI_MsgGeoDatabase.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Owi/OWI_MsgFilePath.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"

namespace OWI {

namespace {

constexpr unsigned char DATABASE_ACTION = 100;
constexpr unsigned char OTHER_GROUP = 101;
constexpr unsigned char QUERY = 4;
// Actions that name one job; the others name three.
constexpr unsigned char FIRST_ONE_NAME_ACTION = 2;
constexpr unsigned char LAST_ONE_NAME_ACTION = 3;

// Hands the filled record to the application side: 8 when it cannot be
// asked, 5 when it refuses.
unsigned char ask(SubControllerC& port, CSC::AXC::ExchangeDatabaseActionC& action)
{
    CSC::AXC::AblExchangeControllerC* exchange = port.getContainer().getExchangeController();
    if (exchange == nullptr || exchange->requestDatabaseAction(action) != CPI::RC_OK) {
        return RESULT_NOT_AVAILABLE;
    }
    // Reached only when the call itself went through; a non-zero result in the record is then the
    // application side's own refusal.
    return action.getResult() != 0 ? RESULT_REFUSED : RESULT_DONE;
}

unsigned char geoByteParam(const MsgRequestT& request, unsigned index)
{
    // A missing parameter, or one of another type, reads as 0, so a query without its first byte
    // fails the DATABASE_ACTION test and is turned away before the application side is asked.
    const RequestParamT* p = request.param(index);
    return p != nullptr && p->type == PARAM_U8 ? p->value.u8 : 0;
}

} // namespace

MsgGeoDatabaseC::MsgGeoDatabaseC(SubControllerC* subController, bool binary)
    : m_subController(subController), m_binary(binary)
{
    if (subController == nullptr) {
        SYS_PANIC("pSubController != 0:%lx, %lx", 0, 0);
    }
}

unsigned char MsgGeoDatabaseC::execute(const GdbRequestT& request)
{
    if (request.kind != DATABASE_ACTION) {
        return RESULT_OUT_OF_RANGE;
    }
    CSC::AXC::ExchangeDatabaseActionC action;
    action.setActionGroup(0);
    action.setAction(request.action);
    action.setOption(request.memDevice);
    action.setName(0, request.name);
    // Actions 2 and 3 carry name 0 alone; action 1 or 4, for example, also takes the two texts as
    // names 1 and 2.
    if (request.action < FIRST_ONE_NAME_ACTION || request.action > LAST_ONE_NAME_ACTION) {
        action.setName(1, request.text1);
        action.setName(2, request.text2);
    }
    return ask(*m_subController, action);
}

unsigned char MsgGeoDatabaseC::query(const MsgRequestT& request)
{
    if (geoByteParam(request, 0) != DATABASE_ACTION) {
        return RESULT_OUT_OF_RANGE;
    }
    CSC::AXC::ExchangeDatabaseActionC action;
    action.setActionGroup(0);
    action.setAction(QUERY);
    const unsigned char selector = geoByteParam(request, 1);
    action.setSelector(selector);
    action.setOption(geoByteParam(request, 2));
    // The name counts only with selector 1 and only as text; otherwise the query still goes out,
    // without a name.
    if (const RequestParamT* name = request.param(3); selector == 1 && name != nullptr && name->type == PARAM_TEXT) {
        action.setName(0, name->value.text);
    }
    if (const unsigned char result = ask(*m_subController, action); result != RESULT_DONE) {
        return result;
    }
    GdbRequestT answer;
    answer.binary = m_binary ? 1 : 0;
    // An answer from another group is still sent, but marked OTHER_GROUP and without device or
    // names, which are copied for group 0 alone.
    answer.kind = action.getActionGroup() == 0 ? DATABASE_ACTION : OTHER_GROUP;
    answer.action = QUERY;
    if (answer.kind == DATABASE_ACTION) {
        answer.memDevice = action.getResultByte();
        copyName(answer.name, action.getResultName(0));
        copyName(answer.text1, action.getResultName(1));
        copyName(answer.text2, action.getResultName(2));
    }
    return answerResult(m_binary, m_binary ? m_subController->getQX2Encoder().writeGeoDatabase(answer)
                                           : m_subController->getTextEncoder().encodeGDB(answer));
}

} // namespace OWI
