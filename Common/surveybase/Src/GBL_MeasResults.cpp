#include "GBL_MeasResults.h"

#include "GBL_Firmware.h"
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Qdv/QDV_Data.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"

namespace GBL {

namespace {

// DOPs outside what the record's columns show are written as 0.0.
constexpr double MAX_RECORD_DOP = 99.9;

double RecordDop(double dop) { return dop < 0.0 || dop > MAX_RECORD_DOP ? 0.0 : dop; }

// The solution digit of a position's coordinate class: 1 navigated, 4
// fixed, 2 other phase solutions, 0 anything else.
int SolutionDigit(const SDI::PositionC& position)
{
    constexpr long CLASS_NAVIGATED = 40;
    constexpr long CLASS_PHASE = 35;
    constexpr long SUBCLASS_FIXED = 4;
    const long coordClass = position.GetCoordinateClass();
    if (coordClass == CLASS_NAVIGATED) {
        return 1;
    }
    if (coordClass == CLASS_PHASE) {
        return position.GetCoordinateSubClass() == SUBCLASS_FIXED ? 4 : 2;
    }
    return 0;
}

// The receiver's name in the record, 7 characters; empty when the sensor
// type cannot be read.
const char* SensorName()
{
    BSS::HAL::CommonNvRamControllerC* nvRam = NvRamController();
    unsigned short sensorType = 0;
    if (nvRam == nullptr || nvRam->getSensorType(&sensorType) != CPI::RC_OK) {
        return "";
    }
    switch (sensorType) {
    case 0: return "Alder  ";
    case 1: return "Birch  ";
    case 2: return "Cedar  ";
    case 3: return "Larch  ";
    case 10: return "Rowan  ";
    case 11: return "RowanPr";
    default: return "Unknown";
    }
}

// Seconds per epoch of the occupation, rounded half up; 0 without epochs.
unsigned long EpochInterval(const SDI::GPSTimeC& occupation, unsigned long epochs)
{
    if (epochs == 0) {
        return 0;
    }
    const unsigned long long seconds =
        static_cast<unsigned long long>(occupation.getWeek()) * SDI::GPSTimeC::SECS_PER_WEEK +
        (static_cast<unsigned long long>(occupation.getMilliseconds()) + 500) / 1000;
    return static_cast<unsigned long>((2 * seconds + epochs) / (2ULL * epochs));
}

} // namespace

MeasResultsC::MeasResultsC(const MeasResultsC& other) : GUI::ModelHandlerC(), ABL::MeasResultsC(other)
{
    (void)GUI::ModelHandlerC::SetModel(other.GUI::ModelHandlerC::GetModel()); // the handler takes any model
}

MeasResultsC& MeasResultsC::operator=(const MeasResultsC& other)
{
    ABL::MeasResultsC::operator=(other);
    (void)GUI::ModelHandlerC::SetModel(other.GUI::ModelHandlerC::GetModel()); // the handler takes any model
    return *this;
}

SurveyModelC* MeasResultsC::GetModel() const { return dynamic_cast<SurveyModelC*>(GUI::ModelHandlerC::GetModel()); }

bool MeasResultsC::Load(double) { return false; }

bool MeasResultsC::StoreMeasData(ODM::DbTechnicalPointC* point, bool noAtmosphere)
{
    SurveyModelC* model = GetModel();
    if (model == nullptr) {
        return true;
    }
    if (model->AtmosDataIncluded() && !noAtmosphere) {
        QDV::QDV_DATA meteo;
        meteo.kind = QDV::QDV_DATA::KIND_METEO;
        meteo.pressureValid = 1;
        meteo.temperatureValid = 1;
        meteo.humidityValid = 1;
        meteo.pressure = model->GetAtmosPressure();
        meteo.temperature = model->GetTempDry();
        meteo.humidity = model->GetRelHumidity();
        QSC::SVY::SurveyControllerC* survey = SurveyController();
        if (survey != nullptr) {
            (void)survey->saveNewExtSensorData(meteo); // without raw-data logging there is no file to hold them
        }
    }
    point->SetGPSMeasData(model->GetMeasData());
    const ODM::DbApplicationRefC application = GetApplication();
    if (!application.IsNull()) {
        application->ModifyLinkedObjectStatus(0x20, 0);
    }
    return true;
}

bool MeasResultsC::WriteSeismicRecord(StringC& record)
{
    const SurveyModelC* model = GetModel();
    if (model == nullptr) {
        record = StringC();
        return true;
    }
    const SDI::GPSMeasDataC measData = model->GetMeasData();
    SDI::GPSDOPsC dops;
    (void)measData.GetDOPs(dops); // absent DOPs read as not available, written as 0.0
    SDI::GPSAntHeightC antHeight;
    (void)measData.GetAntHeight(antHeight); // absent: the default height
    unsigned char tracked = 0;
    unsigned char used = 0;
    (void)measData.GetSatInfo(tracked, used); // absent: no satellites
    const unsigned long epochs = model->GetStaticEpochs();
    (void)record.Format(u"@GSE1%1d%4.1f%4.1f%4.1f%4.1f%7.3f%2d%3ld%2d%7.7s%06lu", SolutionDigit(model->GetPosition()),
                        RecordDop(dops.GetGDOP()), RecordDop(dops.GetPDOP()), RecordDop(dops.GetHDOP()),
                        RecordDop(dops.GetVDOP()), antHeight.GetVertAntHeight(), used, epochs,
                        EpochInterval(measData.GetOccupationTime(), epochs), SensorName(),
                        SerialNumber()); // every argument matches its conversion
    return true;
}

} // namespace GBL
