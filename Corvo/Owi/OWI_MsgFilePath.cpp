/*
 * Maps a request's device and file kind to a directory and translates names and internal return
 * codes into the forms that replies use. The functions keep no state, so they can be called in any
 * order.
 */
#include "Owi/OWI_MsgFilePath.h"

#include "Cdt/Cdt_Fil/CDT_FIL_FileSessionCodes.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Types.h"

#include <algorithm>

namespace OWI {

namespace {

// The kinds a transfer may name; each has its own directory on a drive.
constexpr unsigned char TRANSFER_KINDS[] = {54,  61,  100, 101, 102, 103, 104, 105, 106, 107,
                                            111, 113, 115, 118, 119, 121, 155};

} // namespace

bool getKindDirectory(unsigned char device, unsigned char kind, std::string& directory)
{
    const bool known = kind == FILE_KIND_PATTERN ||
                       std::find(std::begin(TRANSFER_KINDS), std::end(TRANSFER_KINDS), kind) != std::end(TRANSFER_KINDS);
    char path[CDT::FIL::PathMapC::PATH_CAPACITY];
    // Kind 54 is accepted and 60 refused, whatever the path map knows about it. On failure the
    // caller's directory is left unchanged.
    if (!known || device > 3 || !CDT::FIL::PathMapC::getPath(device, kind, path)) {
        return false;
    }
    directory = path;
    // Callers append file names directly, so the slash must be there.
    if (directory.empty() || directory.back() != '/') {
        directory += '/';
    }
    return true;
}

// Needs a terminated, non-null string. U+00FC is beyond 0x7F, so "Zürich" gives "Z?rich".
std::string narrow(const char16_t* wide)
{
    std::string text;
    for (; *wide != u'\0'; ++wide) {
        text += static_cast<char>(*wide < 0x80 ? *wide : '?');
    }
    return text;
}

unsigned char blockTransferResult(long rc, unsigned char other)
{
    switch (rc) {
    case CDT::FIL::RC_FILE_NOT_READABLE: return RESULT_FILE_FAILED;
    case CDT::FIL::RC_FILE_SHORT_WRITE: return RESULT_DEVICE_FAILED;
    case CDT::FIL::RC_FILE_OUT_OF_SEQUENCE: return RESULT_OUT_OF_RANGE;
    default: return other;
    }
}

unsigned char configurationListResult(long rc)
{
    switch (rc) {
    case CPI::RC_OK:
    // RC_NOTOK is no failure here but stands for an empty listing.
    case CPI::RC_NOTOK: return RESULT_DONE;
    case CPI::RC_NA:
    case CPI::RC_IVPARAM: return RESULT_OUT_OF_RANGE;
    default: return RESULT_NOT_AVAILABLE;
    }
}

} // namespace OWI
