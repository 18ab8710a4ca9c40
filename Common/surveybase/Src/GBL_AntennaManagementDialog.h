#pragma once
// The antenna list's screen and its rule for the names of built-in
// antennas, which every screen that shows antenna names follows.
#include "utilkit/String.h"

namespace GBL {

class AntennaMgtDialogC {
public:
    // A built-in antenna's stored name as the user reads it: the first of
    // the mounting words "Pole", "Tripod" and "Pillar" found in the name
    // (case-sensitive, in that order) and all after it become that word's
    // text; a name without one stays as it is. Stored names never change.
    static void TranslateAntenna(StringC& name);
};

} // namespace GBL
