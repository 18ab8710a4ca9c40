/*
 * Runs GNSS point measurements for a screen controller that mixes this class in. Live positions
 * flow from the status controller into the survey model, a firmware occupation measures the point,
 * and OnOccupationDone moves its result into the model, where Store prepares it for the screen to
 * save. The states are inactive, ready, occupying and stopped; SetSurveyState does the work that
 * goes with a change, and ready is where an ended occupation is thrown away. The state is kept in
 * the model, the rest in one MeasurementDataC, whose command object passes notifications on to the
 * owner. SetSurveyModel has to come before ActivateMeasurement, which attaches the observers of
 * live data; DeactivateMeasurement detaches them.
 */
#include "GBL_Measurement.h"

#include "GBL_Assert.h"
#include "GBL_ChildrenCommand.h"
#include "GBL_Config.h"
#include "GBL_ConfigSeismicRecord.h"
#include "GBL_DBCommonFunctions.h"
#include "GBL_Firmware.h"
#include "GBL_InitMenuPanel.h"
#include "GBL_DbErrorLog.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbCodeDescriptor.h"
#include "Api/ODM_DbCodeInstance.h"
#include "Api/ODM_DbCodeInstanceIterator.h"
#include "Api/ODM_DbCodeInstanceSet.h"
#include "Api/ODM_DbCodeInstanceSortCriterion.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbGpsReferenceStation.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Ccf/CCF_AsciiInputConfig.h"
#include "Ccf/CCF_ConfigBase.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Cdv/Cdv_Asc/CDV_ASC_AsciiInputData.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbRecords.h"
#include "Pos/Pos_Ctl/POS_Position.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qcf/QCF_PositionConfig.h"
#include "Qsc/Qsc_Svy/QSC_SVY_AmbInitOccupation.h"
#include "Qsc/Qsc_Svy/QSC_SVY_NormalOccupation.h"
#include "Qsc/Qsc_Svy/QSC_SVY_RefOccupation.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_TTPOccupation.h"
#include "appframe/ABL_QuickCodeHandler.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ConfigAnnotationsModel.h"
#include "appframe/ABL_DMPointEditController.h"
#include "appframe/ABL_IdGenerator.h"
#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/GUI_StopFirmware.h"
#include "uikit/GUI_SubSystem.h"
#include "uikit/RSC_Beep.h"
#include "utilkit/UTL_TextConvert.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace GBL {

namespace {

// Where the raw data of a point stored now go.
enum class PointRawDataT {
    WithPoint, // into the log the job's links reach
    NotLogged, // no survey log runs
    OutsideJob, // a log under another name or on another device than the job's
};

} // namespace

// The data behind MeasurementC. Member order matters: the observers keep the address of command,
// so it is declared before them and destroyed after them, and the timer likewise outlives
// timerObserver.
class MeasurementDataC {
public:
    explicit MeasurementDataC(MeasurementC& owner)
        : command(owner),
          positionObserver(&MeasurementCommandC::OnMeasDataUpdate, &command),
          doneObserver(&MeasurementCommandC::OnOccupationDone, &command),
          timerObserver(&MeasurementCommandC::OnTimerTick, &command),
          configObserver(&MeasurementCommandC::OnConfigChanged, &command),
          positionStateObserver(&MeasurementCommandC::OnPositionState, &command),
          refStationObserver(&MeasurementCommandC::OnRefStationData, &command),
          asciiObserver(&MeasurementCommandC::OnExtAsciiData, &command),
          rateFilter(MeasurementC::POSITION_RATE)
    {
    }

    // Set by SetSurveyModel and null until then. Nothing here deletes it.
    SurveyModelC* model = nullptr;
    MeasurementCommandC command;
    OBS::ObserverC positionObserver;
    OBS::ObserverC doneObserver;
    // Fetched once in the constructor of MeasurementC. It can be null, so it is tested before use.
    QSC::SVY::SurveyControllerC* survey = nullptr;
    // Null while there is nothing to measure with. An ended occupation stays here until the state
    // becomes ready, because its position is read after its end.
    std::unique_ptr<QSC::SVY::OccupationC> occupation;
    MeasResultsC results;
    // Decided at activation and kept until the next one, so a configuration change in between does
    // not turn a running rover into a reference.
    bool reference = false;
    bool staticAmbInit = false;
    // Lets OnOccupationDone cast the occupation to the known-point kind, so it may be true only
    // while such an occupation is held. StartAmbInit sets it, and the change to ready clears it
    // right after dropping the occupation.
    bool knownAmbInit = false;
    std::unique_ptr<ABL::IdGeneratorC> idGenerator;
    GUI::TimerC timer;
    OBS::ObserverC timerObserver;
    OBS::ObserverC configObserver;
    OBS::ObserverC positionStateObserver;
    OBS::ObserverC refStationObserver;
    OBS::ObserverC asciiObserver;
    ConnectGsmC gsm;
    // Points to the dialog on the stack of StopOccupation while that dialog runs, otherwise null.
    // Setting it to null from outside tells StopOccupation that the occupation ended by itself.
    GUI::MessageDialogC* stopQuestion = nullptr;
    ABL::SensorManagerC sensorManager;
    BSS::TIM::RateC rateFilter;
    // Set while positions are lost; the loss reaches the model once.
    bool positionLost = false;
    // The job handed to the firmware, none when it could not be read; and
    // where the raw data went at the last point stored since.
    std::optional<DAT::MDB::SurveyInfoDataT> handedJob;
    PointRawDataT rawData = PointRawDataT::WithPoint;
};

// ----- the command -----

void MeasurementCommandC::OnMeasDataUpdate(unsigned short event, unsigned long param)
{
    m_owner.OnMeasDataUpdate(event, param);
}

void MeasurementCommandC::OnOccupationDone(unsigned short event, unsigned long param)
{
    m_owner.OnOccupationDone(event, param);
}

void MeasurementCommandC::OnTimerTick(unsigned short event, unsigned long param) { m_owner.OnTimerTick(event, param); }

void MeasurementCommandC::OnConfigChanged(unsigned short event, unsigned long param)
{
    m_owner.OnConfigChanged(event, param);
}

void MeasurementCommandC::OnRefStationData(unsigned short event, unsigned long param)
{
    m_owner.OnRefStationData(event, param);
}

void MeasurementCommandC::OnExtAsciiData(unsigned short event, unsigned long param)
{
    m_owner.OnExtAsciiData(event, param);
}

void MeasurementCommandC::OnPositionState(unsigned short event, unsigned long)
{
    // The state is the low byte of the event, and 2 and 3 both mean that a position is available.
    // Only changes are passed on: starting from not available, the states 2, 3 and 0 give one call
    // with true, none, and one call with false.
    const unsigned char state = event & 0xFF;
    const bool available = state == 2 || state == 3;
    if (available != m_positionAvailable) {
        m_positionAvailable = available;
        m_owner.OnPosStateChanged(available);
    }
}

// ----- the mixin -----

