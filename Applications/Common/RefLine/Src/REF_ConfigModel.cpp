/*
 * Stores a setting first and notifies the change subject second, so observers read the new value;
 * setting an equal value notifies too.
 */
#include "REF_ConfigModel.h"

namespace REF {

void ConfigModelC::SetDisplayMaskName(const StringC& name)
{
    m_displayMask = name;
    m_subject.Notify(EVENT_DISPLAY_MASK, 0);
}

void ConfigModelC::SetHeightSetting(HeightSettingT setting)
{
    m_heightSetting = setting;
    m_subject.Notify(EVENT_HEIGHT_SETTING, 0);
}

void ConfigModelC::SetEditHeight(STO::YesNoT edit)
{
    m_editHeight = edit;
    m_subject.Notify(EVENT_EDIT_HEIGHT, 0);
}

} // namespace REF
