#pragma once
// Result codes of the application plug-in manager and application objects.

namespace LOD::APP {

constexpr long RC_APP_STATE = 0x3105001;       // not allowed in the current state
constexpr long RC_APP_BIND = 0x3105002;        // unpacking the module or loading the library failed
constexpr long RC_APP_DEPENDENCY = 0x3105003;  // mandatory dependency missing or not compliant
constexpr long RC_APP_FIRMWARE = 0x3105005;    // the firmware does not satisfy a mandatory dependency
constexpr long RC_APP_PLATFORM = 0x3105006;    // property object or module of the platform missing
constexpr long RC_APP_OLDER = 0x3105007;       // older release than the installed one
constexpr long RC_APP_NO_SPACE = 0x3105008;
constexpr long RC_APP_RUNNING = 0x310500A;
constexpr long RC_APP_LANGUAGE = 0x310500B;
constexpr long RC_APP_NOTHING_TO_DO = 0x310500C; // same release, text set loaded
constexpr long RC_APP_UPLOAD = 0x310500D;      // opening or uploading the application file failed

} // namespace LOD::APP
