#pragma once
// The receiver's current position on a port: position and quality (the
// position alone, or with satellites, dilutions of precision, speed and
// course), and velocity and direction. Each serves as a one-shot answer and
// as a periodic output of the port's message table; at rate 201 it sends on
// every new position of the status controller.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/OWI_MessageRecords.h"
#include "Owi/OWI_RateController.h"

namespace CSC {
class CommonStatusControllerC;
}

namespace OWI {

// Rate 201 outputs of both classes ride on the status controller's position
// subject.
class MsgPositionOutputBaseC : public MsgBaseC, public PositionRateControllerC {
public:
    ~MsgPositionOutputBaseC() override;
    void detach() override;

protected:
    MsgPositionOutputBaseC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                           bool active);
    // The new rate code: off the position subject when it leaves 201, on it
    // when it comes to 201, otherwise the next output time.
    void changeRate(unsigned char rate);
    CSC::CommonStatusControllerC* getStatusController() const { return m_status; }

private:
    void startRate();

    CSC::CommonStatusControllerC* m_status;
    bool m_onPositionSubject = false;
};

class MsgPositionAndQualityC : public MsgPositionOutputBaseC {
public:
    enum CoordinateKindT : unsigned char { WGS84_ELLIPSOIDAL = 0, LOCAL_GRID = 1 };

    // `withQuality`: the quality form (satellites, DOPs, speed, course).
    MsgPositionAndQualityC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                           bool active, unsigned char coordinateKind, bool withQuality);

    // RC_OK also when nothing is sent for want of a position or while output
    // is disabled; RC_FATAL without status controller; RC_NOTOK (nothing
    // sent) when the position cannot be given in the asked coordinates.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;
    void setRate(unsigned char rate, unsigned char coordinateKind);

    // The message table's output: the variant says the quality form, the
    // request's first parameter the coordinate kind.
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);
    static void rerate(MsgBaseC& message, const MsgSetupT& setup);

private:
    unsigned char m_coordinateKind;
    bool m_withQuality;
    PositionQualityRecT m_record;
};

class MsgVelocityAndDirectionC : public MsgPositionOutputBaseC {
public:
    // `geographic`: the direction from true north, else corrected by the
    // configured direction correction.
    MsgVelocityAndDirectionC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                             bool active, bool geographic);

    // RC_OK also when nothing is sent (no position, no velocity, output
    // disabled); RC_FATAL without status controller or when the velocity
    // cannot be worked out.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;
    void setRate(unsigned char rate, bool geographic);

    // The message table's output: geographic when the request's first
    // parameter is 1.
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);
    static void rerate(MsgBaseC& message, const MsgSetupT& setup);

private:
    bool m_geographic;
    VelocityRecT m_record;
};

} // namespace OWI
