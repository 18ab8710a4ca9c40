#pragma once
// The GNSS stake-out's settings over the common ones: stake mode,
// orientation and the orientation point and line of the data job and of
// the measurement job. The setters raise their events on the common
// model's change subject: the orientation with the new orientation as the
// parameter (also when it does not change), the others with 0.
#include "STO_ConfigModel.h"

#include <memory>

namespace STO::GPS {

struct ConfigModelDataC {
    StakeModeT stakeMode = MODE_POLAR;
    OrientationT orientation = ORI_NORTH;
    StringC orientPointStake;
    StringC orientPointStore;
    StringC orientLineStake;
    StringC orientLineStore;
};

class ConfigModelC : public STO::ConfigModelC {
public:
    ConfigModelC();
    ConfigModelC(const ConfigModelC& other);
    ConfigModelC& operator=(const ConfigModelC& other);
    ~ConfigModelC() override;

    StakeModeT GetStakeMode() const { return m_data->stakeMode; }
    void SetStakeMode(StakeModeT mode);
    OrientationT GetOrientation() const { return m_data->orientation; }
    void SetOrientation(OrientationT orientation);
    const StringC& GetOrientPointStake() const { return m_data->orientPointStake; }
    void SetOrientPointStake(const StringC& id);
    const StringC& GetOrientPointStore() const { return m_data->orientPointStore; }
    void SetOrientPointStore(const StringC& id);
    const StringC& GetOrientLineStake() const { return m_data->orientLineStake; }
    void SetOrientLineStake(const StringC& name);
    const StringC& GetOrientLineStore() const { return m_data->orientLineStore; }
    void SetOrientLineStore(const StringC& name);

private:
    std::unique_ptr<ConfigModelDataC> m_data;
};

} // namespace STO::GPS