namespace {

// The occupation of the survey modifier's kind for a rover.
std::unique_ptr<QSC::SVY::OccupationC> RoverOccupation(unsigned long modifier)
{
    // The tests are in order of precedence: next epoch wins over instant when both bits are set,
    // and either wins over the normal occupation with its start and stop options.
    if ((modifier & ABL::SurveyModelC::SM_NextEpoch) != 0) {
        return std::make_unique<QSC::SVY::NextEpochOccupationC>();
    }
    if ((modifier & ABL::SurveyModelC::SM_Instant) != 0) {
        return std::make_unique<QSC::SVY::InstantOccupationC>();
    }
    auto normal = std::make_unique<QSC::SVY::NormalOccupationC>();
    // Starts from the stored configuration, so that settings the modifier does not cover reach the
    // occupation as configured. The changes below stay in this local copy and are not written
    // back.
    QCF::OccupationConfigC config;
    (void)Expect(config.get() == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == OccConfig.get()");
    config.m_ucPointOccupation = QCF::OccupationConfigC::NORMAL_OCCUPATION;
    // Automatic start wins over timed start when both bits are set.
    config.m_ucAutoOccupy = (modifier & ABL::SurveyModelC::SM_AutoStart) != 0 ? QCF::OccupationConfigC::AUTO_OCCUPY
                            : (modifier & ABL::SurveyModelC::SM_TimedStart) != 0
                                ? QCF::OccupationConfigC::TIMED_AUTO_OCCUPY
                                : QCF::OccupationConfigC::NO_AUTO_OCCUPY;
    config.m_bAutoStop = (modifier & ABL::SurveyModelC::SM_AutoStop) != 0;
    config.m_bAutoStore = (modifier & ABL::SurveyModelC::SM_AutoStore) != 0;
    // Ending the survey wins over ending it and switching off, the same precedence as in
    // HandleEndSurvey.
    config.m_ucEndSurvey = (modifier & ABL::SurveyModelC::SM_EndSurvey) != 0 ? QCF::OccupationConfigC::AUTO_SURVEY_END
                           : (modifier & ABL::SurveyModelC::SM_EndSurveyAndOff) != 0
                               ? QCF::OccupationConfigC::AUTO_SURVEY_END_AND_OFF
                               : QCF::OccupationConfigC::MANUAL_SURVEY_END;
    (void)Expect(config.initNormalOccupation(*normal) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == OccConfig.initNormalOccupation( *poOccupation )");
    return normal;
}

SDI::PositionC ToPosition(const ODM::PositionC& position)
{
    SDI::PositionC handle;
    *handle.GetImpl() = position;
    return handle;
}

SDI::GPSMeasDataC ToMeasData(const SDI::GPSMeasDataImplC& meas)
{
    SDI::GPSMeasDataC handle;
    *handle.GetImpl() = meas;
    return handle;
}

using AnnotationT = ABL::SurveyModelC::AnnotationT;

// Lets `edit` change each of the model's annotations, numbered 1 to 4.
template <class EditT>
void EditAnnotations(ABL::SurveyModelC& model, EditT edit)
{
    // Annotations are copied out, edited and set back one by one, so the model learns of a change
    // through its setter. They are set back even when the edit changed nothing.
    AnnotationT annotation = model.GetAnnotation1();
    edit(1, annotation);
    model.SetAnnotation1(annotation);
    annotation = model.GetAnnotation2();
    edit(2, annotation);
    model.SetAnnotation2(annotation);
    annotation = model.GetAnnotation3();
    edit(3, annotation);
    model.SetAnnotation3(annotation);
    annotation = model.GetAnnotation4();
    edit(4, annotation);
    model.SetAnnotation4(annotation);
}

// Annotation 4 carries the seismic record, or no longer.
void FollowSeismicSwitch(ABL::SurveyModelC& model, bool enabled)
{
    AnnotationT annotation = model.GetAnnotation4();
    if (enabled) {
        annotation.control |= ABL::SurveyModelC::AC_ACTIVE | ABL::SurveyModelC::AC_SEISMIC;
    } else {
        // AC_ACTIVE stays set: the annotation may also be active for another reason, such as
        // external input.
        annotation.control &= ~ABL::SurveyModelC::AC_SEISMIC;
    }
    model.SetAnnotation4(annotation);
}

// The CMR station information of a reference point: its id (whole and the
// first 8 characters) and its code, each cut to its field.
QSC::SVY::RefCMRExtraInfoT CmrStationInfo(const StringC& pointId, const StringC& code)
{
    QSC::SVY::RefCMRExtraInfoT info;
    (void)UTL::UnicodeToAscii(pointId, info.longId); // cut to the field
    std::snprintf(info.shortId, sizeof info.shortId, "%s", info.longId);
    (void)UTL::UnicodeToAscii(code, info.code); // cut to the field
    info.flag1 = true;
    info.flag2 = false;
    return info;
}

// Whether the current user set receives corrections.
bool RealTimeInput()
{
    // Without a configurator the receiver counts as one that gets no corrections.
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    return configurator != nullptr && configurator->isRtmeInConfigured();
}

// The local time now as week and milliseconds.
BSS::TIM::GpsTimeC LocalNow()
{
    BSS::TIM::YmdhmsC now;
    now.setFromLocalTime();
    return BSS::TIM::GpsTimeC(now);
}

} // namespace

MeasurementC::MeasurementC() : m_data(std::make_unique<MeasurementDataC>(*this))
{
    m_data->survey = SurveyController();
    // Attached for the life of the object, not just between activation and deactivation.
    // Configuration events can therefore come before a model is set, which OnConfigChanged tests
    // for.
    m_data->configObserver.Attach(ABL::GetConfigSubject());
}

MeasurementC::~MeasurementC()
{
    if (m_data->stopQuestion != nullptr) {
        m_data->stopQuestion->Abort();
        m_data->stopQuestion = nullptr;
    }
    DeleteOccupation();
}

// The results object is given the same model, so both work on one set of measured data.
// ActivateMeasurement uses the model without a test, so it has to be set by then.
void MeasurementC::SetSurveyModel(SurveyModelC* model)
{
    m_data->model = model;
    (void)m_data->results.SetModel(model); // the results take any survey model
}

SurveyModelC* MeasurementC::GetSurveyModel() const { return m_data->model; }

void MeasurementC::KeepSurveyModifier(unsigned long modifier)
{
    m_data->model->SetSurveyModifier(modifier);
}

MeasResultsC* MeasurementC::GetMeasResults() const { return &m_data->results; }

SurveyStateT MeasurementC::GetSurveyState() const
{
    return m_data->model != nullptr ? m_data->model->GetSurveyState() : SS_Inactive;
}

// A receiver configured to send real-time corrections is a reference. Without a configurator it
// counts as a rover.
bool MeasurementC::IsReference()
{
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    return configurator != nullptr && configurator->isRtmeOutConfigured();
}

unsigned long MeasurementC::GetPosUpdateRate() const
{
    QCF::PositionConfigC config;
    (void)Expect(config.get() == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == oPositionUpdateRate.get()");
    return config.getPositionRate();
}

void MeasurementC::DeleteOccupation()
{
    MeasurementDataC& data = *m_data;
    if (!data.occupation) {
        return;
    }
    // Detached first, so that nothing the occupation reports while it is taken off the survey
    // reaches OnOccupationDone.
    data.doneObserver.Detach();
    if (data.occupation->isAttached()) {
        data.occupation->detach();
    }
    // The occupation may be telling its end right now (a stop on this task
    // notifies here): it goes once that notification is over.
    QSC::SVY::OccupationC* ended = data.occupation.release();
    // The member is already null here, so a new occupation can be made while the old one waits to
    // be deleted. Without a bound loop there is nothing to defer to, and it is deleted at once.
    if (GUI::PresentationLoopC::IsBound()) {
        GUI::PresentationLoopC::DeleteLater([ended] { delete ended; });
    } else {
        delete ended;
    }
}

void MeasurementC::SetNextFullMinute()
{
    constexpr int64_t MS_PER_MINUTE = 60000;
    // Integer division drops the part of the minute that has passed: 125000 ms gives 2, plus 1 is
    // 3, so the start is at 180000 ms. Exactly on a minute, at 120000 ms, the result is also
    // 180000, so the start lies after the time read here.
    const int64_t next = (LocalNow().getTotalMs() / MS_PER_MINUTE + 1) * MS_PER_MINUTE;
    m_data->model->SetStartTime(BSS::TIM::GpsC::fromTotalMs(next));
}

// The central place for state changes: stores the state in the model, prepares the next point on
// ready, and tells the display, the sensors and the quick codes. Code that writes the state
// straight into the model skips this on purpose, as ForceReady and DeactivateMeasurement do.
void MeasurementC::SetSurveyState(SurveyStateT state)
{
    SurveyModelC& model = *m_data->model;
    // Setting the present state again does nothing, not even the cleaning up for ready. ForceReady
    // exists for the cases that need it.
    if (model.GetSurveyState() == state) {
        return;
    }
    model.SetSurveyState(state);
    if (state == SS_Ready) {
        // The ended occupation goes here and not earlier, since its result is still needed in the
        // stopped state. With it go the initialisation flags and the epoch count, so the next
        // point starts from zero.
        DeleteOccupation();
        m_data->staticAmbInit = false;
        m_data->knownAmbInit = false;
        // The previous start time may already have passed, so a new one is set before the
        // observers are told of the time below.
        if ((model.GetSurveyModifier() & ABL::SurveyModelC::SM_TimedStart) != 0) {
            SetNextFullMinute();
        }
        model.SetStaticEpochs(0);
        model.SetLatency(0);
        model.OnOccupationChanged();
        model.OnTimeChanged();
        ABL::QuickCodeHandlerC::GetQuickCodeStoreSubject()->Notify(ABL::QuickCodeHandlerC::EV_READY_FOR_POINT, 0);
    }
    UpdateDisplay(state);
    // Stopped still counts as measuring, because the point has been measured but neither stored
    // nor dropped.
    const bool measuring = state == SS_Occupying || state == SS_Stopped;
    m_data->sensorManager.SetMeasurementState(measuring ? 1 : 0);
    if (measuring) {
        ABL::QuickCodeHandlerC::GetQuickCodeStoreSubject()->Notify(ABL::QuickCodeHandlerC::EV_MEASURING_POINT, 0);
    }
}

// A start can fail while the state is already ready, and SetSurveyState would then return at once.
// Going through inactive makes it run in full, so the occupation made for the failed start is
// dropped and a timed start gets a new time.
void MeasurementC::ForceReady()
{
    m_data->model->SetSurveyState(SS_Inactive);
    SetSurveyState(SS_Ready);
}

// Copies both configured heights into the model. If the configuration cannot be read, the model
// gets default heights and does not keep its previous ones.
void MeasurementC::ReadAntennaHeights()
{
    SDI::GPSAntHeightC staticHeight;
    SDI::GPSAntHeightC movingHeight;
    QCF::AntennaConfigC antenna;
    if (antenna.get() == CPI::RC_OK) {
        staticHeight.SetHeight(antenna.getStaticHeight().height, antenna.getStaticHeight().vertical);
        movingHeight.SetHeight(antenna.getMovingHeight().height, antenna.getMovingHeight().vertical);
    }
    m_data->model->SetStaticAntHeight(staticHeight);
    m_data->model->SetMovingAntHeight(movingHeight);
}

// The survey's raw-data log names its files after the measurement job, with
// the job's texts and device: the job database finds a point's raw record by
// the job's own path and name. A log already running keeps its name and
// device until its next start; a point stored meanwhile goes without a link
// to its raw record, which the job could not reach.
void MeasurementC::HandJobToFirmware()
{
    // Reset first, so that each early return below leaves no job handed over.
    // TellPointWithoutRawData then has nothing to compare with and stays silent.
    m_data->handedJob.reset();
    m_data->rawData = PointRawDataT::WithPoint;
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        return;
    }
    DAT::MDB::SurveyInfoDataT info;
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const ODM::DbJobRefC object = database->GetJobObject();
        std::snprintf(info.mdbName, sizeof info.mdbName, "%s", job.GetDatabaseInfo().GetDatabaseName());
        // A text that does not fit or is not ASCII goes in cut or with '?'.
        (void)UTL::UnicodeToAscii(object->GetName(), info.jobName);
        (void)UTL::UnicodeToAscii(object->GetComment(), info.description);
        (void)UTL::UnicodeToAscii(object->GetCreator(), info.creator);
        (void)UTL::UnicodeToAscii(object->GetStreet(), info.agency);
        // Nothing is written: the manager aborts the transaction when it goes.
    } catch (const ODM::DbErrorC& error) {
        (void)ABL::ShowMessageBox(1, MSG_JOB_NOT_READ, ABL::DBErrorMsgInfoC(error)); // acknowledged only
        transaction.HandleError(error, false);
        return;
    }
    // The log is to go to the device that holds the job, so the framework's device is translated
    // into the firmware's. A device not listed leaves the medium as info was created with.
    switch (job.GetDatabaseDevice()) {
    case ABL::AppSystemInfoC::DEVICE_CF_CARD: info.medium = BSS::HAL::MEM_CFCARD; break;
    case ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY: info.medium = BSS::HAL::MEM_INTERNAL; break;
    case ABL::AppSystemInfoC::DEVICE_FLASH_MEMORY: info.medium = BSS::HAL::MEM_FLASH; break;
    }
    // The job is remembered only if there was a survey controller to hand it to.
    if (QSC::SVY::SurveyControllerC* survey = SurveyController()) {
        (void)survey->setSurveyInfoData(info); // kept by the log for its next start
        m_data->handedJob = info;
    }
}

// The point is stored either way: its raw data, where logged, stay in the
// log's own file. The user hears of it at the first point of each stretch
// of points stored without their raw data, not at every point.
void MeasurementC::TellPointWithoutRawData()
{
    MeasurementDataC& data = *m_data;
    QSC::SVY::SurveyControllerC* survey = SurveyController();
    // Without a job handed over or a survey controller there is nothing to compare.
    if (!data.handedJob || survey == nullptr) {
        return;
    }
    // The running log is compared with the job by name and by device, since the same name on
    // another device is still out of the job's reach.
    DAT::MDB::SurveyInfoDataT log;
    PointRawDataT now = PointRawDataT::WithPoint;
    if (survey->getSurveyLog(log) != CPI::RC_OK) {
        now = PointRawDataT::NotLogged;
    } else if (std::strcmp(log.mdbName, data.handedJob->mdbName) != 0 || log.medium != data.handedJob->medium) {
        now = PointRawDataT::OutsideJob;
    }
    // Only a change to a state without raw data is told. For the sequence with point, not logged,
    // not logged, outside, with point, not logged, messages come at the second, fourth and sixth
    // point.
    if (now != data.rawData && now != PointRawDataT::WithPoint) {
        const unsigned short token =
            now == PointRawDataT::NotLogged ? TOK_RAW_DATA_NOT_LOGGED : TOK_RAW_DATA_OUTSIDE_JOB;
        (void)ABL::ShowMessageBox(1, MSG_POINT_WITHOUT_RAW_DATA, ABL::MsgInfoC(0, token)); // acknowledged only
    }
    data.rawData = now;
}

// Reads the settings first, then attaches the observers and the timer, hands the job to the
// firmware, and last starts measuring or shows ready. The start comes at the end because it needs
// the role, the antenna heights and the modifier.
void MeasurementC::ActivateMeasurement()
{
    MeasurementDataC& data = *m_data;
    data.reference = IsReference();
    ReadAntennaHeights();
    // A modifier given by the caller wins over the configured one; OnConfigChanged keeps to the
    // same rule.
    if (!data.model->IsSurveyModifierGiven()) {
        data.model->LoadSurveyModifierFromConfig();
    }
    // Lets the first failed read after activation clear the position in the model, even if
    // positions were lost before.
    data.positionLost = false;
    if (CSC::CommonStatusControllerC* status = StatusController()) {
        data.positionObserver.AttachHandle(status->getUserPositionSubject());
        data.positionStateObserver.AttachHandle(status->getPositionTypeSubject());
        data.refStationObserver.AttachHandle(status->getRefStationDataSubject());
    }
    // Forgets the last epoch taken, so the first position is not judged against one from an
    // earlier activation.
    data.rateFilter.resetSample();
    data.rateFilter.setRate(POSITION_RATE);
    // Station data may have arrived before the observer was attached, so they are asked for once
    // by hand. Event 0 is not the event for no station, so the handler goes on to read them.
    if (RealTimeInput()) {
        OnRefStationData(0, 0);
    }
    data.timerObserver.Attach(data.timer.GetSubject());
    data.timer.SetTimer(TICK_PERIOD / GUI::TimerC::lMS_PER_TICK, TICK_PERIOD / GUI::TimerC::lMS_PER_TICK);
    HandJobToFirmware();
    FollowAsciiInput();
    data.sensorManager.Activate();
    // Automatic start begins with the first point right away, and a reference has nothing to wait
    // for. Otherwise the user starts from ready.
    if ((data.model->GetSurveyModifier() & ABL::SurveyModelC::SM_AutoStart) != 0 || data.reference) {
        (void)StartOccupation(); // a failed start shows SS_Ready itself
    } else {
        SetSurveyState(SS_Ready);
    }
}

void MeasurementC::DeactivateMeasurement()
{
    MeasurementDataC& data = *m_data;
    // A rover that is not ready may have a point under way or measured but not stored, so its raw
    // data are marked as cancelled. A reference occupation makes no such point.
    if (GetSurveyState() != SS_Ready && !data.reference) {
        CancelRawDataPoint();
    }
    data.sensorManager.Deactivate();
    data.positionObserver.Detach();
    data.refStationObserver.Detach();
    data.timerObserver.Detach();
    data.timer.KillTimer();
    data.positionStateObserver.Detach();
    data.asciiObserver.Detach();
    // Written straight into the model: leaving needs none of the display, sensor and quick-code
    // work of SetSurveyState.
    data.model->SetSurveyState(SS_Inactive);
}

// Makes the occupation if none is held, attaches it to the survey and starts it, now or at the set
// time. True means that the state is occupying and OnOccupationDone will hear of the end; a failed
// start says why or is covered by ForceReady, which goes back to ready.
bool MeasurementC::StartOccupation()
{
    MeasurementDataC& data = *m_data;
    SurveyModelC& model = *data.model;
    const unsigned long modifier = model.GetSurveyModifier();
    if (!data.occupation) {
        if (data.reference) {
            auto reference = std::make_unique<QSC::SVY::RefOccupationC>();
            float height = 0.0f;
            bool vertical = true;
            model.GetStaticAntHeight().GetHeight(height, vertical);
            (void)reference->setRefOutPosition(*model.GetPosition().GetImpl(), height,
                                               vertical); // a refused position fails the start below
            // A reference without a point in the model cannot be described to its receivers, so it
            // does not start.
            if (!DescribeReferencePoint(*reference)) {
                ForceReady();
                return false;
            }
            data.occupation = std::move(reference);
        } else {
            data.occupation = RoverOccupation(modifier);
        }
    }
    // An occupation has to be attached before it can be started. A failed attach and a failed
    // start both end in the common message below.
    if (data.survey != nullptr && data.occupation->attach(*data.survey) == CPI::RC_OK) {
        long started = CPI::RC_NOTOK;
        // A reference ignores the timed start and begins at once.
        if ((modifier & ABL::SurveyModelC::SM_TimedStart) != 0 && !data.reference) {
            const BSS::TIM::GpsTimeC now = LocalNow();
            // A start time that has passed is refused, not caught up with. With a start set for
            // 10:05:00 and a press at 10:05:20, the message shows and ForceReady moves the start
            // to 10:06:00.
            if (now > model.GetStartTime()) {
                data.occupation->detach();
                (void)ABL::ShowMessageBox(0, MSG_TIMED_START_PASSED, ABL::MsgInfoC(0, TOK_TIMED_START_PASSED));
                ForceReady();
                return false;
            }
            // The model keeps the start time as local time, while the occupation is handed GPS
            // time.
            BSS::TIM::GpsTimeC at(BSS::TIM::GpsC(model.GetStartTime()), BSS::TIM::TB_LOCAL);
            (void)at.toTimeBase(BSS::TIM::TB_GPS); // local to GPS always converts
            started = data.occupation->startAt(at);
        } else {
            started = data.occupation->start();
        }
        if (started == CPI::RC_OK) {
            // Attached only after the start succeeded, so a failed start does not run through
            // OnOccupationDone as well.
            data.doneObserver.AttachHandle(data.occupation->getDoneSubject());
            SetSurveyState(SS_Occupying);
            return true;
        }
        // Taken off the survey again, as ForceReady is about to drop it.
        data.occupation->detach();
    }
    (void)ABL::ShowMessageBox(0, MSG_NOT_STARTED, ABL::MsgInfoC(0, TOK_NOT_STARTED)); // acknowledged only
    ForceReady();
    return false;
}

// Gives the occupation what it sends about its station: the point id, the code and the database
// id. False only without a point; a database error costs no more than the values not yet read.
bool MeasurementC::DescribeReferencePoint(QSC::SVY::RefOccupationC& occupation)
{
    SurveyModelC& model = *m_data->model;
    const ODM::DbTechnicalPointRefC point = model.GetPointRef();
    if (point.IsNull()) {
        return false;
    }
    const StringC pointId = model.GetPointId();
    StringC code;
    unsigned long uniqueId = 0;
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        // Read before the code, so that an error while reading the code does not lose it. An error
        // here leaves it 0.
        uniqueId = point->GetUniqueId();
        const ODM::DbAbstractPointRefC abstractPoint = point->GetAbstractPoint();
        if (!abstractPoint.IsNull()) {
            // A point can carry several codes; the first one in this order is sent.
            ODM::DbCodeInstanceSortCriterionC order(ODM::SortorderEnumT(0), 1);
            ODM::DbCodeInstanceIteratorC instances;
            abstractPoint->GetCodeInstanceSet()->SetupIterator(&order, instances);
            ODM::DbCodeInstanceRefC first;
            if (instances.Next(first) && !first->GetDescriptor().IsNull()) {
                code = first->GetDescriptor()->GetCodeId();
            }
        }
    } catch (const ODM::DbErrorC& error) {
        // The point sends without its code; its id and place are known.
        LogDbError(__FILE__, __LINE__, error);
        transaction.HandleError(error, false);
    }
    (void)occupation.setCMRExtraInfo(CmrStationInfo(pointId, code)); // kept by the occupation
    (void)occupation.setDbInfo(uniqueId, pointId.c_str());           // kept by the occupation
    return true;
}

