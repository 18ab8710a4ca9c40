/*
 * Keeps the road settings in one data struct and moves them to and from an archive as a plain
 * sequence of values, told apart only by their position. Building the model loads it at once; a
 * load first refreshes the info masks, then reads the settings, then lets the base class read the
 * tail from the same archive. Checks happen on reading alone: the setters take whatever they get,
 * so an unlisted choice lasts until the record is read again. ReadSettings and WriteSettings must
 * therefore stay in step, field by field.
 */
#include "WYM_RoadConfigModel.h"

#include "WYM_ConfigContainer.h"
#include "WYM_SetoutMethod.h"

#include "Cpi/CPI_Archive.h"

namespace WYM {

// The initialisers are the defaults: Init copies them in, and ReadSettings falls back on them for
// unlisted choices, so changing one here changes both. Member order is not record order.
// slopeMethodChangeAllowed is neither written nor read.
struct RoadConfigModelDataC {
    OrientateT orientate[2] = {0, 0};
    StringC toPoint;
    StakeModeT stakeMode = 0;
    GuidanceT guidance = 0;
    UpdateXSecT updateXSec = 2;
    VerticalExaggerationT verticalExaggeration = 2;
    UpdateAngleT updateAngle = 0;
    QualityCheckT qualityCheck = 0;
    double chainLimit = 0.02;
    double offsetLimit = 0.02;
    double posLimit = 0.02;
    double heightLimit = 0.02;
    BeepNearPtT beepNearPt = 0;
    double distToPt = 0.5;
    LogMeasDataT logMeasData = 3;
    double offsetRange = 200.0;
    long setoutType = 0;
    SlopeMethodT slopeMethod = 0;
    SlopeExpandT slopeExpand = 2;
    bool slopeMethodChangeAllowed = true;
    PoleGraphicT poleGraphic = 0;
    PlotT plotType = 0;
};

namespace {

// Doubles get no range check, unlike the choices. The current value goes in as the starting value,
// so it comes back unchanged if the extraction leaves it alone.
double readDouble(CPI::ArchiveC& archive, double current)
{
    archive >> current;
    return current;
}

} // namespace

RoadConfigModelC::RoadConfigModelC() : m_data(std::make_unique<RoadConfigModelDataC>())
{
    // Key and name are set before the load. Virtual calls made during construction reach this
    // class's Init and Load, not those of a derived class; m_data already exists by then, so both
    // can use it.
    SetConfigKey(CONFIG_KEY);
    SetAppName(APP_NAME_TOKEN);
    (void)LoadConfigData(); // the outcome is the loaded flag
}

// Defined here because unique_ptr needs the complete data struct to delete it, and the header only
// declares that struct.
RoadConfigModelC::~RoadConfigModelC() = default;

void RoadConfigModelC::Init()
{
    *m_data = RoadConfigModelDataC{};
    ReloadInfoMasks(); // a set without road settings may hold info masks
}

bool RoadConfigModelC::Load(CPI::ArchiveC* archive)
{
    // A null archive is turned away before anything changes, so masks and settings stay as they
    // were.
    if (archive == nullptr) {
        return false;
    }
    ReloadInfoMasks();
    ReadSettings(*archive);
    // Must follow ReadSettings, which leaves the archive at the start of the tail. The result is
    // the base class's alone: on false, the settings just read are already in the model.
    return BaseConfigModelC::Load(archive);
}

void RoadConfigModelC::ReloadInfoMasks() const
{
    const ConfigI* config = ConfigContainerC::Instance()->GetConfigByApplId(GetApplicationNumber());
    const SetoutMethodContainerC* methods = config != nullptr ? config->GetSetoutMethodContainer() : nullptr;
    // Testing methods inside the condition makes a missing configuration or container end the loop
    // before the count is asked for. Methods without an info page are passed over.
    for (unsigned short i = 0; methods != nullptr && i < methods->GetSetoutMethodCount(); ++i) {
        if (InfoPageConfigC* infoPage = methods->GetSetoutMethodByIndex(i)->GetInfoPageConfig()) {
            infoPage->LoadInfoMask();
        }
    }
}

void RoadConfigModelC::ReadSettings(CPI::ArchiveC& archive)
{
    const RoadConfigModelDataC defaults;
    RoadConfigModelDataC& d = *GetData();
    // Slot 0 is read before slot 1, as written. Both fall back on the default of slot 0, which
    // works because the two defaults are equal.
    for (OrientateT& orientate : d.orientate) {
        orientate = ReadChoice(archive, orientate, {0, 1, 2, 3, 4, 5, 6, 7}, defaults.orientate[0]);
    }
    // Read into a local copy so that the model only receives the cut text: an id of 20 characters
    // keeps its first 16, a shorter or empty one passes whole.
    StringC toPoint = d.toPoint;
    ReadString(archive, toPoint);
    d.toPoint = StringC(toPoint.View().substr(0, MAX_TO_POINT));
    d.stakeMode = ReadChoice(archive, d.stakeMode, {0, 1, 2}, defaults.stakeMode);
    d.guidance = ReadChoice(archive, d.guidance, {0, 1, 2, 3}, defaults.guidance);
    // The fallback is the setting's own default, not zero: a stored 7 becomes 2 here, while a
    // stake mode of 7 becomes 0.
    d.updateXSec = ReadChoice(archive, d.updateXSec, {0, 1, 2, 3}, defaults.updateXSec);
    d.verticalExaggeration = ReadChoice(archive, d.verticalExaggeration, {0, 1, 2, 3, 4}, defaults.verticalExaggeration);
    d.updateAngle = ReadChoice(archive, d.updateAngle, {0, 1}, defaults.updateAngle);
    d.qualityCheck = ReadChoice(archive, d.qualityCheck, {0, 1, 2, 3, 4, 5}, defaults.qualityCheck);
    d.chainLimit = readDouble(archive, d.chainLimit);
    d.offsetLimit = readDouble(archive, d.offsetLimit);
    d.posLimit = readDouble(archive, d.posLimit);
    d.heightLimit = readDouble(archive, d.heightLimit);
    d.beepNearPt = ReadChoice(archive, d.beepNearPt, {0, 1}, defaults.beepNearPt);
    d.distToPt = readDouble(archive, d.distToPt);
    // These two have no list of permitted values, so no default replaces an unexpected number.
    d.setoutType = ReadElement(archive, d.setoutType);
    d.logMeasData = ReadElement(archive, d.logMeasData);
    d.offsetRange = readDouble(archive, d.offsetRange);
    d.slopeMethod = ReadChoice(archive, d.slopeMethod, {0, 1, 2, 3}, defaults.slopeMethod);
    d.poleGraphic = ReadChoice(archive, d.poleGraphic, {0, 1}, defaults.poleGraphic);
    d.plotType = ReadChoice(archive, d.plotType, {0, 1, 2}, defaults.plotType);
    d.slopeExpand = ReadChoice(archive, d.slopeExpand, {0, 1, 2}, defaults.slopeExpand);
}

// Writes values unchecked: after SetGuidance(4) the record holds 4, which the next read turns into
// 0. A field added or moved here needs the same change in ReadSettings, or every later value and
// the tail are read from the wrong place.
void RoadConfigModelC::WriteSettings(CPI::ArchiveC& archive) const
{
    const RoadConfigModelDataC& d = *GetData();
    archive << Element(d.orientate[0]) << Element(d.orientate[1]) << d.toPoint.c_str() << Element(d.stakeMode)
            << Element(d.guidance) << Element(d.updateXSec) << Element(d.verticalExaggeration)
            << Element(d.updateAngle) << Element(d.qualityCheck) << d.chainLimit << d.offsetLimit << d.posLimit
            << d.heightLimit << Element(d.beepNearPt) << d.distToPt << Element(d.setoutType)
            << Element(d.logMeasData) << d.offsetRange << Element(d.slopeMethod) << Element(d.poleGraphic)
            << Element(d.plotType) << Element(d.slopeExpand);
}

OrientateT RoadConfigModelC::GetOrientate(bool forPlatform1) const { return GetData()->orientate[forPlatform1 ? 1 : 0]; }
// Changes one slot only; the orientation for the other kind of platform is kept.
void RoadConfigModelC::SetOrientate(OrientateT value, bool forPlatform1)
{
    GetData()->orientate[forPlatform1 ? 1 : 0] = value;
}

// Returns a reference to the model's own string, so a later SetToPoint, Init or load shows through
// it; copy it to compare old with new.
const StringC& RoadConfigModelC::GetToPoint() const { return GetData()->toPoint; }
void RoadConfigModelC::SetToPoint(const StringC& pointId) { GetData()->toPoint = pointId; }

StakeModeT RoadConfigModelC::GetStakeMode() const { return GetData()->stakeMode; }
void RoadConfigModelC::SetStakeMode(StakeModeT value) { GetData()->stakeMode = value; }
GuidanceT RoadConfigModelC::GetGuidance() const { return GetData()->guidance; }
void RoadConfigModelC::SetGuidance(GuidanceT value) { GetData()->guidance = value; }
UpdateXSecT RoadConfigModelC::GetUpdateXSec() const { return GetData()->updateXSec; }
void RoadConfigModelC::SetUpdateXSec(UpdateXSecT value) { GetData()->updateXSec = value; }
VerticalExaggerationT RoadConfigModelC::GetVerticalExaggeration() const { return GetData()->verticalExaggeration; }
void RoadConfigModelC::SetVerticalExaggeration(VerticalExaggerationT value)
{
    GetData()->verticalExaggeration = value;
}
UpdateAngleT RoadConfigModelC::GetUpdateAngle() const { return GetData()->updateAngle; }
void RoadConfigModelC::SetUpdateAngle(UpdateAngleT value) { GetData()->updateAngle = value; }
QualityCheckT RoadConfigModelC::GetQualityCheck() const { return GetData()->qualityCheck; }
void RoadConfigModelC::SetQualityCheck(QualityCheckT value) { GetData()->qualityCheck = value; }
// The limits are held apart from the quality check: switching that setting leaves them untouched,
// and these getters do not consult it.
double RoadConfigModelC::GetChainLimit() const { return GetData()->chainLimit; }
void RoadConfigModelC::SetChainLimit(double metres) { GetData()->chainLimit = metres; }
double RoadConfigModelC::GetOffsetLimit() const { return GetData()->offsetLimit; }
void RoadConfigModelC::SetOffsetLimit(double metres) { GetData()->offsetLimit = metres; }
double RoadConfigModelC::GetPosLimit() const { return GetData()->posLimit; }
void RoadConfigModelC::SetPosLimit(double metres) { GetData()->posLimit = metres; }
double RoadConfigModelC::GetHeightLimit() const { return GetData()->heightLimit; }
void RoadConfigModelC::SetHeightLimit(double metres) { GetData()->heightLimit = metres; }
BeepNearPtT RoadConfigModelC::GetBeepNearPt() const { return GetData()->beepNearPt; }
void RoadConfigModelC::SetBeepNearPt(BeepNearPtT value) { GetData()->beepNearPt = value; }
double RoadConfigModelC::GetDistToPt() const { return GetData()->distToPt; }
void RoadConfigModelC::SetDistToPt(double metres) { GetData()->distToPt = metres; }
LogMeasDataT RoadConfigModelC::GetLogMeasData() const { return GetData()->logMeasData; }
void RoadConfigModelC::SetLogMeasData(LogMeasDataT value) { GetData()->logMeasData = value; }
double RoadConfigModelC::GetOffsetRange() const { return GetData()->offsetRange; }
void RoadConfigModelC::SetOffsetRange(double metres) { GetData()->offsetRange = metres; }
long RoadConfigModelC::GetSetoutType() const { return GetData()->setoutType; }
void RoadConfigModelC::SetSetoutType(long type) { GetData()->setoutType = type; }
SlopeMethodT RoadConfigModelC::GetSlopeMethod() const { return GetData()->slopeMethod; }
void RoadConfigModelC::SetSlopeMethod(SlopeMethodT value) { GetData()->slopeMethod = value; }
SlopeExpandT RoadConfigModelC::GetSlopeExpand() const { return GetData()->slopeExpand; }
void RoadConfigModelC::SetSlopeExpand(SlopeExpandT value) { GetData()->slopeExpand = value; }
bool RoadConfigModelC::GetSlopeMethodChangeAllowed() const { return GetData()->slopeMethodChangeAllowed; }
// SetSlopeMethod does not look at this flag, so whoever changes the method has to ask for it
// first.
void RoadConfigModelC::SetSlopeMethodChangeAllowed(bool allowed) { GetData()->slopeMethodChangeAllowed = allowed; }
PoleGraphicT RoadConfigModelC::GetPoleGraphic() const { return GetData()->poleGraphic; }
void RoadConfigModelC::SetPoleGraphic(PoleGraphicT value) { GetData()->poleGraphic = value; }
PlotT RoadConfigModelC::GetPlotType() const { return GetData()->plotType; }
void RoadConfigModelC::SetPlotType(PlotT type) { GetData()->plotType = type; }

} // namespace WYM
