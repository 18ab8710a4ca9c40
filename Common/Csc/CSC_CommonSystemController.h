#pragma once
// The firmware's system controller as the configuration framework reaches
// it: the status controller that the firmware's own system controller owns.
namespace CSC {

class CommonStatusControllerC;

class CommonSystemControllerC {
public:
    virtual ~CommonSystemControllerC() = default;

    // The firmware's status controller; null while it has none.
    virtual CommonStatusControllerC* getCommonStatusController() = 0;
};

} // namespace CSC