// Tries an orderly stop first and forces one only when the user agrees. False means that the
// occupation goes on, or that a timed one was given up; the ending itself is handled in
// OnOccupationDone.
bool MeasurementC::StopOccupation()
{
    MeasurementDataC& data = *m_data;
    if (!data.occupation) {
        return false;
    }
    if (data.occupation->stop(false) == CPI::RC_OK) {
        return true;
    }
    // For a timed start the user is not asked: the refusal is told and the state goes back to
    // ready, which drops the occupation.
    if ((data.model->GetSurveyModifier() & ABL::SurveyModelC::SM_TimedStart) != 0) {
        (void)ABL::ShowMessageBox(0, MSG_TIMED_STOP_REFUSED, ABL::MsgInfoC(0, TOK_TIMED_STOP_REFUSED));
        SetSurveyState(SS_Ready);
        return false;
    }
    GUI::MessageDialogC question;
    question.SetMessageTok(TOK_STOP_QUESTION);
    question.SetMessageTitle(GUI::MessageDialogC::MT_Query, TOK_STOP_QUESTION_TITLE);
    question.SetResultMask(GUI::MessageDialogC::MBR_YES | GUI::MessageDialogC::MBR_NO);
    // Makes the dialog known, so that OnOccupationDone can close it if the occupation ends while
    // the user is still thinking.
    data.stopQuestion = &question;
    const long answer = question.Execute();
    const bool ended = data.stopQuestion == nullptr; // cleared by OnOccupationDone
    data.stopQuestion = nullptr;
    // The occupation ended while the question was open, so the answer no longer matters and there
    // is nothing left to stop.
    if (ended) {
        return true;
    }
    if (answer == GUI::MessageDialogC::MBR_NO) {
        return false;
    }
    if (answer == GUI::MessageDialogC::MBR_YES) {
        // The occupation is tested again, because it may have gone while the dialog ran.
        return data.occupation && data.occupation->stop(true) == CPI::RC_OK;
    }
    return true;
}

