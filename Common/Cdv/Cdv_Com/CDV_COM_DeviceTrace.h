#pragma once
// The debug log channels of the devices; each writes only while the debug
// configuration has registered a file for it.
namespace BSS::DBG {
class DbgLogFileC;
}

namespace CDV::COM {

// "devtrc": requests, events, addresses and steps of every AT device.
BSS::DBG::DbgLogFileC& deviceTrace();
// "bluetrc": the Bluetooth module's reply lines.
BSS::DBG::DbgLogFileC& bluetoothTrace();
// "phonetrc": requests, replies, events and steps of the phones.
BSS::DBG::DbgLogFileC& phoneTrace();

} // namespace CDV::COM
