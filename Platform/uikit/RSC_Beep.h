#pragma once
// Beeps of the simulated controller. They reach the host's window while
// beeping is enabled (the host disables it for "BEEPOFF").
namespace RSC {

void SIMEnableBeep(bool enable);
bool SIMIsBeepEnabled();
// `type` chooses the sound on the controller; the simulator has one beep.
void Beep(int type);

} // namespace RSC