// Like StopOccupation but without a question: if the orderly stop is refused, the forced one
// follows at once.
bool MeasurementC::EndOccupation()
{
    MeasurementDataC& data = *m_data;
    if (!data.occupation) {
        return false;
    }
    return data.occupation->stop(false) == CPI::RC_OK || data.occupation->stop(true) == CPI::RC_OK;
}

bool MeasurementC::AbortOccupation()
{
    MeasurementDataC& data = *m_data;
    if (!data.occupation) {
        return false;
    }
    // Detached before the stop, so that OnOccupationDone does not run: no beep, no message and no
    // result taken over. The state is left as it is for the caller to set.
    data.doneObserver.Detach();
    const bool stopped = data.occupation->stop(true) == CPI::RC_OK;
    if (data.occupation->isAttached()) {
        data.occupation->detach();
    }
    return stopped;
}

void MeasurementC::CancelRawDataPoint() { (void)SaveCanceledPointToMdb(); }

bool MeasurementC::SaveCanceledPointToMdb()
{
    return m_data->survey != nullptr && m_data->survey->saveCanceledPointToMdb(RAW_DATA_SURVEY_SLOT) == CPI::RC_OK;
}

void MeasurementC::InitAmbKinematic()
{
    if (m_data->survey != nullptr) {
        (void)m_data->survey->restartKinematicAmbInit(); // the engine reports the initialisation itself
    }
}

