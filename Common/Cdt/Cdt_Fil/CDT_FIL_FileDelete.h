#pragma once
// Deletes the files that match a pattern, optionally only those created on
// or before a date.
namespace BSS::TIM {
class YmdhmsC;
}

namespace CDT::FIL {

class FileDeleteC {
public:
    FileDeleteC() = default;
    virtual ~FileDeleteC() = default;

    // The number of files deleted; a pattern off the drives deletes nothing.
    unsigned short execute(const char* pattern, const BSS::TIM::YmdhmsC* date);
};

} // namespace CDT::FIL
