#include "GBL_ConfigPointOccupation.h"

#include "GBL_Assert.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"

namespace GBL {

ConfigPointOccupationControllerC::ConfigPointOccupationControllerC()
{
    (void)Expect(SetModel(new ConfigPointOccupationModelC), __FILE__, __LINE__, "SetModel( poModel )");
}

bool ConfigPointOccupationControllerC::LoadConfigData()
{
    ConfigPointOccupationModelC* model = GetModel();
    if (!Expect(model != nullptr, __FILE__, __LINE__, "NULL != poModel")) {
        return false;
    }
    const CCF::ConfigSetProxyPtrT proxy = model->GetConfigSetProxy();

    // A static occupation logs at the static rate.
    QCF::RawDataLogConfigC rawData;
    (void)Expect(rawData.get(proxy) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == oRawDataCfg.get(poModel->GetConfigSetProxy())");
    model->SetLoggingRate(rawData.getData().staticRate);

    // The real-time items, padded and read for the mode as the real-time
    // pages read them (input entry 0, then output 0).
    ConfigRealTimeModeModelC realTime;
    realTime.SetConfigSetProxy(proxy);
    (void)realTime.LoadConfigData(); // always true: a failed read is logged there and gives the defaults
    const ConfigPointOccupationModelC::RealTimeModeT mode = realTime.GetRealTimeMode();
    model->SetRealTimeMode(mode);

    QCF::OccupationConfigC occupation;
    (void)Expect(occupation.get(proxy) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == m_OccConfig.get(poModel->GetConfigSetProxy())");
    model->SetPntOccupation(occupation.m_ucPointOccupation);
    model->SetAutoOccupy(occupation.m_ucAutoOccupy);
    model->SetAutoStop(occupation.m_bAutoStop); // the criteria below go into the set this selects
    model->SetBeepOnStop((occupation.m_ucBeepFlags & ConfigPointOccupationModelC::BEEP_ON_STOP) != 0);
    if (mode == ConfigRealTimeModeModelC::RTM_Rover) {
        model->SetRealTimeStopCriteria(occupation.m_ucRealtimeStop);
    } else if (mode == ConfigRealTimeModeModelC::RTM_None) {
        model->SetPostProcessStopCriteria(occupation.m_ucPostProcessingStop);
    }
    model->SetAutoStore(occupation.m_bAutoStore);
    model->SetBeepOnStore((occupation.m_ucBeepFlags & ConfigPointOccupationModelC::BEEP_ON_STORE) != 0);
    model->SetEndSurvey(occupation.m_ucEndSurvey);
    model->SetPositionQuality(occupation.m_dPositionQuality);
    model->SetHeightQuality(occupation.m_dHeightQuality);
    model->SetNumberPositions(occupation.m_usNumberOfPositions);
    model->SetTimeStop(occupation.m_ulStopTime);
    model->SetNumberObservations(occupation.m_ulNumberOfObservations);
    model->SetSatellitesTime(occupation.m_aulSatellitesTime);
    return true;
}

} // namespace GBL