void MeasurementC::InitAmbStatic()
{
    // An occupation that is held, running or just ended, is not replaced by an initialisation.
    if (!m_data->occupation) {
        StartAmbInit(std::make_unique<QSC::SVY::StaticAmbInitOccupationC>(), false);
    }
}

void MeasurementC::InitAmbKnownPnt(SDI::PositionC& position, unsigned long uniqueId)
{
    if (m_data->occupation) {
        return;
    }
    const SurveyModelC& model = *m_data->model;
    float height = 0.0f;
    bool vertical = true;
    model.GetStaticAntHeight().GetHeight(height, vertical);
    // The known point is given with the antenna height and the id from the model, so both have to
    // be right in the model before this call.
    auto known = std::make_unique<QSC::SVY::KnownAmbInitOccupationC>();
    known->setKnownPosition(*position.GetImpl(), height, vertical, model.GetPointId().c_str(), uniqueId);
    StartAmbInit(std::move(known), true);
}

void MeasurementC::InitAmbChosen(const GUI::ControllerC* closed, long code)
{
    const auto* menu = dynamic_cast<const InitMenuPanelControllerC*>(closed);
    // Other controllers closing, and a menu left by any key but continue, start nothing.
    if (menu == nullptr || code != GUI::EC_KEY_CONT) {
        return;
    }
    switch (menu->GetInitMode()) {
    case SurveyInitMenuC::IM_Moving:
        InitAmbKinematic();
        break;
    case SurveyInitMenuC::IM_Static:
        InitAmbStatic();
        break;
    case SurveyInitMenuC::IM_KnownPoint: {
        if (SurveyModelC* model = GetSurveyModel()) {
            // Set before InitAmbKnownPnt is called, since that takes the point id from the model.
            model->SetPointId(menu->GetInitPointID(), true);
        }
        SDI::PositionC position = menu->GetInitPosition();
        InitAmbKnownPnt(position, menu->GetUniqueID());
        break;
    }
    }
}

void MeasurementC::StartAmbInit(std::unique_ptr<QSC::SVY::OccupationC> occupation, bool known)
{
    MeasurementDataC& data = *m_data;
    // Failures here are silent: the occupation is destroyed on return, and the state and the
    // member stay as they were, so another attempt is possible.
    if (data.survey == nullptr || occupation->attach(*data.survey) != CPI::RC_OK) {
        return;
    }
    if (occupation->start() != CPI::RC_OK) {
        occupation->detach();
        return;
    }
    // Kept only after a successful start, so the member does not hold an initialisation that never
    // ran.
    data.occupation = std::move(occupation);
    data.doneObserver.AttachHandle(data.occupation->getDoneSubject());
    SetSurveyState(SS_Occupying);
    (known ? data.knownAmbInit : data.staticAmbInit) = true;
    // Marks the occupation as an initialisation in the model until OnOccupationDone clears the
    // mark.
    data.model->SetInitOccupation(true);
}

// Runs when an occupation ends, whether by itself, by the user or by an abort. A rover's result
// goes into the model and the state becomes stopped; an abort, a missing position or a failed
// known-point initialisation leads back to ready instead. For a reference it stops after
// detaching, since there is no point to take over.
void MeasurementC::OnOccupationDone(unsigned short event, unsigned long code)
{
    MeasurementDataC& data = *m_data;
    SurveyModelC& model = *data.model;
    model.OnOccupationChanged();
    model.OnTimeChanged();
    model.SetInitOccupation(false);
    // Closes the question of StopOccupation. The null pointer is what that method tests after its
    // dialog returns, so it has to be cleared here.
    if (data.stopQuestion != nullptr) {
        ShowMsgLine(TOK_OCCUPATION_ENDED);
        data.stopQuestion->Abort();
        data.stopQuestion = nullptr;
    }
    if (!data.occupation) {
        return;
    }
    // Taken off the survey but kept, because the position and the initialisation result are read
    // from it further down.
    if (data.occupation->isAttached()) {
        data.occupation->detach();
    }
    data.doneObserver.Detach();
    if (data.reference) {
        return;
    }
    const unsigned long modifier = model.GetSurveyModifier();
    // An instant occupation ends right after its start, so it gets no stop signal.
    if (model.BeepOnStop() && (modifier & ABL::SurveyModelC::SM_Instant) == 0) {
        RSC::Beep(0);
    }
    if (event == QSC::SVY::EV_OCC_ABORTED) {
        SetSurveyState(SS_Ready);
        CancelRawDataPoint();
        return;
    }
    if (code == static_cast<unsigned long>(QSC::SVY::RC_OCC_NOT_RUNNING)) {
        if ((modifier & ABL::SurveyModelC::SM_TimedStart) == 0) {
            model.SetStartTime(model.GetStartTime());
        }
        return;
    }
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    if (data.occupation->getPosition(&position, &meas) != CPI::RC_OK) {
        (void)ABL::ShowMessageBox(0, MSG_NO_POSITION, ABL::MsgInfoC(0, TOK_NO_POSITION));
        SetSurveyState(SS_Ready);
        CancelRawDataPoint();
        return;
    }
    if (data.knownAmbInit) {
        auto* known = static_cast<QSC::SVY::KnownAmbInitOccupationC*>(data.occupation.get());
        if (known->getInitResult(nullptr, nullptr) != QSC::SVY::AmbInitOccupationC::RESULT_SUCCEEDED) {
            (void)ABL::ShowMessageBox(0, MSG_KNOWN_INIT_FAILED, ABL::MsgInfoC(0, TOK_KNOWN_INIT_FAILED));
            SetSurveyState(SS_Ready);
            return;
        }
    }
    // The state changes before the position is set: OnMeasDataUpdate ignores live positions while
    // stopped, so from here on none can overwrite the measured point.
    SetSurveyState(SS_Stopped);
    model.SetPosition(ToPosition(position));
    model.SetMeasData(ToMeasData(meas));
    if ((modifier & ABL::SurveyModelC::SM_AutoStore) != 0) {
        (void)Store(); // the screen's store shows its own outcome
    }
}

