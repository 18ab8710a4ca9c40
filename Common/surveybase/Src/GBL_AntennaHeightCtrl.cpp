/*
 * Shows an antenna height of the survey model in an editable line and writes edits back. The base
 * class does all the work through the member pointers in HeightT, which each derived constructor
 * fills with its own getter, setter, subject and antenna item setter. Changes of the model return
 * through ModelMessage, which shows the height again.
 */
#include "GBL_AntennaHeightCtrl.h"

#include "GBL_Assert.h"

#include "Cpi/CPI_ResultCodes.h"

namespace GBL {

namespace {

constexpr double ANTENNA_HEIGHT_CTRL_HEIGHT_LIMIT = 100.0; // metres either way

} // namespace

AntennaHeightCtrlBaseC::AntennaHeightCtrlBaseC(long id, unsigned short label, const HeightT& height)
    : InfoLineCtrlC(IC_Distance, id, label, CS_ReadWrite, true), m_height(height)
{
    Value().SetRangeStd(-ANTENNA_HEIGHT_CTRL_HEIGHT_LIMIT, ANTENNA_HEIGHT_CTRL_HEIGHT_LIMIT);
}

void AntennaHeightCtrlBaseC::Bind(SurveyModelC& model)
{
    // Attaching covers later changes only, so the height held now is shown right after it.
    AttachModel((model.*m_height.subject)());
    ShowHeight(model);
}

void AntennaHeightCtrlBaseC::ShowHeight(const SurveyModelC& model)
{
    float height = 0.0f;
    bool vertical = true;
    (model.*m_height.get)().GetHeight(height, vertical);
    Value().SetValueStd(height);
}

void AntennaHeightCtrlBaseC::ModelMessage(unsigned short, unsigned long)
{
    if (const SurveyModelC* model = Model()) {
        ShowHeight(*model);
    }
}

void AntennaHeightCtrlBaseC::GuiCtrlMessage(unsigned short event, unsigned long)
{
    if (!TakeUserEdit(event)) {
        return;
    }
    SurveyModelC* model = Model();
    if (model == nullptr) {
        return;  // no model bound yet: the edit has nowhere to go
    }
    SDI::GPSAntHeightC height = (model->*m_height.get)();
    float before = 0.0f;
    bool vertical = true;
    // This call is needed for the measurement type, which goes back unchanged with the edited
    // number; the old height itself is not used.
    height.GetHeight(before, vertical);
    const auto edited = static_cast<float>(Value().GetValueStd());
    height.SetHeight(edited, vertical);
    (model->*m_height.set)(height);

    if (!ReceiverConfigured()) {
        return; // no receiver: the model alone has it
    }
    // The item is read before one height is replaced, so that activate() writes the other height
    // and the remaining settings back as they were read.
    QCF::AntennaConfigC item;
    (void)Expect(item.get() == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == oAntennaConfig.get()"); // the defaults go on
    (item.*m_height.setConfigured)({edited, vertical});
    (void)Expect(item.activate(true) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == oAntennaConfig.activate(true)"); // the model has the height all the same
}

AntennaHtStatCtrlC::AntennaHtStatCtrlC()
    : AntennaHeightCtrlBaseC(COMBO_LINE_ID, 6991,
                             {&SurveyModelC::GetStaticAntHeight, &SurveyModelC::SetStaticAntHeight,
                              &SurveyModelC::GetStaticAntHeightSubject, &QCF::AntennaConfigC::setStaticHeight})
{
}

AntennaHtMovCtrlC::AntennaHtMovCtrlC()
    : AntennaHeightCtrlBaseC(COMBO_LINE_ID, 6993,
                             {&SurveyModelC::GetMovingAntHeight, &SurveyModelC::SetMovingAntHeight,
                              &SurveyModelC::GetMovingAntHeightSubject, &QCF::AntennaConfigC::setMovingHeight})
{
}

} // namespace GBL
