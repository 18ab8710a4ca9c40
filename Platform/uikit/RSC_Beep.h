#pragma once
// Beeps of the simulated controller. They reach the host's window while
// beeping is enabled (the host disables it for "BEEPOFF") and the user has
// the beep on.
namespace RSC {

void SIMEnableBeep(bool enable);
bool SIMIsBeepEnabled();
// The user's beep setting (on at first): a beep sounds only while both the
// host and the user let it.
void SetBeepOn(bool on);
bool IsBeepOn();
// `type` chooses the sound on the controller; the simulator has one beep.
void Beep(int type);

} // namespace RSC
