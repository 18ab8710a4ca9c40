/*
 * Keeps one process-wide status record behind one mutex; readers get a copy, so what they hold
 * cannot change under them. A run starts with begin(), which wipes the previous run's failure and
 * heartbeat count. After fail() the state stays FAILED whatever setState() is given, until the
 * next begin().
 */
#include "Qmn/QMN_FirmwareStatus.h"

#include "Bss/Bss_Tsk/ERR_ErrorBase.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <mutex>

namespace QMN {

namespace {

std::mutex g_mutex;
FirmwareStatusT g_status;

// Rethrows the exception to sort it by type. An ErrorBaseC with code 0x1f and text "bad port"
// gives its type name followed by " 0x1f bad port"; with empty text the result ends after the
// code.
std::string describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ERR::ErrorBaseC& e) {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        char code[32];
        std::snprintf(code, sizeof code, " 0x%lx", static_cast<unsigned long>(e.getCode()));
        std::string reason = std::string(status == 0 && name ? name : typeid(e).name()) + code;
        // The demangled name is malloc'ed by the ABI call and has been copied into `reason` by
        // now; free also accepts the null of a failed demangling.
        std::free(name);
        const char* text = e.what();
        return text[0] != '\0' ? reason + " " + text : reason;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

} // namespace

FirmwareStatusT FirmwareStatusC::get()
{
    std::lock_guard lock(g_mutex);
    return g_status;
}

void FirmwareStatusC::begin()
{
    std::lock_guard lock(g_mutex);
    g_status = FirmwareStatusT{FirmwareStateT::STARTING, 0, {}};
}

void FirmwareStatusC::setState(FirmwareStateT state)
{
    std::lock_guard lock(g_mutex);
    if (g_status.state != FirmwareStateT::FAILED) {
        g_status.state = state;
    }
}

void FirmwareStatusC::fail(const char* what, std::exception_ptr error)
{
    // Built before the lock is taken, so formatting and printing do not hold up threads that poll
    // the status.
    const std::string reason = std::string(what) + ": " + describe(error);
    std::printf("firmware failed (%s)\n", reason.c_str());
    std::lock_guard lock(g_mutex);
    g_status.state = FirmwareStateT::FAILED;
    g_status.failure = reason;
}

void FirmwareStatusC::countHeartbeat()
{
    std::lock_guard lock(g_mutex);
    ++g_status.heartbeats;
}

} // namespace QMN