// Prepares the measured point in the model; nothing here writes to the job. It applies the antenna
// height as it now stands in the model, then checks the quality. False means that the point was
// refused, its raw data cancelled and the state set back to ready.
bool MeasurementC::Store()
{
    SurveyModelC& model = *m_data->model;
    if (model.BeepOnStore()) {
        RSC::Beep(0);
    }
    SDI::PositionC position = model.GetPosition();
    SDI::GPSMeasDataC meas = model.GetMeasData();
    SDI::GPSAntHeightC measured;
    (void)meas.GetAntHeight(measured); // without one the receiver measured with none
    SDI::GPSAntHeightC staticHeight = model.GetStaticAntHeight();
    // The horizontal offset comes from the measurement, so the model's height is complete before
    // it is compared below.
    staticHeight.SetHorzOffset(measured.GetHorzOffset());
    model.SetStaticAntHeight(staticHeight);
    // The measurement data now carry the new height. Should Store run again for the same point,
    // the difference below is 0 and the correction is not applied twice.
    meas.SetAntHeight(staticHeight);
    model.SetMeasData(meas);
    SDI::CoordinatePointC coords = position.GetCoords();
    // Corrects the point's height for an antenna height changed after measuring. Measured with
    // 2.000 and now 1.800, a height of 100.000 becomes 100.000 - (1.800 - 2.000) = 100.200: a
    // lower antenna means a higher point.
    coords.SetOrd3(coords.GetOrd3() - (staticHeight.GetVertAntHeight() - measured.GetVertAntHeight()));
    position.SetCoords(coords);
    model.SetPosition(position);
    if (CheckCQLimit(position)) {
        TellPointWithoutRawData();
        return true;
    }
    SetSurveyState(SS_Ready);
    CancelRawDataPoint();
    return false;
}

bool MeasurementC::CheckCQLimit(const SDI::PositionC& position)
{
    ConfigC::CQControlT control = ConfigC::CQ_Off;
    double maximum = ConfigC::DEFAULT_CQ_MAXIMUM;
    ConfigC::GetActiveSetCQ(control, maximum);
    unsigned short kind = 0;
    // Translates the configured check into the kind CalculateCQ takes: 1 for height, 2 for
    // position, 3 for both. With the check switched off every point passes.
    switch (control) {
    case ConfigC::CQ_Position: kind = 2; break;
    case ConfigC::CQ_Height: kind = 1; break;
    case ConfigC::CQ_PositionAndHeight: kind = 3; break;
    default: return true;
    }
    float cq = -1.0f;
    // The value has to be below the limit: with a limit of 0.5, a quality of 0.4 passes and 0.5
    // asks the user.
    if (position.CalculateCQ(kind, cq) && cq < maximum) {
        return true;
    }
    // Over the limit, or a quality that cannot be computed: only yes stores.
    return ABL::ShowMessage(ABL::MsgDefC(MSG_CQ_EXCEEDED, 0, maximum, cq)) == GUI::MessageDialogC::MBR_YES;
}

// True tells the caller that the modifier asks for the survey to end. It does not promise that the
// screen closed, as CloseSurvey stays when the user declines or there is no controller.
bool MeasurementC::HandleEndSurvey()
{
    const unsigned long modifier = m_data->model->GetSurveyModifier();
    if ((modifier & ABL::SurveyModelC::SM_EndSurvey) != 0) {
        CloseSurvey(false);
        return true;
    }
    if ((modifier & ABL::SurveyModelC::SM_EndSurveyAndOff) != 0) {
        CloseSurvey(true);
        return true;
    }
    return false;
}

void MeasurementC::CloseSurvey(bool switchOff)
{
    // A cast across to the other base: the screen inherits both from this class and from a
    // controller. It gives null for an object that is no controller.
    GUI::ControllerC* controller = dynamic_cast<GUI::ControllerC*>(this);
    if (!CheckCompleteReferenceData() || controller == nullptr) {
        return;
    }
    if (!switchOff) {
        (void)controller->Close(1, false); // the parent takes the close
        return;
    }
    (void)controller->Close(3, false); // the parent takes the close
    // Comes after the close, so that the screen has been left before the firmware is asked to
    // stop.
    if (GUI::StopFirmwareI* stop = GUI::SubSystemC::GetStopFirmwareHandler()) {
        stop->StopFirmware(false);
    }
}

bool MeasurementC::CheckCompleteReferenceData()
{
    CSC::CommonStatusControllerC* status = StatusController();
    // Matters only to a receiver that gets corrections; others have no reference station to name.
    if (!RealTimeInput() || status == nullptr) {
        return true;
    }
    POS::PositionC position;
    POS::REF::GPSRefStationDataC station;
    // Station data that cannot be read, or that carry a name, pass without a question. Only a
    // station received without a name asks the user.
    if (status->getRefStationData(position, station) != CPI::RC_OK || station.m_szStationName[0] != 0) {
        return true;
    }
    // A box ended without an answer (MBR_NONE) does not go on.
    return ABL::ShowMessage(ABL::MsgDefC(MSG_NO_STATION_NAME, 0)) == GUI::MessageDialogC::MBR_YES;
}

// Records the reference station just received in the measurement job and tells the status
// controller under which name. Without station data or without a job it does nothing.
void MeasurementC::OnRefStationData(unsigned short event, unsigned long)
{
    constexpr unsigned short EVENT_NO_STATION = 1;
    constexpr unsigned short STATION_ID_BITS = 0x1FFF;
    CSC::CommonStatusControllerC* status = StatusController();
    if (event == EVENT_NO_STATION || status == nullptr) {
        return;
    }
    POS::PositionC position;
    POS::REF::GPSRefStationDataC received;
    if (status->getRefStationData(position, received) != CPI::RC_OK) {
        return;
    }
    StringC name(received.m_szStationName);
    unsigned long idWord = 0;
    // A station without a name gets one made from the low 13 bits of its id: 0x2005 & 0x1FFF is 5,
    // which gives "GPS-Ref 05". The id word marks the name as generated.
    if (name.IsEmpty()) {
        (void)name.Format(u"GPS-Ref %02d", received.m_uiStationId & STATION_ID_BITS); // matches its argument
        idWord = DBCommonFunctionsC::GENERATED_NAME;
    }
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        return; // no job to record the station in
    }
    SDI::GPSRefStationDataC data;
    *data.GetImpl() = received;
    ODM::DbGpsReferenceStationC station;
    station.SetStationData(data);
    // The status controller is told only when the station was recorded in the job.
    if (DBCommonFunctionsC::ManageGpsReferenceStation(ToPosition(position), station, database, name, idWord)) {
        status->setReferenceDbInfo(received.m_ulStationWord, idWord, name.c_str());
    }
}

