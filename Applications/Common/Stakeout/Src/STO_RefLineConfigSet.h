#pragma once
// The methods last used for a new reference line and a new reference arc,
// kept in the stake-out's configuration-set archive 4 (version 1: the line
// method, then the arc method, 32 bits each). A missing archive, or one of
// another version, gives method 1 for lines and 2 for arcs.
#include "STO_RefLineAccessors.h"

namespace STO {

class ManageReferenceConfigSetC {
public:
    static constexpr unsigned long APPLICATION = 10005;
    static constexpr unsigned long ARCHIVE_PART = 4;
    static constexpr unsigned long VERSION = 1;

    // Reads the archive; the defaults when it cannot be read.
    void Load();
    // Writes both methods; false when the archive refused them.
    [[nodiscard]] bool Store() const;

    ManageReferenceLinesAccessorC::RefLineMethodT lineMethod = ManageReferenceLinesAccessorC::RLM_TWO_POINTS;
    ManageReferenceArcsAccessorC::RefArcMethodT arcMethod = ManageReferenceArcsAccessorC::RAM_RADIUS;
};

} // namespace STO
