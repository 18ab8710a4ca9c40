#pragma once
// Files that, once on the RAM disk, are taken into the running system: a
// configuration set, an antenna list, a transformation set and a station
// list. Each returns the result code of the request that brought the file.
#include "Cdt/CDT_Transfer.h"

#include <functional>
#include <string>

namespace OWI {

class SubControllerC;

// Answers the request that brought a file once the intake is through.
using IntakeAnswerT = std::function<void(unsigned char result)>;

// A transfer that knows the port's memory devices and their space.
CDT::TransferC connectedTransfer(SubControllerC& subController);

// The exportable set file at `path` becomes a user set; a set of that name
// is replaced, and when it was the active one the port activates it again
// in its task. Then the request is answered through `answer` once the
// activation is through (RESULT_NOT_AVAILABLE when it failed: the set is
// kept, another is in force) and NO_ACKNOWLEDGEMENT is returned.
int takeConfigurationSet(SubControllerC& subController, const std::string& path, const IntakeAnswerT& answer);
// Merges the antenna list file at `path` into the receiver's antennas
// (`failure`: the result when the merge fails).
unsigned char takeAntennaList(SubControllerC& subController, const std::string& path, unsigned char failure);
// Merges the station list file at `path` into the stations to dial.
unsigned char takeStationList(const std::string& path, unsigned char failure);
// Asks the application side to load "trfset.dat" from the temporary
// coordinate-system directory of the RAM disk.
unsigned char loadTransformationSet(SubControllerC& subController);

} // namespace OWI
