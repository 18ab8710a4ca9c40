#pragma once
// Where the files that a remote request names may lie. Each file kind of
// the transfers has its directory on a memory device; a name that comes
// with a request is taken only inside its kind's directory
// (CDT::FIL::PathMapC::confineName), and the file sessions then reach it
// through a walk over its drive that no link swapped in meanwhile can lead
// off the drive (CDT::FIL::ConfinedDirC).
#include <cstddef>
#include <cstring>
#include <string>

namespace OWI {

// The file kind whose name is a pattern below the drive root.
constexpr unsigned char FILE_KIND_PATTERN = 200;

// The directory of `kind` on `device` ('/' at its end). False for a kind
// the transfers do not know (never the drive root in its place) and for a
// device without a drive.
bool getKindDirectory(unsigned char device, unsigned char kind, std::string& directory);

// The result code of a request for a block-transfer failure `rc`; `other`
// for codes without a more specific result.
unsigned char blockTransferResult(long rc, unsigned char other);

// The result code of a request for the listing of a device's configuration
// sets that gave `rc` (CDT::ConfigurationTransferListC::CreateList): a device
// without sets is done (the list is empty); a device not available or not
// known is out of range; any other failure, a listing cut short among them,
// is not available.
unsigned char configurationListResult(long rc);

// A name of 16 bit characters (a set or antenna name) in the 8-bit form the
// requests and replies carry; characters beyond ASCII become '?'.
std::string narrow(const char16_t* wide);

// `from` into a name field of a reply record, cut to fit and terminated.
template <std::size_t N>
void copyName(char (&to)[N], const char* from)
{
    const std::size_t length = strnlen(from, N - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

} // namespace OWI
