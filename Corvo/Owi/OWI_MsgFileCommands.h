#pragma once
// One-request file commands of a remote client: MsgDeleteFileC deletes the
// files of a kind that match a name (a configuration set by its name on the
// RAM disk), MsgTransferFileC copies files between memory devices, taking
// those copied to the RAM disk into the system by their kind. Names stay
// inside their kind's directory.
#include "Cdt/Cdt_Fil/CDT_FIL_FileDelete.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileTransfer.h"

#include <cstdint>
#include <string>

namespace OWI {

class SubControllerC;

class MsgDeleteFileC : public CDT::FIL::FileDeleteC {
public:
    // Day, month and year minus 2000; a month of 0: no date.
    struct DateT {
        uint8_t day = 0;
        uint8_t month = 0;
        uint8_t year = 0;
    };

    // A command without its port is a broken invariant.
    explicit MsgDeleteFileC(SubControllerC* subController);

    // A date limits the deletion to files (sets) made on or before it.
    // Result code of the request.
    unsigned char deleteFiles(unsigned char device, unsigned char fileKind, const DateT& date, const char* name);

private:
    unsigned char deleteConfigurationSet(const DateT& date, const char* name);

    SubControllerC* m_subController;
};

class MsgTransferFileC : public CDT::FIL::FileTransferC {
public:
    explicit MsgTransferFileC(SubControllerC* subController);

    unsigned char transfer(unsigned char fileKind, unsigned char sourceDevice, const char* sourceName,
                           unsigned char targetDevice, const char* targetName);

private:
    unsigned char importSets(unsigned char sourceDevice, const std::string& pattern);
    unsigned char exportSets(const std::string& directory, const char* name, unsigned char targetDevice);
    unsigned char takeTransformationSet(const std::string& sourceDirectory);

    SubControllerC* m_subController;
};

} // namespace OWI
