/*
 * Holds the inputs of one hidden-point computation by point index, together with a converter for a
 * local grid. CreateLocalConverter reads the receiver's last position, lays the projection there
 * and hands a temporary converter to SetLocalConverter, which builds the model's own from its
 * transformation set. Calls for the survey model, and for the id generator unless one was handed
 * in, go through surveyScreen and give null when that finds nothing.
 */
#include "GBL_HiddenPtModel.h"

#include "GBL_Firmware.h"
#include "GBL_SurveyController.h"
#include "GBL_SurveyModel.h"

#include "CVT_Converter.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_Error.h"
#include "CVT_LocalGrid.h"
#include "CVT_TransformationSet.h"
#include "Csc/CSC_CommonStatusController.h"
#include "appframe/ABL_IdGenerator.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"

#include <numbers>

namespace GBL {

namespace {

// The receiver's position kind of the last position.
constexpr unsigned char HIDDEN_PT_MODEL_POSITION_KIND_LAST = 0;
// The local grid's zone: 6 degrees.
constexpr double ZONE_WIDTH = 6.0 * std::numbers::pi / 180.0;
// The id template category of points measured from a sub-screen.
constexpr long ID_CATEGORY_SUB_SCREEN = 2;

} // namespace

HiddenPtModelC::HiddenPtModelC(HiddenPtConfigModelC* config)
    : m_config(config != nullptr ? config : new HiddenPtConfigModelC)
{
    m_config->AddRef();
}

HiddenPtModelC::~HiddenPtModelC()
{
    (void)m_config->Release(); // the count left is the other holders' business
}

void HiddenPtModelC::GetPoint(PointT which, StringC& id, SDI::PositionC& position) const
{
    id = m_points[which].id;
    position = m_points[which].position;
}

void HiddenPtModelC::SetPoint(PointT which, const StringC& id, const SDI::PositionC& position)
{
    m_points[which].id = id;
    m_points[which].position = position;
}

void HiddenPtModelC::SetLocalConverter(const CVT::ConverterC* conv)
{
    // The old converter goes first, so an exception during the setup below leaves the model with
    // none instead of a stale one. The member is filled only once the new converter is
    // initialised.
    m_localConverter.reset();
    if (conv == nullptr) {
        return;
    }
    CVT::TransformationSetC set;
    conv->GetInitializedTrfSet(&set);
    auto converter = std::make_unique<CVT::ConverterC>();
    converter->InitializeFromTransformationSet(set);
    m_localConverter = std::move(converter);
}

SurveyControllerC* HiddenPtModelC::surveyScreen()
{
    GUI::ApplicationC* survey = GUI::AppMgntC::Instance()->GetApplication(APPL_SURVEY);
    // The cast also gives null when the slot is empty or holds a controller of another class, so
    // callers need just one null test.
    return survey != nullptr ? dynamic_cast<SurveyControllerC*>(survey->GetController(SLOT_SURVEY_SCREEN)) : nullptr;
}

ABL::IdGeneratorC* HiddenPtModelC::GetIdGenerator() const
{
    if (m_idGenerator != nullptr) {
        return m_idGenerator;
    }
    SurveyControllerC* screen = surveyScreen();
    return screen != nullptr ? screen->GetIdGenerator() : nullptr;
}

SurveyModelC* HiddenPtModelC::GetSurveyModel() const
{
    SurveyControllerC* screen = surveyScreen();
    return screen != nullptr ? screen->GetModel() : nullptr;
}

void HiddenPtUtilitiesC::CreateLocalConverter()
{
    CSC::CommonStatusControllerC* status = StatusController();
    SDI::PositionC position;
    if (status == nullptr ||
        status->getPosition(status->getPositionHandleLast(HIDDEN_PT_MODEL_POSITION_KIND_LAST), position.GetImpl(), nullptr) != CPI::RC_OK) {
        // This also drops a converter from an earlier call, so the model does not keep a grid laid
        // at a former position.
        m_model->SetLocalConverter(nullptr);
        return;
    }
    try {
        const CVT::EllipsoidC wgs84(u"WGS84", CVT::EllipsoidShapeC::kWgs84SemiMajorAxis,
                                    CVT::EllipsoidShapeC::kWgs84Flattening);
        CVT::ConverterC converter;
        converter.InitializeFromTransformationSet(CVT::LocalGridSystem(
            wgs84, position.GetCoords().GetOrd1(), position.GetCoords().GetOrd2(), ZONE_WIDTH));
        m_model->SetLocalConverter(&converter);
    } catch (const CVT::ErrorC&) {
        m_model->SetLocalConverter(nullptr); // a position the projection cannot take: no local grid
    }
}

bool GetNextPointId(StringC& id, unsigned char& cursor)
{
    // The generator lives for this call only. The cursor is written even when no id was handed
    // out, so the result has to be tested first.
    ABL::IdGeneratorC generator(ID_CATEGORY_SUB_SCREEN, nullptr, nullptr);
    const bool handedOut = generator.GetNextPtID(id);
    cursor = generator.GetPtIdCursorPos();
    return handedOut;
}

} // namespace GBL
