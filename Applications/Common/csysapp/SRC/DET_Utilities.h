#pragma once
// What several panels of the determination share: the geoid and grid files
// on the drives, a control point pair turned into the frames a
// determination works in, and a pair turned into a job-database record.
//
// The stored file name of a geoid or grid model comes from a job or the
// coordinate-system database, so it is outside input: it is taken only as a
// name inside the drive's folder of its kind (the drives' one check,
// CDT::FIL::PathMapC::confineName), and a full path that would not fit the
// callers' 776-byte buffer is refused, never cut short into another name.
// A refused name is not found.
#include <cstddef>

namespace CVT {
class ControlPointPairC;
class TransformationSetC;
}
namespace ODM {
class DbControlPointPairC;
}
namespace DET {
class DetCrdSysModelC;
}

namespace DET {

class UtilitiesC {
public:
    static constexpr std::size_t PATH_CHARS = 775; // a path and its terminator fill 776 bytes

    virtual ~UtilitiesC() = default;

    // System memory first, then the PC card. `path` (null: not wanted, else
    // PATH_CHARS + 1 bytes) gets the full path, or an empty string.
    [[nodiscard]] bool FindGeoidFile(const char* name, char* path) const;
    [[nodiscard]] bool FindTESSELFile(const char* name, char* path) const;
    // The file names of the set's geoid and grid models replaced by their
    // full paths (empty when not found).
    void ResolveModelFiles(CVT::TransformationSetC& set) const;

    // The source point to WGS84 cartesian, the destination to the frame of
    // the system's kind (2 classic 3D: local cartesian; 3 and 4: local
    // grid), heights orthometric when `orthometric`. False, after one
    // message, when a used pair cannot be prepared.
    [[nodiscard]] bool PreparePair(unsigned long textAppId, bool orthometric, const CVT::TransformationSetC& system,
                                   CVT::ControlPointPairC& pair) const;

    // A new record of the pair (status, both points, residual), the
    // caller's to free.
    [[nodiscard]] ODM::DbControlPointPairC* MakeDbPair(const CVT::ControlPointPairC& pair) const;

    // The model's coordinate system written to the coordinate-system
    // database under its name and made the current system (the unit of
    // work in DET_StoreCrdSys.cpp). True when stored; false after one
    // message (no name, the overwrite question answered no, a missing part,
    // an active transaction, a database error): the database then holds
    // the old system whole, or the new one whole when only making it the
    // current system failed.
    [[nodiscard]] bool StoreCrdSys(unsigned long textAppId, DetCrdSysModelC* model) const;

private:
    [[nodiscard]] bool findFile(unsigned char fileKind, const char* name, char* path) const;
};

} // namespace DET
