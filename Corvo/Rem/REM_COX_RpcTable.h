#pragma once
// The receiver's server stub set: RPC number to stub.
namespace REM::COX {

// Serves `rpc` when the table has it (0 after the reply was built), else
// answers COM::RC_COM_UNKNOWN_RPC.
unsigned short dispatchRpc(unsigned short rpc);

} // namespace REM::COX
