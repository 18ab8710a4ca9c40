#pragma once
// The receiver's status controller as the configuration framework reaches
// it: whether the sensor's production set-up is still incomplete.
namespace CSC {

class CommonStatusControllerC {
public:
    virtual ~CommonStatusControllerC() = default;

    // True while the production set-up is incomplete; `checkCalibration`
    // also counts an uncompleted sensor calibration.
    virtual bool isSetupIncomplete(bool checkCalibration) = 0;
};

} // namespace CSC
