#pragma once
// Whether the firmware system runs: the host asks before it forwards any
// input to the toolkit and to enable its debug dialog's controls.
//
// Decision of this stand-in: the framework runs on the toolkit, so the
// system runs exactly while the toolkit does (GUI::SubSystemC::IsPegRunning).
// Safe from any thread.
namespace ABL {

bool IsSystemRunning();

} // namespace ABL
