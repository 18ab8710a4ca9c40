#pragma once
// The real-time pages show their values without letting them change while
// the receiver's sensor is activated or the survey application (10000)
// shows its measuring screen (controller 2): what the receiver is running
// with is not changed under it. Asked afresh on every refresh.
namespace GBL {

[[nodiscard]] bool IsRealTimeConfigLocked();

} // namespace GBL