// Carries the newest position into the model, thinned to the set rate. When no position can be
// read, the model gets an empty one, so no old position stays on show.
void MeasurementC::OnMeasDataUpdate(unsigned short, unsigned long)
{
    MeasurementDataC& data = *m_data;
    CSC::CommonStatusControllerC* status = StatusController();
    // While stopped, the model holds the measured point that is waiting to be stored.
    if (GetSurveyState() == SS_Stopped || status == nullptr) {
        return;
    }
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    const unsigned short handle = status->getPositionHandleLast(0);
    if (status->getPosition(handle, &position, &meas) == CPI::RC_OK) {
        // Cleared before the rate filter, so a position that the filter skips still ends the loss.
        data.positionLost = false;
        const BSS::TIM::GpsC epoch = QSC::SVY::OccupationC::epochOf(meas);
        if (!data.rateFilter.isNextSample(epoch.getMilliseconds())) {
            return;
        }
        data.model->SetStaticEpochs(meas.m_ulStaticCount);
        data.model->SetLatency(static_cast<unsigned short>(meas.m_sLatencyMs));
    } else {
        // The empty position has already been handed over; repeating it at each update would tell
        // nothing new.
        if (data.positionLost) {
            return;
        }
        data.positionLost = true;
        position = POS::PositionC();
        meas = POS::GPSMeasDataC();
        BSS::TIM::GpsC first;
        BSS::TIM::GpsC second;
        // The occupation time goes on being shown without a position, as long as the status
        // controller can give it.
        if (status->getPositionTiming(&first, &second) == CPI::RC_OK) {
            meas.occupationTime = second;
        }
    }
    data.model->SetPosition(ToPosition(position));
    data.model->SetMeasData(ToMeasData(meas));
}

void MeasurementC::OnTimerTick(unsigned short, unsigned long)
{
    // Time and occupation counters move on only while occupying, so the other states need no
    // refresh at the tick.
    if (GetSurveyState() == SS_Occupying) {
        m_data->model->OnTimeChanged();
        m_data->model->OnOccupationChanged();
    }
}

void MeasurementC::OnConfigChanged(unsigned short event, unsigned long itemId)
{
    SurveyModelC* model = m_data->model;
    if (model == nullptr) {
        return;
    }
    // A change of the whole configuration counts as a change of each item tested here. The
    // modifier is reloaded only if the caller has not given one.
    if ((itemId == QCF::OccupationConfigC::ID || itemId == CCF::WHOLE_CONFIG_EVENT) && !model->IsSurveyModifierGiven()) {
        model->LoadSurveyModifierFromConfig();
        // The start time moves only in the ready state; a timed occupation that has already begun
        // keeps the time it was started with.
        if ((model->GetSurveyModifier() & ABL::SurveyModelC::SM_TimedStart) != 0 && GetSurveyState() == SS_Ready) {
            SetNextFullMinute();
        }
    }
    if (itemId == CCF::AsciiInputConfigC::ID || itemId == CCF::WHOLE_CONFIG_EVENT) {
        FollowAsciiInput();
    }
    // This switch is recognised by the event, unlike the others, which go by the item id.
    if (event == EVENT_SEISMIC) {
        ApplySeismicSwitch(*model);
    }
    if (itemId == QCF::AntennaConfigC::ID || itemId == CCF::WHOLE_CONFIG_EVENT) {
        ReadAntennaHeights();
    }
    model->OnTimeChanged();
}

void MeasurementC::FollowAsciiInput()
{
    MeasurementDataC& data = *m_data;
    // Detached first, so that running this again after a change does not attach twice, and a
    // configuration without external input ends up detached.
    data.asciiObserver.Detach();
    CSC::CommonStatusControllerC* status = StatusController();
    // The configuration is applied first in the condition, so the annotations are brought up to
    // date even without a status controller.
    if (ApplyAsciiInputConfig(*data.model) && status != nullptr) {
        data.asciiObserver.AttachHandle(status->getAsciiInputSubject());
    }
}

void MeasurementC::OnExtAsciiData(unsigned short, unsigned long) { ApplyExtAsciiData(*m_data->model); }

// Marks the annotations that are filled by external input and those that no longer are, and sets
// the seismic annotation too. True when at least one takes external input, which is what makes
// FollowAsciiInput listen.
bool ApplyAsciiInputConfig(ABL::SurveyModelC& model)
{
    ABL::ConfigAnnotationsModelC config;
    (void)config.LoadConfigData(); // an unreadable set takes no external input
    bool external = false;
    EditAnnotations(model, [&](unsigned n, AnnotationT& annotation) {
        if (config.IsExternalInput(n)) {
            annotation.control |= ABL::SurveyModelC::AC_ACTIVE | ABL::SurveyModelC::AC_EXTERNAL_INPUT;
            external = true;
        } else {
            // Only the input mark goes; AC_ACTIVE and the text stay.
            annotation.control &= ~ABL::SurveyModelC::AC_EXTERNAL_INPUT;
        }
    });
    FollowSeismicSwitch(model, config.IsSeismicRecordingEnabled());
    return external;
}

void ApplySeismicSwitch(ABL::SurveyModelC& model)
{
    ConfigSeismicRecordModelC seismic;
    (void)seismic.LoadConfigData(); // an unreadable switch is off
    // The text is emptied only when the switch is on. Switched off, annotation 4 keeps its text
    // and just loses the mark.
    if (seismic.IsSeismicRecordingEnabled()) {
        AnnotationT annotation = model.GetAnnotation4();
        annotation.text = StringC(); // the record fills it
        model.SetAnnotation4(annotation);
    }
    FollowSeismicSwitch(model, seismic.IsSeismicRecordingEnabled());
}

void ApplyExtAsciiData(ABL::SurveyModelC& model)
{
    CSC::CommonStatusControllerC* status = StatusController();
    CDV::ASC::AsciiInputDataT input{};
    if (status == nullptr || status->getAsciiInputData(input) != CPI::RC_OK) {
        return;
    }
    EditAnnotations(model, [&](unsigned n, AnnotationT& annotation) {
        // Annotations are numbered from 1 and the arrays from 0, so annotation 1 reads matched[0].
        // Annotations the input did not match keep their text.
        if (input.matched[n - 1] != 0) {
            // The mark for awaited input is exchanged for the mark for new data; the other bits
            // stay.
            annotation.control = (annotation.control & ~ABL::SurveyModelC::AC_EXTERNAL_INPUT) |
                                 ABL::SurveyModelC::AC_NEW_DATA;
            annotation.text = UTL::AsciiToUnicode(input.text[n - 1], CDV::ASC::AsciiInputDataT::TEXT_SIZE);
        }
    });
}

ConnectGsmC* MeasurementC::GetGsmConnection() { return &m_data->gsm; }

ABL::IdGeneratorC* MeasurementC::GetIdGenerator()
{
    MeasurementDataC& data = *m_data;
    // Made at the first call with the model set at that time, so the model has to be set before.
    if (!data.idGenerator) {
        data.idGenerator.reset(new ABL::IdGeneratorC(ID_CATEGORY_POINTS, data.model, nullptr));
    }
    return data.idGenerator.get();
}

bool MeasurementC::TogglePointIdMode()
{
    // False until GetIdGenerator has made the generator, since there is no mode to change before
    // that.
    return m_data->idGenerator && m_data->idGenerator->TogglePointIdMode();
}

// More than a test: for an empty id it tells the user and asks for the focus on the id line before
// returning true.
bool MeasurementC::IsPointIdEmpty()
{
    SurveyModelC& model = *m_data->model;
    // An id shown as time and date does not count as empty, whatever the id text holds.
    if (model.IsPointIdTimeAndDateView() || !model.GetPointId().IsEmpty()) {
        return false;
    }
    // The answer is the acknowledgement: there is nothing to choose.
    (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, StringC(0, TOK_POINT_ID)));
    model.GetFocusPointIdSubject()->NotifySync(0, 0);
    return true;
}

