#pragma once
// Hands out the receiver communication controller to those that download
// to the receiver board.
namespace CDV {

class RxCommunicationControllerC;

class RxComAccessorI {
public:
    // RC_OK with `out` set to the controller; any other result: none.
    [[nodiscard]] virtual long getRxComController(RxCommunicationControllerC*& out) = 0;

protected:
    ~RxComAccessorI() = default;
};

} // namespace CDV
