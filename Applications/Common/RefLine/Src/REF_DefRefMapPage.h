#pragma once
// The map page of the definition screen: the stake-out's reference line map
// over the definition's shared model, as it is.
#include "STO_RefLineMapView.h"

namespace REF {

class DefRefMapPageControllerC : public STO::RefLineMapViewControllerC {
public:
    using STO::RefLineMapViewControllerC::RefLineMapViewControllerC;
};

} // namespace REF
