#pragma once
// The settings of the hidden-point application: the preselected method,
// whether heights are computed, the standard deviations given to computed
// points, the external distance/angle device and its port, the device's
// offsets and the instrument and target heights.
//
// They live in the configuration set of the model's proxy (empty: the
// active set) in two places: the application archive (0, 10061) holds every
// field, and the receiver's hidden-point device item (2125) tells the
// firmware whether a device is used and on which port. Archive, version 1:
// compute heights (bool); position and height standard deviation, distance
// offset, angle offset, instrument height, target height (doubles); method,
// height offset kind, angle offset kind, device kind, line side, chainage
// origin (32-bit integers). Distances in metres, angles in radians.
//
// The model is shared by reference counting between the application, its
// configuration pages and the pages that only ask whether a device is used.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "appframe/ABL_ConfigModel.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "utilkit/String.h"

#include <functional>

namespace GBL {

enum HiddenPtMethodT : long {
    HPM_BearingDistance = 0,
    HPM_DoubleBearing = 1,
    HPM_DoubleDistance = 2,
    HPM_ChainageOffset = 3,
    HPM_BackwardBearingDistance = 4
};

class HiddenPtConfigModelC : public ABL::ConfigModelC {
public:
    static constexpr unsigned long ARCHIVE_APPLICATION = 0;
    static constexpr unsigned long ARCHIVE_ID = 10061;
    static constexpr unsigned long ARCHIVE_VERSION = 1;

    static constexpr long DEFAULT_PORT = 1;
    static constexpr double DEFAULT_STD_DEVIATION = 0.3;

    HiddenPtConfigModelC();

    // Every field but the set name and the loaded flag back to its default;
    // answers 0.
    virtual long SetDefaults();
    // The device item's use and port, then the archive; a set without the
    // archive gives the defaults (the device item's values included).
    // Always true.
    [[nodiscard]] bool LoadConfigData() override;
    // Marks the model loaded, writes use and port into the device item
    // (activated when the set accepts it) and every field into the archive;
    // false when the archive is not written.
    [[nodiscard]] bool StoreConfigData() override;

    // The device kind of the device a proxy stands for: by its device type,
    // 1014 over a Bluetooth bridge giving 2; 0 for any other type and for
    // no device.
    static long DeviceKindOf(const CCF::ITF::DeviceProxyPtrT& device);

    bool IsLoaded() const { return m_bLoaded; }
    void SetLoaded(bool loaded) { m_bLoaded = loaded; }
    const StringC& GetConfigSetName() const { return m_oConfigSetName; }
    void SetConfigSetName(const StringC& name) { m_oConfigSetName = name; }
    bool IsComputeHeights() const { return m_bComputeHeights; }
    void SetComputeHeights(bool compute) { m_bComputeHeights = compute; }
    bool IsUseDevice() const { return m_bUseDevice; }
    void SetUseDevice(bool use) { m_bUseDevice = use; }
    long GetPort() const { return m_lPort; }
    void SetPort(long port) { m_lPort = port; }
    double GetPosStdDeviation() const { return m_dPosStdDeviation; }
    void SetPosStdDeviation(double deviation) { m_dPosStdDeviation = deviation; }
    double GetHgtStdDeviation() const { return m_dHgtStdDeviation; }
    void SetHgtStdDeviation(double deviation) { m_dHgtStdDeviation = deviation; }
    double GetDistanceOffset() const { return m_dDistanceOffset; }
    void SetDistanceOffset(double offset) { m_dDistanceOffset = offset; }
    double GetAngleOffset() const { return m_dAngleOffset; }
    void SetAngleOffset(double offset) { m_dAngleOffset = offset; }
    double GetInstrumentHeight() const { return m_dInstrumentHeight; }
    void SetInstrumentHeight(double height) { m_dInstrumentHeight = height; }
    double GetTargetHeight() const { return m_dTargetHeight; }
    void SetTargetHeight(double height) { m_dTargetHeight = height; }
    HiddenPtMethodT GetMethod() const { return m_eMethod; }
    void SetMethod(HiddenPtMethodT method) { m_eMethod = method; }
    long GetHeightOffsetKind() const { return m_lHeightOffsetKind; }
    void SetHeightOffsetKind(long kind) { m_lHeightOffsetKind = kind; }
    long GetAngleOffsetKind() const { return m_lAngleOffsetKind; }
    void SetAngleOffsetKind(long kind) { m_lAngleOffsetKind = kind; }
    long GetDeviceKind() const { return m_lDeviceKind; }
    void SetDeviceKind(long kind) { m_lDeviceKind = kind; }
    long GetLineSide() const { return m_lLineSide; }
    void SetLineSide(long side) { m_lLineSide = side; }
    long GetChainageOrigin() const { return m_lChainageOrigin; }
    void SetChainageOrigin(long origin) { m_lChainageOrigin = origin; }

private:
    bool m_bLoaded = false;
    StringC m_oConfigSetName;
    bool m_bComputeHeights = false;
    bool m_bUseDevice = false;
    long m_lPort = DEFAULT_PORT;
    double m_dPosStdDeviation = DEFAULT_STD_DEVIATION;
    double m_dHgtStdDeviation = DEFAULT_STD_DEVIATION;
    double m_dDistanceOffset = 0.0;
    double m_dAngleOffset = 0.0;
    double m_dInstrumentHeight = 0.0;
    double m_dTargetHeight = 0.0;
    HiddenPtMethodT m_eMethod = HPM_BearingDistance;
    long m_lHeightOffsetKind = 0;
    long m_lAngleOffsetKind = 0;
    long m_lDeviceKind = 0;
    long m_lLineSide = 0;
    long m_lChainageOrigin = 0;
};

// Tells a hidden-point screen that the stored settings (archive 10061 of
// any set) changed, on the presentation task, for as long as it exists.
class HiddenPtConfigWatchC : public OBS::CommandC {
public:
    explicit HiddenPtConfigWatchC(std::function<void()> changed);
    ~HiddenPtConfigWatchC() override;
    HiddenPtConfigWatchC(const HiddenPtConfigWatchC&) = delete;
    HiddenPtConfigWatchC& operator=(const HiddenPtConfigWatchC&) = delete;

    // Stops telling (a screen that stores the settings as it closes).
    void Stop() { m_observer.Detach(); }

private:
    void OnArchiveStored(unsigned short archive, unsigned long application);

    std::function<void()> m_changed;
    OBS::ObserverC m_observer;
};

} // namespace GBL
