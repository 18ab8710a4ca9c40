/*
 * Runs the firmware on one thread at a time and reports a failed run. start() passes the window
 * and identity to the libraries, collects the previous thread, resets the firmware status and
 * launches run(), which prepares the debug file, calls mainFirmware and waits until it returns.
 * m_active spans that stretch and makes a second start() do nothing; the outcome itself travels
 * through QMN::FirmwareStatusC.
 */
#include "FirmwareThread.h"

#include "HostState.h"
#include "SimProfile.h"
#include "SimWnd.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "GBL_SubSystem.h"
#include "Qmn/QMN_MainFirmware.h"
#include "appframe/ABL_ExchangeAnswer.h"
#include "uikit/GUI_SubSystem.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <vector>

CFirmwareThread& CFirmwareThread::instance()
{
    static CFirmwareThread thread;
    return thread;
}

bool CFirmwareThread::start(QString& reason)
{
    if (m_active) {
        return true;
    }
    CSimHostState& state = CSimHostState::instance();
    GUI::SubSystemC::SetSimWindowHandle(state.screenWindow);
    GUI::SubSystemC::SetPlatform(GUI::SubSystemC::PLATFORM_SIMULATOR);

    state.serialNumber = static_cast<uint32_t>(CSimProfile::getInt(CSimProfile::CONFIGURATION, "SerialNumber", 0));
    BSS::HAL::setSerialNoForSimulation(state.serialNumber);
    state.sensorType = static_cast<uint16_t>(CSimProfile::getInt(CSimProfile::CONFIGURATION, "SensorType", 0));
    BSS::HAL::setSensorTypeForSimulation(state.sensorType);

    // The previous run has ended: only its thread's end is left to collect.
    join();
    // From here on the status is the new run's: whoever watches it must not
    // take the outcome of the previous run for this one's.
    QMN::FirmwareStatusC::begin();
    // Set before the thread exists: set afterwards, it could overwrite the false that a quickly
    // ended run() has already stored, and no later start would do anything.
    m_active = true;
    try {
        // The path and port settings are copied into the thread, so later edits to the host state
        // do not change the arguments of a run already begun.
        m_thread = std::thread(&CFirmwareThread::run, this, state.pcCardPath.toStdString(), state.remoteGuiPortEnabled,
                               state.remoteGuiPortIndex);
    } catch (const std::system_error& error) {
        m_active = false;
        QMN::FirmwareStatusC::fail("firmware thread start", std::current_exception());
        reason = QString::fromLocal8Bit(error.what());
        return false;
    }
    return true;
}

// Also needed between runs: assigning to a std::thread that is still joinable ends the process
// with std::terminate.
void CFirmwareThread::join()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool CFirmwareThread::rewriteGuiPortLine(const std::string& file, bool enabled, unsigned short index,
                                         std::string& reason)
{
    std::vector<std::string> lines;
    bool endsWithNewline = true;
    {
        std::ifstream in(file);
        if (in) {
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // std::getline drops the line ends, so whether the last line had one is remembered
            // here and restored on writing.
            endsWithNewline = text.empty() || text.back() == '\n';
            std::istringstream stream(text);
            for (std::string line; std::getline(stream, line);) {
                lines.push_back(line);
            }
        }
    }
    const unsigned port = index + 1u;
    char replacement[32];
    // Index 1 gives "PORT GUI 2" when enabled and ";ORT GUI 2" when disabled; both prefixes are 8
    // characters long, which the comparison below relies on.
    std::snprintf(replacement, sizeof replacement, "%s %u", enabled ? "PORT GUI" : ";ORT GUI", port);
    bool found = false;
    for (std::string& line : lines) {
        if (line.compare(0, 8, "PORT GUI") == 0 || line.compare(0, 8, ";ORT GUI") == 0) {
            line = replacement;
            found = true;
        }
    }

    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        reason = file + ": " + std::strerror(errno);
        return false;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out << lines[i];
        if (i + 1 < lines.size() || endsWithNewline) {
            out << '\n';
        }
    }
    // The leading newline closes a last line that had none, so the new entry starts on a line of
    // its own.
    if (!found && enabled) {
        out << "\nPORT GUI " << port << '\n';
    }
    // Buffered output may fail only when it is flushed, so the stream is checked again after
    // closing.
    out.close();
    if (!out) {
        reason = file + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void CFirmwareThread::run(std::string pcCardPath, bool remotePortEnabled, unsigned short remotePortIndex)
{
    const std::string debugDir = pcCardPath + "dbg/";
    struct stat info {};
    // The card path must already end with a separator. A directory that cannot be made shows up as
    // a failed rewrite below.
    if (::stat(debugDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        ::mkdir(debugDir.c_str(), 0777);
    }
    std::string reason;
    if (!rewriteGuiPortLine(debugDir + "debug.def", remotePortEnabled, remotePortIndex, reason)) {
        // The firmware starts without the rewrite.
        std::fprintf(stderr, "debug.def not rewritten: %s\n", reason.c_str());
    }

    GUI::SubSystemC::SetRunning(true);
    {
        // The survey application base runs its screens and application
        // task, and the framework answers the firmware's exchange requests,
        // for this run.
        GBL::GBLFactoryC surveyBase;
        ABL::ExchangeSubSysFactoryC exchangeAnswer;
        mainFirmware();
    }
    const QMN::FirmwareStatusT status = QMN::FirmwareStatusC::get();
    if (status.state == QMN::FirmwareStateT::FAILED) {
        const QString failure = QString::fromStdString(status.failure);
        std::fprintf(stderr, "The firmware could not be started: %s\n", status.failure.c_str());
        CSimWnd::reportFirmwareFailure(failure);
    }
    // A start() let in from here on still joins this thread first, so the SetRunning(false) below
    // cannot switch off the new run.
    m_active = false;
    GUI::SubSystemC::SetRunning(false);
}
