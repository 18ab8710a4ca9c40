#pragma once
// The firmware's one entry point. The host calls it on a thread of its own;
// it builds the task table and the main task 36, starts the system object
// there and watches the main task's one-second heartbeat on the calling
// thread. It returns when the system has been stopped (stopFirmware, a
// shutdown request or the power key) and switched off, or when the start
// failed.
//
// The outcome is read with QMN::FirmwareStatusC::get() from any thread:
// state RUNNING once the system object has started; SWITCHED_OFF after a
// normal end; FAILED with the reason in `failure` when the start failed
// (the run then ends by itself and mainFirmware returns). A stop requested
// while the state is still STARTING may come before there is a system to
// stop and be lost: request it once the state is RUNNING.
#include "Qmn/QMN_FirmwareStatus.h"

extern "C" void mainFirmware();
