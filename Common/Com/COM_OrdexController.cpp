/*
 * Executes remote calls one at a time through a single request object, m_request. executeRpc
 * queues a packet, execCmnd takes ownership of it, handleRequest parses the header and offers the
 * number to the attached sets until one accepts it, and the output goes back through the packet's
 * own reply. The COM_ functions at the end take no context argument, so they reach that same
 * request through the registered server. init clears the slots and start then attaches the
 * built-in set, so a set attached before init is lost. The self-test calls handleRequest directly,
 * without the queue.
 */
#include "Com/COM_OrdexController.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>
#include <iterator>

namespace COM {

namespace {

constexpr const char* SOURCE = "COM_OrdexController";
// Characters of a configuration set's name.
constexpr unsigned CONFIG_SET_NAME_LENGTH = 16;
constexpr unsigned char SINGLE_CHARACTER_QUERY = 'c';
constexpr unsigned char SINGLE_CHARACTER_ACK = '?';

// The log is constructed on first use, so it does not depend on the order of static
// initialisation.
BSS::DBG::DbgLogFileC& ordexLog()
{
    static BSS::DBG::DbgLogFileC log("Ordex");
    return log;
}

// Requests that a working server answers; the clock request sets 30 August
// 2002, 12:30:00 local time.
const char* const SELFTEST_ASCII_REQUESTS[] = {
    "%R1Q,0,0:",
    "%R1Q,107,1:15",
    "%R1Q,108,2:",
    "%R1Q,110,3:",
    "%R1Q,113,4:",
    "%R1Q,114,5:1",
    "%R1Q,5003,0:",
    "%R1Q,5004,1:",
    "%R1Q,5007,2:2002,'08','1e','0c','1e','00'",
    "%R1Q,5008,3:",
    "%R1Q,5016,4:2000",
    "%R1Q,5017,5:\"Nimbo\"",
    "%R1Q,5011,6:",
};

// Bytes not listed are zero, and zero can also be data, so the length has to be given separately.
struct BinaryRequestT {
    unsigned char bytes[12];
    unsigned short length;
};

const BinaryRequestT SELFTEST_BINARY_REQUESTS[] = {
    {{0x21, 0x00, 0x00, 0x00}, 4},
    {{0x21, 0x01, 0x06, 0x0B, 0x00, 0x0F}, 6},
    {{0x21, 0x02, 0x06, 0x0C}, 4},
    {{0x21, 0x03, 0x06, 0x0E}, 4},
    {{0x21, 0x04, 0x07, 0x01}, 4},
    {{0x21, 0x05, 0x07, 0x02, 0x00, 0x01}, 6},
    {{0x21, 0x00, 0x13, 0x8B}, 4},
    {{0x21, 0x01, 0x13, 0x8C}, 4},
    {{0x21, 0x02, 0x13, 0x8F, 0x07, 0xD2, 0x08, 0x1E, 0x0C, 0x1E, 0x00}, 11},
    {{0x21, 0x03, 0x13, 0x90}, 4},
    {{0x21, 0x04, 0x13, 0x98, 0x00, 0x00, 0x07, 0xD0}, 8},
    {{0x21, 0x05, 0x13, 0x99, 0x4E, 0x69, 0x6D, 0x62, 0x6F, 0x00}, 10},
    {{0x21, 0x06, 0x13, 0x93}, 4},
    {{0x21, 0x40, 0x13, 0x8B, 0xFF}, 5},
    {{0x21, 0x44, 0x13, 0x98, 0xE7, 0x00, 0x00, 0x07, 0xD0}, 9},
};

// Any other number is declined without touching the reply, which lets handleRequest go on to the
// next slot.
unsigned short builtInDispatch(unsigned short rpc)
{
    if (rpc != 0) {
        return RC_COM_UNKNOWN_RPC;
    }
    COM_Reply(0);
    return RC_COM_OK;
}

RpcRequestC& servedRequest()
{
    OrdexControllerC* server = OrdexControllerC::getCommonOrdexController();
    if (server == nullptr) {
        SYS_panicRel("c_poCommonOrdexController != NULL", SYS_PANIC_TYPE, 0, 0, SOURCE, __LINE__);
    }
    return server->currentRequest();
}

} // namespace

// None of these objects is owned here. The constructor sets the first pointer, the connect
// overloads set the others.
OrdexControllerC* OrdexControllerC::c_poCommonOrdexController = nullptr;
BSS::HAL::HardwareControllerC* OrdexControllerC::c_poHwController = nullptr;
BSS::HAL::CommonTestC* OrdexControllerC::c_poCommonTests = nullptr;
CDT::DatControllerC* OrdexControllerC::c_poDatController = nullptr;

OrdexControllerC::OrdexControllerC() : m_task(TASK_ID, QUEUE_LENGTH)
{
    if (c_poCommonOrdexController != nullptr) {
        SYS_panicDbg("c_poCommonOrdexController == NULL", SYS_PANIC_TYPE, 0, 0, SOURCE, __LINE__);
    }
    c_poCommonOrdexController = this;
    addComponent(&m_task);
}

OrdexControllerC::~OrdexControllerC()
{
    m_portConfig.close();
    removeComponent(&m_task);
    // Only the registered instance clears the shared pointers; destroying another one leaves them
    // in place.
    if (c_poCommonOrdexController == this) {
        c_poCommonOrdexController = nullptr;
        c_poHwController = nullptr;
        c_poCommonTests = nullptr;
        c_poDatController = nullptr;
    }
}

// Drops every attached set and restarts the handle count, so handles given out earlier become
// invalid and their values can be issued again.
void OrdexControllerC::resetState()
{
    {
        BSS::TSK::GuardC slots(m_slotsLock);
        for (StubSlotT& slot : m_slots) {
            slot = StubSlotT{};
        }
        m_attachCounter = 0;
    }
    m_request.resetAll();
}

void OrdexControllerC::init(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::init(mode);
    resetState();
}

void OrdexControllerC::start(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::start(mode);
    // The base class has started the components by now. The built-in set takes the first free
    // slot, which is slot 0 if nothing was attached since init.
    if (attachServerStubs(&builtInDispatch, m_stubHandle) != CPI::RC_OK) {
        SYS_panicDbg("RetCode == RC_OK", SYS_PANIC_TYPE, 0, 0, SOURCE, __LINE__);
    }
}

void OrdexControllerC::stop(BSS::TSK::StopModeT mode)
{
    // Detaching comes before the components stop, and it waits for a dispatch in progress on
    // another thread.
    if (detachServerStubs(m_stubHandle) != CPI::RC_OK) {
        SYS_panicDbg("RetCode == RC_OK", SYS_PANIC_TYPE, 0, 0, SOURCE, __LINE__);
    }
    SysComponentContainerC::stop(mode);
}

long OrdexControllerC::test(BSS::TSK::TestModeT mode)
{
    const long result = SysComponentContainerC::test(mode);
    if (result != 0) {
        return result;
    }
    // 100 is above the size of both request tables (13 and 15), so every entry runs.
    const long ascii = runSelfTest(SELFTEST_ASCII, 100);
    return ascii != 0 ? ascii : runSelfTest(SELFTEST_BINARY, 100);
}

void OrdexControllerC::connect(BSS::HAL::HardwareControllerC& hardware)
{
    c_poHwController = &hardware;
}

void OrdexControllerC::connect(BSS::HAL::CommonTestC& tests)
{
    c_poCommonTests = &tests;
}

void OrdexControllerC::connect(CDT::DatControllerC& datController)
{
    c_poDatController = &datController;
}

long OrdexControllerC::attachServerStubs(DispatchT dispatch, unsigned short& handle)
{
    if (dispatch == nullptr) {
        return CPI::RC_IVPARAM;
    }
    BSS::TSK::GuardC slots(m_slotsLock);
    for (unsigned slot = 0; slot < STUB_SLOTS; ++slot) {
        if (m_slots[slot].dispatch == nullptr) {
            ++m_attachCounter;
            // The counter makes a reused slot give a new handle. After a reset, the first attach
            // in slot 0 gives 16 and the next in slot 1 gives 33; if slot 0 is then freed and
            // taken again, it gives 48, so a late detach with 16 finds nothing. The cast keeps 16
            // bits, so values repeat after 4096 attaches.
            handle = static_cast<unsigned short>(16 * m_attachCounter + slot);
            m_slots[slot] = StubSlotT{dispatch, handle};
            return CPI::RC_OK;
        }
    }
    return CPI::RC_IVRESULT;
}

long OrdexControllerC::detachServerStubs(unsigned short handle)
{
    BSS::TSK::GuardC slots(m_slotsLock);
    for (StubSlotT& slot : m_slots) {
        // Empty slots carry handle 0, so the dispatch check keeps a detach of handle 0 from
        // matching one of them.
        if (slot.dispatch != nullptr && slot.handle == handle) {
            slot = StubSlotT{};
            return CPI::RC_OK;
        }
    }
    return CPI::RC_IVRESULT;
}

long OrdexControllerC::executeRpc(OrdexRpcC* rpc)
{
    if (rpc == nullptr || rpc->m_puiRequestBuf == nullptr) {
        SYS_panicDbg("poOrdexRpc->m_puiRequestBuf != 0", SYS_PANIC_TYPE, 0, 0, SOURCE, __LINE__);
        return CPI::RC_IVPARAM;
    }
    // Observers are told before the queue is tried, so they also hear of requests that are then
    // refused.
    m_executeRpcSubject.notify(0, 0);
    // The pointer travels as an integer. Once queued, it belongs to execCmnd, which deletes it, so
    // the caller must not touch it after RC_OK.
    if (m_task.requestExecution(BSS::TSK::Param0T(&OrdexControllerC::execCmnd), this, 1,
                                reinterpret_cast<unsigned long>(rpc)) != CPI::RC_OK) {
        return CPI::RC_SYSBUSY;
    }
    return CPI::RC_OK;
}

long OrdexControllerC::activateUserConfigSet(const char* name)
{
    if (name == nullptr) {
        return CPI::RC_IVPARAM;
    }
    // The task runs later, when the caller's buffer may be gone, so it gets its own copy. The
    // handler frees that copy, or this method does when the queue refuses it.
    char* copy = new char[std::strlen(name) + 1];
    std::strcpy(copy, name);
    if (m_task.requestExecution(BSS::TSK::Param0T(&OrdexControllerC::execActivateUserConfigSet), this, 1,
                                reinterpret_cast<unsigned long>(copy)) != CPI::RC_OK) {
        delete[] copy;
        return CPI::RC_SYSBUSY;
    }
    return CPI::RC_OK;
}

// A missing configurator or a failed query counts as no.
bool OrdexControllerC::isOrdexPort(unsigned char port)
{
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    bool isOrdex = false;
    return configurator != nullptr && configurator->isOrdexPort(port, &isOrdex) == CPI::RC_OK && isOrdex;
}

BSS::HAL::ExtRS232PortC* OrdexControllerC::getRS232Port(unsigned char port, bool exclusive)
{
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    if (configurator == nullptr) {
        return nullptr;
    }
    if (isOrdexPort(port)) {
        // A port that serves remote commands is requested as shared, whatever the caller asked
        // for.
        exclusive = false;
    }
    return configurator->getRS232Port(port, exclusive);
}

long OrdexControllerC::releaseRS232Port(unsigned char port)
{
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    return configurator != nullptr ? configurator->releaseRS232Port(port) : CPI::RC_NA;
}

long OrdexControllerC::activate(unsigned short port, unsigned long baud)
{
    return m_portConfig.open(port, baud, this);
}

long OrdexControllerC::deactivate()
{
    m_portConfig.close();
    return CPI::RC_OK;
}

void OrdexControllerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void OrdexControllerC::execCmnd(unsigned short event, unsigned long param)
{
    if (event != 1) {
        SYS_panicDbg("unParam == 1", SYS_PANIC_TYPE, event, 0, SOURCE, __LINE__);
    }
    if (param == 0) {
        SYS_panicDbg("ulParam != 0", SYS_PANIC_TYPE, 0, 0, SOURCE, __LINE__);
        return;
    }
    // Ownership is taken here, so the request is freed on every path below.
    std::unique_ptr<OrdexRpcC> rpc(reinterpret_cast<OrdexRpcC*>(param));
    unsigned char output[COM_MAX_PACKET_SIZE];
    unsigned short length = 0;
    const unsigned short result =
        handleRequest(rpc->m_puiRequestBuf, rpc->m_unRequestLen, output, sizeof output, length);
    // These two codes come with a complete reply in output. Other results leave this branch
    // unsent; among them only a one-byte packet without a request is looked at further.
    if (result == RC_COM_OK || result == RC_COM_UNKNOWN_RPC) {
        rpc->reply(reinterpret_cast<const char*>(output), length);
    } else if (result == RC_COM_NO_REQUEST && rpc->m_unRequestLen == 1) {
        // The query is answered, while an acknowledgement is only passed to the observers.
        // Answering it too would make two peers reply to each other endlessly.
        if (rpc->m_puiRequestBuf[0] == SINGLE_CHARACTER_QUERY) {
            const char answer = static_cast<char>(SINGLE_CHARACTER_ACK);
            rpc->reply(&answer, 1);
        } else if (rpc->m_puiRequestBuf[0] == SINGLE_CHARACTER_ACK) {
            m_ackSubject.notify(0, 0);
        }
    }
}

void OrdexControllerC::execActivateUserConfigSet(unsigned short, unsigned long param)
{
    std::unique_ptr<char[]> name(reinterpret_cast<char*>(param));
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    if (configurator == nullptr || name == nullptr) {
        return;
    }
    // The array has 17 zeroed elements and at most 16 are filled, so the text stays terminated and
    // a longer name is cut.
    char16_t wide[CONFIG_SET_NAME_LENGTH + 1] = {};
    for (unsigned i = 0; i < CONFIG_SET_NAME_LENGTH && name[i] != '\0'; ++i) {
        // Without the cast, a character such as 0xE4 would be sign-extended to 0xFFE4 where char
        // is signed; this way it becomes 0x00E4.
        wide[i] = static_cast<unsigned char>(name[i]);
    }
    // The peer was answered when the activation was queued; it reads the
    // active set back to learn the outcome.
    (void)configurator->activateUserConfiguration(wide);
}

// Returns the header error if parsing fails, otherwise the code of the set that took the call, or
// RC_COM_UNKNOWN_RPC if none did. After a header error outLength stays 0. Calls must not overlap,
// because they share m_request.
unsigned short OrdexControllerC::handleRequest(const unsigned char* packet, unsigned short length,
                                               unsigned char* out, unsigned short capacity,
                                               unsigned short& outLength)
{
    outLength = 0;
    if (capacity > 0) {
        out[0] = '\0';
    }
    m_request.resetRequest();
    unsigned short rpc = 0;
    const unsigned short headerCode = m_request.parseHeader(packet, length, rpc);
    if (headerCode != RC_COM_OK) {
        // Clears what the failed parse left behind before the error is recorded.
        m_request.resetRequest();
        if (headerCode != RC_COM_NO_REQUEST) {
            m_request.reply(headerCode);
        }
        return headerCode;
    }
    if (!m_request.isBinary() && length > 0) {
        // The format reads up to a NUL, so a text packet needs one after its last byte; binary
        // packets are not logged.
        ordexLog().logPrintf("%s\n", reinterpret_cast<const char*>(packet));
    }
    // This start value also covers the case that no slot is filled.
    unsigned short code = RC_COM_UNKNOWN_RPC;
    {
        // The lock is held for the whole walk, including the stub's work, so a set cannot be
        // detached from another thread while its function runs.
        BSS::TSK::GuardC slots(m_slotsLock);
        for (const StubSlotT& slot : m_slots) {
            if (slot.dispatch == nullptr) {
                continue;
            }
            code = slot.dispatch(rpc);
            // Strings from COM_AllocString last only until the dispatch returns, even when the set
            // declined the number. A stub must not keep such a pointer.
            m_request.freeStrings();
            if (code != RC_COM_UNKNOWN_RPC) {
                break;
            }
        }
    }
    if (code == RC_COM_UNKNOWN_RPC) {
        m_request.reply(RC_COM_UNKNOWN_RPC);
    }
    outLength = m_request.buildOutput(out, capacity);
    if (!m_request.isBinary() && outLength > 0) {
        ordexLog().logPrintf("%s\n", reinterpret_cast<const char*>(out));
    }
    return code;
}

unsigned short OrdexControllerC::buildBusyReply(const unsigned char* packet, unsigned short length,
                                                unsigned char* out, unsigned short capacity)
{
    // A local request keeps this independent of the one the server task may be working on. If the
    // header cannot be parsed, the result is 0 and out is not written.
    RpcRequestC request;
    unsigned short rpc = 0;
    if (request.parseHeader(packet, length, rpc) != RC_COM_OK) {
        return 0;
    }
    request.reply(RC_COM_BUSY);
    return request.buildOutput(out, capacity);
}

// A number below the table size runs that entry alone, for example 4 runs the fifth; a larger one
// runs them all. The answers are not judged, so the two request modes return 0 whatever the stubs
// reply. An unknown mode returns 2.
long OrdexControllerC::runSelfTest(unsigned short mode, unsigned short number)
{
    unsigned char output[COM_MAX_PACKET_SIZE];
    unsigned short length = 0;
    switch (mode) {
    case SELFTEST_RESET:
        // The reset empties all slots, so the built-in set is attached again; other sets have to
        // be attached anew by their owners.
        resetState();
        return attachServerStubs(&builtInDispatch, m_stubHandle);
    case SELFTEST_ASCII: {
        const unsigned short count = static_cast<unsigned short>(std::size(SELFTEST_ASCII_REQUESTS));
        for (unsigned short i = 0; i < count; ++i) {
            if (number >= count || number == i) {
                const char* request = SELFTEST_ASCII_REQUESTS[i];
                // Error answers are among the paths driven; the exchange is in the log.
                (void)handleRequest(reinterpret_cast<const unsigned char*>(request),
                                    static_cast<unsigned short>(std::strlen(request)), output, sizeof output, length);
            }
        }
        return 0;
    }
    case SELFTEST_BINARY: {
        const unsigned short count = static_cast<unsigned short>(std::size(SELFTEST_BINARY_REQUESTS));
        for (unsigned short i = 0; i < count; ++i) {
            if (number >= count || number == i) {
                const BinaryRequestT& request = SELFTEST_BINARY_REQUESTS[i];
                // Error answers (a wrong checksum) are among the paths driven.
                (void)handleRequest(request.bytes, request.length, output, sizeof output, length);
            }
        }
        return 0;
    }
    default:
        return 2;
    }
}

bool COM_DecodeRequest(xdrproc_t routine, void* data)
{
    // A call without parameters succeeds at once, without looking at the request.
    if (routine == &xdr_void) {
        return true;
    }
    return servedRequest().decodeRequest(routine, data);
}

void COM_Reply(short code)
{
    servedRequest().reply(static_cast<unsigned short>(code));
}

unsigned short COM_EncodeReply(xdrproc_t routine, void* data, unsigned short code)
{
    return servedRequest().encodeReply(routine, data, code);
}

// The string belongs to the request being served; handleRequest releases it after the dispatch, so
// the stub need not.
char* COM_AllocString()
{
    return servedRequest().allocString();
}

void COM_FreeStrings()
{
    servedRequest().freeStrings();
}

} // namespace COM
