/*
 * Opens the auxiliary screens of an input page as its child controllers and brings back what they
 * produced. A child is made through the controller factory the first time its id is asked for and
 * reused while the page still has it. OpenMeasuring also sets up the survey model it returns, and
 * the page later passes that model to MeasuredPointId when the screen closes. TakeChangedSettings
 * does the corresponding handover for the inverse.
 */
#include "COG_InputChildren.h"

#include "COG_ConfigModel.h"
#include "COG_Inverse.h"
#include "COG_Texts.h"

#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_SurveyModel.h"

#include <memory>

namespace COG {

namespace {

constexpr long MEAS_SURVEY_CONTROLLER = 114;
constexpr unsigned short MEAS_TOK_MEASURE = 9;
constexpr unsigned long MEAS_MODIFIER_CALCULATION = 0x1;
constexpr unsigned long MEAS_MODIFIER_CLEARED = ABL::SurveyModelC::SM_EndSurveyAndOff |
                                                ABL::SurveyModelC::SM_AutoStart | ABL::SurveyModelC::SM_TimedStart;

} // namespace

GUI::ControllerC* OpenInputChild(GUI::ControllerC& page, long id)
{
    if (page.GetController(id) == nullptr) {
        // The smart pointer deletes the new controller if the page refuses it. It gives up
        // ownership only after AddController has succeeded; otherwise the child would be deleted
        // twice.
        std::unique_ptr<GUI::ControllerC> made(ABL::ControllerFactoryContainerC::Instance()->CreateController(id));
        if (made == nullptr || !page.AddController(id, made.get(), false)) {
            return nullptr;
        }
        made.release(); // the child slot owns it now
    }
    return page.GetController(id);
}

FKDef MeasuringKey(bool enabled, GUI::FunctionKeyI* receiver)
{
    if (!ABL::MeasuringOffered()) {
        return FKDef();
    }
    return FKDef(TXT::APP, MEAS_TOK_MEASURE, enabled ? FKDef::FLAG_ENABLED : 0, receiver);
}

ABL::SurveyModelC* OpenMeasuring(GUI::ControllerC& page, const ConfigModelC* config)
{
    if (page.GetController(MEASURING_ID) == nullptr) {
        std::unique_ptr<GUI::ControllerC> screen(
            ABL::ControllerFactoryContainerC::Instance()->CreateController(MEAS_SURVEY_CONTROLLER));
        auto* model = screen != nullptr ? dynamic_cast<ABL::SurveyModelC*>(screen->GetModel()) : nullptr;
        // A screen without a survey model is of no use here, as neither the modifier nor the point
        // id could be reached; it is deleted on return.
        if (model == nullptr) {
            return nullptr;
        }
        // The mask takes out the other ways of ending or starting before SM_EndSurvey is set. With
        // the bits 0x4, 0x8 and 0x10 in the mask, 0x14 becomes 0, then 0x2, and 0x3 with the
        // survey option on. This is done when the child is made, not on later openings.
        unsigned long modifier = (model->GetSurveyModifier() & ~MEAS_MODIFIER_CLEARED) | ABL::SurveyModelC::SM_EndSurvey;
        if (config != nullptr && config->m_bSurveyModifierBit0) {
            modifier |= MEAS_MODIFIER_CALCULATION;
        }
        model->SetSurveyModifier(modifier);
        if (!page.AddController(MEASURING_ID, screen.get(), false)) {
            return nullptr;
        }
        screen.release(); // the page owns it now
    }
    GUI::ControllerC* screen = page.GetController(MEASURING_ID);
    // Sent on each opening, also to a reused child, so that it starts on a new point.
    screen->OnSHF1Pressed();
    auto* model = dynamic_cast<ABL::SurveyModelC*>(screen->GetModel());
    // Shown over the page: no key of the page or of the calculation above it runs under the measuring screen.
    (void)page.SetActiveController(MEASURING_ID, true, GUI::ParentKeysT::Hidden); // present just above
    return model;
}

bool TakeChangedSettings(const InverseModelC& inverse, CogoModelC& calculation)
{
    ConfigModelC* settings = inverse.GetConfigModel();
    if (settings == nullptr || !settings->IsModified()) {
        return false;
    }
    // Clearing the mark means that a second call answers false until the settings are changed
    // again.
    settings->Modified(false);
    calculation.SetConfigModel(settings);
    return true;
}

// A missing model also gives an empty id, so the result of OpenMeasuring can be passed on
// unchecked.
StringC MeasuredPointId(const ABL::SurveyModelC* model, long code)
{
    return model != nullptr && code != GUI::EC_KEY_BACK ? model->GetPointId() : StringC();
}

} // namespace COG
