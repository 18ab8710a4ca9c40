#pragma once
// The reference line part of the application's settings: the display mask,
// where the heights of the reference come from and whether the design
// height may be edited. Each change is told on the change subject (5013
// display mask, 5014 height setting, 5015 edit height; parameter 0).
#include "STO_Types.h"

#include "obs/OBS_Subject.h"
#include "utilkit/String.h"

namespace REF {

class ConfigModelC {
public:
    // 0 interpolated between the end heights, 1 the start point's height,
    // 2 from the terrain model.
    enum HeightSettingT : int { HS_INTERPOLATED = 0, HS_START_POINT = 1, HS_DTM = 2 };
    enum EventT : unsigned short { EVENT_DISPLAY_MASK = 5013, EVENT_HEIGHT_SETTING = 5014, EVENT_EDIT_HEIGHT = 5015 };

    virtual ~ConfigModelC() = default;

    [[nodiscard]] const StringC& GetDisplayMaskName() const { return m_displayMask; }
    void SetDisplayMaskName(const StringC& name);
    [[nodiscard]] HeightSettingT GetHeightSetting() const { return m_heightSetting; }
    void SetHeightSetting(HeightSettingT setting);
    [[nodiscard]] STO::YesNoT GetEditHeight() const { return m_editHeight; }
    void SetEditHeight(STO::YesNoT edit);
    OBS::SubjectC* GetSubject() { return &m_subject; }

private:
    StringC m_displayMask;
    HeightSettingT m_heightSetting = HS_START_POINT;
    STO::YesNoT m_editHeight = STO::NO;
    OBS::SubjectC m_subject;
};

} // namespace REF
