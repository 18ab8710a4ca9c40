#pragma once
// Hands the loader the receiver communication controller of the interface
// controller, so that firmware downloads reach the receiver board.
#include "Cdv/CDV_RxComAccessor.h"

namespace CCF {

namespace ITF {
class CommonInterfControllerC;
}

class RxComAccessorC final : public CDV::RxComAccessorI {
public:
    explicit RxComAccessorC(ITF::CommonInterfControllerC* interfController);

    [[nodiscard]] long getRxComController(CDV::RxCommunicationControllerC*& out) override;

private:
    ITF::CommonInterfControllerC* m_poCommonInterfController;
};

} // namespace CCF
