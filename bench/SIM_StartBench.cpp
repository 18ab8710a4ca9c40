// The simulator as a user meets it: the time from the program's start to the
// running firmware (its state RUNNING, then its first one-second heartbeat)
// and the resident memory after a minute of running, headless on Qt's
// offscreen platform with a fresh profile in a temporary folder. There is no
// peer to run beside it: the figures stand alone.
#include "MainFrame.h"
#include "SimApp.h"

#include "Qmn/QMN_FirmwareStatus.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using ClockT = std::chrono::steady_clock;

// How long the program runs before its memory is read.
constexpr auto RUN_BEFORE_MEMORY = std::chrono::seconds(60);

// Resident set size of this process in MB, from /proc/self/status.
double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

double millisecondsSince(ClockT::time_point start)
{
    return std::chrono::duration<double, std::milli>(ClockT::now() - start).count();
}

void BM_SimulatorStartAndMemory(benchmark::State& state)
{
    TestSupport::TempDir home("simbench");
    const std::string dir = home.path().string();
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir + "/config"));
    {
        // No modal warning at the first start; data folders in the temporary folder.
        QSettings settings(QStringLiteral("Arvena Meridex"), QStringLiteral("GPSZento Simulator"));
        settings.setValue(QStringLiteral("Configuration/bSimShowWarning"), 0);
        settings.setValue(QStringLiteral("Configuration/DeviceRootPathRelease"), QString::fromStdString(dir + "/root/"));
        settings.setValue(QStringLiteral("Configuration/PCCardPathRelease"), QString::fromStdString(dir + "/cf/"));
    }

    for (auto _ : state) {
        char program[] = "fieldsim";
        char autostart[] = "/autostart";
        char autostop[] = "-AutoStop";
        char beepoff[] = "beepoff";
        char* argv[] = {program, autostart, autostop, beepoff, nullptr};
        int argc = 4;

        const ClockT::time_point start = ClockT::now();
        double toRunning = 0;
        double toHeartbeat = 0;
        double megabytes = 0;
        CSimApp app(argc, argv);
        if (app.initInstance() != 0) {
            state.SkipWithError("the simulator did not start");
            return;
        }
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const QMN::FirmwareStatusT status = QMN::FirmwareStatusC::get();
            if (status.state == QMN::FirmwareStateT::FAILED) {
                state.SkipWithError(("firmware start failed: " + status.failure).c_str());
                QCoreApplication::exit(2);
                return;
            }
            if (toRunning == 0 && status.state == QMN::FirmwareStateT::RUNNING) {
                toRunning = millisecondsSince(start);
            }
            if (toHeartbeat == 0 && status.heartbeats > 0) {
                toHeartbeat = millisecondsSince(start);
            }
            if (megabytes == 0 && toHeartbeat > 0 && ClockT::now() - start >= RUN_BEFORE_MEMORY) {
                megabytes = residentMegabytes();
                // The OFF key: the firmware stops and -AutoStop ends the loop.
                app.mainFrame()->close();
            }
        });
        poll.start(2);
        const int exitCode = app.run();
        if (exitCode != 0) {
            state.SkipWithError("the simulator ended with a failure");
        }
        state.SetIterationTime(toHeartbeat / 1000.0);
        state.counters["to_running_ms"] = toRunning;
        state.counters["to_heartbeat_ms"] = toHeartbeat;
        state.counters["rss_MB_after_60s"] = megabytes;
    }
}
// One run: the program's start cannot be repeated inside one process.
BENCHMARK(BM_SimulatorStartAndMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
