/*
 * Provides four numeric input lines for weather values on top of one shared base. Each derived
 * constructor only hands the base a record with limits, label, start value and a getter/setter
 * pair of the survey model. The base reads the getter once in Bind and calls the setter from
 * GuiCtrlMessage when the user has edited the value.
 */
#include "GBL_AtmosCtrl.h"

#include <cmath>
#include <limits>

namespace GBL {

namespace {

constexpr long ATMOS_CTRL_DECIMALS = 2;
constexpr double ATMOS_CTRL_NONE = std::numeric_limits<double>::quiet_NaN();

} // namespace

AtmosCtrlBaseC::AtmosCtrlBaseC(long id, const ValueT& value)
    : InfoLineCtrlC(value.kind, id, value.label, CS_ReadWrite, true), m_value(value)
{
    Value().SetRangeStd(value.minimum, value.maximum);
    Value().SetDecimalPlaces(ATMOS_CTRL_DECIMALS);
    // NaN compares unequal even to itself, so only isnan can tell that there is no start value.
    if (!std::isnan(value.initial)) {
        Value().SetValueStd(value.initial);
    }
}

void AtmosCtrlBaseC::Bind(SurveyModelC& model)
{
    model.IncludeAtmosData(true);
    Value().SetValueStd((model.*m_value.get)());
}

void AtmosCtrlBaseC::GuiCtrlMessage(unsigned short event, unsigned long)
{
    if (TakeUserEdit(event)) {
        (Model()->*m_value.set)(Value().GetValueStd());
    }
}

AtmosPresCtrlC::AtmosPresCtrlC()
    : AtmosCtrlBaseC(COMBO_LINE_ID, {IC_Pressure, 6992, 700.0, 1400.0, SurveyModelC::DEFAULT_ATMOS_PRESSURE,
                                     &SurveyModelC::GetAtmosPressure, &SurveyModelC::SetAtmosPressure})
{
}

// The only line with no start value: it stays blank until Bind.
RelHumidCtrlC::RelHumidCtrlC()
    : AtmosCtrlBaseC(COMBO_LINE_ID,
                     {IC_Value, 6994, 0.0, 100.0, ATMOS_CTRL_NONE, &SurveyModelC::GetRelHumidity, &SurveyModelC::SetRelHumidity})
{
    Value().SetUnitStr(u"%");
}

TempDryCtrlC::TempDryCtrlC()
    : AtmosCtrlBaseC(COMBO_LINE_ID, {IC_Temperature, 6893, -80.0, 80.0, SurveyModelC::DEFAULT_TEMPERATURE,
                                     &SurveyModelC::GetTempDry, &SurveyModelC::SetTempDry})
{
}

TempWetCtrlC::TempWetCtrlC()
    : AtmosCtrlBaseC(COMBO_LINE_ID, {IC_Temperature, 6892, -80.0, 80.0, SurveyModelC::DEFAULT_TEMPERATURE,
                                     &SurveyModelC::GetTempWet, &SurveyModelC::SetTempWet})
{
}

} // namespace GBL