// Decides what to tell and whether the averaging page opens. When averaging, 1 point says nothing,
// 3 points within the limit report their count, and a result out of limit opens the page. With two
// positions exactly 2 are compared; 3 points report that two are needed, and 1 says nothing.
MeasurementC::AveragingReportT MeasurementC::AveragingReport(long mode, unsigned long count, bool outOfLimit)
{
    constexpr long MODE_AVERAGE = 0;
    constexpr long MODE_TWO_POSITIONS = 1;
    if (mode == MODE_AVERAGE) {
        if (outOfLimit) {
            return {TOK_AVERAGE_OUT_OF_LIMIT, false, true};
        }
        return count > 1 ? AveragingReportT{TOK_AVERAGED, true, false} : AveragingReportT{};
    }
    if (mode == MODE_TWO_POSITIONS) {
        if (count == 2) {
            return outOfLimit ? AveragingReportT{TOK_DIFFERENCE_OUT_OF_LIMIT, false, true}
                              : AveragingReportT{TOK_AVERAGED, true, false};
        }
        return count > 1 ? AveragingReportT{TOK_TWO_POINTS_NEEDED, true, false} : AveragingReportT{};
    }
    return {};
}

MeasurementC::AveragingReportT MeasurementC::TellAveraging(const ABL::AverageHelperC& averaging, long mode,
                                                           bool outOfLimit)
{
    const unsigned long count = averaging.GetNumOfPoints();
    const AveragingReportT report = AveragingReport(mode, count, outOfLimit);
    // A message with a count is a format text that the number is put into; the others are shown by
    // their token as they are. No message at all shows nothing.
    if (report.withCount) {
        StringC text;
        (void)text.Format(StringC(0, report.message).c_str(), count); // a text without the number shows as it is
        GUI::DesktopC::Instance()->MessageShow(text);
    } else if (report.message != 0) {
        GUI::DesktopC::Instance()->MessageShow(report.message);
    }
    return report;
}

std::unique_ptr<GUI::ControllerC> MeasurementC::CreatePntAverageController(ODM::DbDatabaseC* database,
                                                                           ABL::AverageHelperC& averaging)
{
    if (averaging.GetAveragePoint().IsNull()) {
        return nullptr; // no averaged point kept: nothing to edit
    }
    auto* model = new ABL::DMPointEditModelC;
    model->SetFunctionalityMode(1);
    model->SetDatabase(database);
    // The page's model gets the address of the averaging object, which therefore has to outlive
    // the page.
    model->SetAverageHelper(&averaging);
    model->SetEditPage(ABL::DMPointEditModelC::EDIT_PAGE_AVERAGING);
    model->SetTechnicalPointRef(averaging.GetAveragePoint());
    return std::make_unique<ABL::DMPointEditControllerC>(model);
}

bool MeasurementC::ShowAveragingPage(GUI::ControllerC& screen, long id, ODM::DbDatabaseC* database,
                                     ABL::AverageHelperC& averaging)
{
    // A page left from an earlier point is removed first, so that the id is free and the new page
    // shows the present average.
    if (screen.GetController(id) != nullptr) {
        // Present just above.
        (void)Expect(screen.DestroyController(id), __FILE__, __LINE__, "DestroyController( id )");
    }
    std::unique_ptr<GUI::ControllerC> page = CreatePntAverageController(database, averaging);
    if (page == nullptr) {
        return false; // nothing to show
    }
    // The pointer is lent for the call and released only once the screen has accepted it; after a
    // refusal the page is still deleted here.
    if (!Expect(screen.AddController(id, page.get(), false), __FILE__, __LINE__,
                "AddController( id, page, false )")) {
        return false; // refused: nothing to show
    }
    (void)page.release(); // the screen owns it now
    // Added just now; the screen's keys are not the editor's.
    return Expect(screen.SetActiveController(id, true, GUI::ParentKeysT::Hidden), __FILE__, __LINE__,
                  "SetActiveController( id )");
}

bool MeasurementC::ReportPointAveraging()
{
    // The answer says whether the caller should open the averaging page, which
    // ShowPointAveragingPage then does.
    MeasResultsC& results = m_data->results;
    return TellAveraging(*results.GetAverageHelper(), results.GetPointAveragingState(),
                         results.IsPointAveragingOutOfLimit())
        .page;
}

void MeasurementC::ShowPointAveragingPage(GUI::ControllerC& screen, long id, ODM::DbDatabaseC* database)
{
    // False only for a refusal, which is logged, or for no average point kept: nothing to show.
    (void)ShowAveragingPage(screen, id, database, *m_data->results.GetAverageHelper());
}

// True lets the screen close and false keeps it open. No value means that nothing is being
// measured, so the decision is left to the caller.
std::optional<bool> MeasurementC::ConfirmCloseWhileMeasuring(bool ask)
{
    constexpr unsigned long MSG_STORE_POINT = 1650;
    const SurveyStateT state = GetSurveyState();
    if (!ask) {
        if (state == SS_Occupying) {
            (void)AbortOccupation(); // leaving: an occupation that is over needs no abort
        }
        return true;
    }
    if (state == SS_Occupying) {
        return false; // the user stops first
    }
    // A measured point is waiting: yes stores it, no drops it and marks its raw data as cancelled,
    // and another answer changes nothing. The screen stays open in each case.
    if (state == SS_Stopped) {
        const long answer = ABL::ShowMessage(ABL::MsgDefC(MSG_STORE_POINT, 0));
        if (answer == GUI::MessageDialogC::MBR_YES) {
            (void)Store(); // a refused point tells why itself
        } else if (answer == GUI::MessageDialogC::MBR_NO) {
            SetSurveyState(SS_Ready);
            (void)SaveCanceledPointToMdb(); // without a raw-data log there is nothing to mark
        }
        return false;
    }
    return std::nullopt;
}

// Makes an application entry in the measurement job within one writing transaction. A null
// reference comes back without a job or after a database error, so callers have to test for it.
ODM::DbApplicationRefC MeasurementC::CreateApplication(const char16_t* name, ODM::DbApplicationC::ApplDomainKindT kind,
                                                       unsigned long number, unsigned long version)
{
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        return ODM::DbApplicationRefC();
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbApplicationC source(name, kind, number);
        ODM::DbApplicationC* application = ODM::DbApplicationC::CreateApplication(database, &source);
        application->SetVersion(version);
        // Read once, so that creation and modification carry exactly the same time.
        const double now = GUI::EditTimeCtrlC::GetActualTime();
        application->SetCreationTime(now);
        application->SetModificationTime(now);
        application->ModifyApplInfoFlag(1, 0);
        std::unique_ptr<UTL::CommandI> command(
            ABL::CommandFactoryContainerC::Instance()->CreateCommandObject(ChildrenCommandC::ID));
        // The command works in this transaction on the job opened here.
        auto* children = dynamic_cast<ChildrenCommandC*>(command.get());
        // The instrument information is optional: without the command, or when it fails, the
        // application is still made.
        if (children != nullptr && children->Execute() == CPI::RC_OK) {
            application->SetInstrumentInfo(children->GetInstrumentInfoRef(database));
        }
        transaction.Checkpoint();
        ODM::DbApplicationRefC made(application);
        transaction.Commit();
        return made;
    } catch (const ODM::DbErrorC& error) {
        (void)ABL::ShowMessageBox(1, MSG_APPLICATION_NOT_MADE, ABL::DBErrorMsgInfoC(error)); // acknowledged only
        transaction.HandleError(error, false);
        return ODM::DbApplicationRefC();
    }
}

} // namespace GBL
