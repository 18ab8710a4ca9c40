#pragma once
// The occupation objects a remote client drives with the begin, end and
// query requests: a point occupation, run with the devices of the
// real-time input switched on, and a reference occupation, run from the
// reference position with the devices of the real-time output switched on.
// The point-message manager creates them and allows one at a time.
#include "Qsc/Qsc_Svy/QSC_SVY_NormalOccupation.h"

namespace QSC::SVY {
class RefOccupationC;
class SurveyControllerC;
} // namespace QSC::SVY

namespace OWI {

class SubControllerC;
class SubControllerContainerC;
struct PoeRequestT;
struct PoqRequestT;

// Results are the request results: 0 done, 2 the application refused the
// point, 5 the operation failed, 8 no survey or NV-RAM controller.
class MsgOccupationI {
public:
    virtual unsigned char begin() = 0;
    // Stores the point (the request's point id and values with the
    // occupation's position and measurement data), then stops the
    // occupation. A point that was not stored (2, 5) leaves the occupation
    // running: nothing measured is lost, and the client may end it again.
    virtual unsigned char end(const PoeRequestT& point) = 0;
    // As end, with the request's flags: bit 1 stores the point, bits 2 and
    // 4 send the occupation's position as a GGA and an LLK sentence on the
    // given port first.
    virtual unsigned char endWithReplies(const PoqRequestT& request, SubControllerC& subController) = 0;
    virtual ~MsgOccupationI() = default;
};

// What both occupations share: the survey's activation, the running mark
// in NV-RAM, the devices and the point's storage.
class MsgOccupationBaseC : public MsgOccupationI {
public:
    unsigned char begin() override;
    unsigned char end(const PoeRequestT& point) override;
    unsigned char endWithReplies(const PoqRequestT& request, SubControllerC& subController) override;

protected:
    // A container is required (a broken invariant otherwise).
    explicit MsgOccupationBaseC(SubControllerContainerC* container);
    ~MsgOccupationBaseC() override = default;
    MsgOccupationBaseC(const MsgOccupationBaseC&) = delete;
    MsgOccupationBaseC& operator=(const MsgOccupationBaseC&) = delete;

    virtual QSC::SVY::OccupationC& getOccupation() = 0;
    // The devices of the configuration that this occupation drives.
    virtual void switchDevices(bool on) = 0;
    // Connects (on) or disconnects the device on every active serial-kind
    // entry's port of `entries`.
    template <class Entries>
    void switchDevicesOf(const Entries& entries, bool on);

    SubControllerContainerC* getContainer() const { return m_container; }

private:
    QSC::SVY::SurveyControllerC* getSurveyController() const;
    // Hands the point id, the values, the occupation's position and
    // measurement data to the application side as the point: its result
    // (0 stored, 2 refused, 5 the request failed). Nothing is stored, and
    // 0 answered, without a position or an application side.
    unsigned char storePoint(const char* pointId, float value, unsigned char flag);
    // Stop, detach, devices off, survey off and the running mark cleared.
    unsigned char finish();

    SubControllerContainerC* m_container;
};

class MsgPointOccupationC : public MsgOccupationBaseC {
public:
    explicit MsgPointOccupationC(SubControllerContainerC* container);
    ~MsgPointOccupationC() override;

protected:
    QSC::SVY::OccupationC& getOccupation() override { return m_occupation; }
    void switchDevices(bool on) override;

private:
    QSC::SVY::NormalOccupationC m_occupation;
};

class MsgRefOccupationC : public MsgOccupationBaseC {
public:
    // The occupation is the manager's and outlives this object.
    MsgRefOccupationC(SubControllerContainerC* container, QSC::SVY::RefOccupationC* occupation);
    ~MsgRefOccupationC() override;

protected:
    QSC::SVY::OccupationC& getOccupation() override;
    void switchDevices(bool on) override;

private:
    QSC::SVY::RefOccupationC* m_occupation;
};

} // namespace OWI
