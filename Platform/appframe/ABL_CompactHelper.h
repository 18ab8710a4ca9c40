#pragma once
// Compaction of the job storage's shared files when the firmware is
// switched off: the code lists and the global transformation set.
//
// Decisions of this stand-in:
// - Both work on the job directory of every available device
//   (AppSystemInfoC::GetAvailableDevices); each file is compacted in place.
// - CompactCodeLists compacts every code-list database (kind 1) the device
//   lists; one that never stored a code has no file yet and nothing to
//   compact. CompactGlobalTrafoSet compacts the set's file where the device's
//   job directory holds one; a device without it has nothing to compact.
// - A file that cannot be compacted keeps its content (the storage replaces
//   a file only by a whole compacted copy); the others are still tried. The
//   answer is false when any failed, with that call's first reason kept
//   (GetLastError) and each one written to the trace log.
// - Runs on the caller's thread; the storage's own locks guard the files.
#include <string>
#include <vector>

namespace ABL {

class CompactHelperC {
public:
    CompactHelperC() = default;
    CompactHelperC(const CompactHelperC&) = delete;
    CompactHelperC& operator=(const CompactHelperC&) = delete;

    [[nodiscard]] bool CompactCodeLists();
    [[nodiscard]] bool CompactGlobalTrafoSet();

    [[nodiscard]] const std::string& GetLastError() const { return m_lastError; }

private:
    // Logs each reason and keeps the first; true when there is none.
    bool report(const std::vector<std::string>& failures);

    std::string m_lastError;
};

} // namespace ABL
