/*
 * Keeps the values of one stake-out in a single record and derives from them the planar and
 * spatial differences and the two limit checks. Nothing derived is stored, so each call works from
 * the differences set last. An invalid input makes a derived difference invalid and a limit check
 * false. Constructors, assignment and destructor keep one reference on the configuration model for
 * each model object.
 */
#include "STO_StakeoutModel.h"

#include "appframe/ABL_SurveyModel.h"

#include <cmath>

namespace STO {

namespace {

void hold(ConfigModelC* config)
{
    if (config != nullptr) {
        config->AddRef();
    }
}

void letGo(ConfigModelC* config)
{
    if (config != nullptr) {
        (void)config->Release(); // the count left is no concern of the model's
    }
}

} // namespace

StakeoutModelC::StakeoutModelC(ConfigModelC* config) : m_data(std::make_unique<StakeoutModelDataC>())
{
    m_data->config = config;
    hold(config);
}

StakeoutModelC::StakeoutModelC(const StakeoutModelC& other)
    : ABL::DataExchangeC(other), m_data(std::make_unique<StakeoutModelDataC>(*other.m_data))
{
    hold(m_data->config);
}

StakeoutModelC& StakeoutModelC::operator=(const StakeoutModelC& other)
{
    if (this != &other) {
        ABL::DataExchangeC::operator=(other);
        ConfigModelC* previous = m_data->config;
        *m_data = *other.m_data;
        // The new configuration is held before the old one is let go: if both are the same object,
        // its count cannot reach zero in between.
        hold(m_data->config);
        letGo(previous);
    }
    return *this;
}

StakeoutModelC::~StakeoutModelC()
{
    letGo(m_data->config);
}

ABL::SurveyModelC* StakeoutModelC::GetSurveyModel()
{
    return dynamic_cast<ABL::SurveyModelC*>(this);
}

void StakeoutModelC::SetLastRecPtId(const StringC& id)
{
    m_data->lastRecPtId = id;
    m_subject.Notify(EV_LAST_RECORDED_POINT, 0);
}

ValueC StakeoutModelC::GetDelta2D() const
{
    if (!m_data->deltaEasting.IsValid() || !m_data->deltaNorthing.IsValid()) {
        return {};
    }
    // Differences of 3 and -4 give 5.
    return ValueC::Of(std::hypot(m_data->deltaEasting.GetValue(), m_data->deltaNorthing.GetValue()));
}

ValueC StakeoutModelC::GetDelta3D() const
{
    const ValueC planar = GetDelta2D();
    if (!planar.IsValid() || !m_data->deltaHt.IsValid()) {
        return {};
    }
    return ValueC::Of(std::hypot(m_data->deltaHt.GetValue(), planar.GetValue()));
}

bool StakeoutModelC::IsHeightLimitExceeded() const
{
    const ConfigModelC* config = m_data->config;
    if (config == nullptr || config->GetHtCheck() != YES || !m_data->deltaHt.IsValid()) {
        return false;
    }
    // Strictly above: with a limit of 0.05, a difference of -0.05 passes and -0.06 exceeds it.
    return config->GetHtLimit() < std::fabs(m_data->deltaHt.GetValue());
}

bool StakeoutModelC::IsPosLimitExceeded(bool) const
{
    const ConfigModelC* config = m_data->config;
    if (config == nullptr || config->GetDtmUse() == DTM_ONLY || config->GetPosCheck() != YES) {
        return false;
    }
    const ValueC planar = GetDelta2D();
    return planar.IsValid() && config->GetPosLimit() < std::fabs(planar.GetValue());
}

} // namespace STO
