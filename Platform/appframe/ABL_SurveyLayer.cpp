/*
 * Copies a layer with its own filter setting but the same database pointer.
 */
#include "appframe/ABL_SurveyLayer.h"

namespace ABL {

SurveyLayerC::SurveyLayerC(const SurveyLayerC& other)
    : LayerC(other), m_database(other.m_database),
      m_setting(other.m_setting ? std::make_unique<DMPointFilterSettingC>(*other.m_setting) : nullptr)
{
}

} // namespace ABL
