#pragma once
// The General tab of the additional real-time options, as the rover's and
// the reference's pages share it: the page edits one entry of a receiver
// item (the rover's correction input, the reference's output) in its page
// model's copy. Each visit reads the item of the real-time mode model's set
// before the page shows it; the store writes the copy back into that set
// only when this visit could read it, so defaults never go over what the
// set holds. After a store, each page hands its own values to the
// real-time mode model.
#include "GBL_Assert.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_ConfigStoredItem.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ConfigController.h"
#include "obs/OBS_Subject.h"

namespace GBL {

// `ItemT`: the receiver item; `ModelT`: the page model holding a copy of it
// (GetConfig, SetConfig); `DialogT`: the page's dialog, built on the model,
// with its Use-NTRIP subject.
template <class ItemT, class ModelT, class DialogT>
class ConfigAddOptionsPageC : public ABL::ConfigControllerC {
public:
    static constexpr long AROD_AddOptions = 1;

    // Runs only as a tab.
    bool CanRun(unsigned long flags) const override { return (flags & WR_TabbedDialog) != 0; }

    void SetRtmModel(ConfigRealTimeModeModelC* model)
    {
        (void)Expect(m_oRtmModelHandler.SetModel(model), __FILE__, __LINE__,
                     "m_oRtmModelHandler.SetModel( poRtmModel )");
        if (ModelT* page = GetPageModel()) {
            page->SetRtmModel(model);
        }
    }
    ConfigRealTimeModeModelC* GetRtmModel() const { return m_oRtmModelHandler.GetRtmModel(); }
    ModelT* GetPageModel() const { return static_cast<ModelT*>(GetModel()); }
    DialogT* GetPageDialog() const { return dynamic_cast<DialogT*>(GetDialog(AROD_AddOptions)); }
    OBS::SubjectC* GetDialogSubject() const
    {
        DialogT* dialog = GetPageDialog();
        return dialog != nullptr ? dialog->GetUseNtripSubject() : nullptr;
    }

    // The set's item through the real-time mode model's proxy; false
    // without that model or when the item cannot be read (the page then
    // keeps what it had).
    [[nodiscard]] bool LoadConfigData() override
    {
        const ConfigRealTimeModeModelC* rtm = GetRtmModel();
        ModelT* model = GetPageModel();
        ItemT item;
        if (rtm == nullptr || model == nullptr ||
            !ReadStoredItem(item, rtm->GetConfigSetProxy(), __FILE__, __LINE__,
                            "RC_OK == oItem.get(poRtmModel->GetConfigSetProxy())")) {
            return false; // the page keeps what it had; its store is refused
        }
        model->SetConfig(item);
        m_loaded = true;
        return true;
    }
    // False without the model, when this visit could not read the item, or
    // when the set refuses it.
    [[nodiscard]] bool StoreConfigData() override
    {
        const ConfigRealTimeModeModelC* rtm = GetRtmModel();
        const ModelT* model = GetPageModel();
        if (rtm == nullptr || model == nullptr || !m_loaded) {
            return false; // an item never read is not written over the stored one
        }
        ItemT item = model->GetConfig();
        return Expect(item.activate(rtm->GetConfigSetProxy(), true) == CPI::RC_OK, __FILE__, __LINE__,
                      "RC_OK == oItem.activate(poRtmModel->GetConfigSetProxy(), true)");
    }
    void OnControllerActivated() override
    {
        m_loaded = false;
        (void)Expect(LoadConfigData(), __FILE__, __LINE__, "LoadConfigData()");
        OnItemRead();
        ABL::ConfigControllerC::OnControllerActivated();
    }
    // The additional options screen's CONT: stores the page and hands its
    // values over; false, with nothing handed over, when the store failed.
    [[nodiscard]] bool StorePage()
    {
        ModelT* model = GetPageModel();
        DialogT* dialog = GetPageDialog();
        if (model == nullptr || dialog == nullptr) {
            return false;
        }
        dialog->UpdateData();
        const bool modified = model->IsModified(); // the store below clears it
        if (!SaveChanges(false)) {
            return false;
        }
        ConfigRealTimeModeModelC* rtm = GetRtmModel();
        if (rtm == nullptr || !modified) {
            return true;
        }
        HandOver(*model, *rtm);
        rtm->Modified(true);
        return true;
    }

protected:
    explicit ConfigAddOptionsPageC(GUI::ModelC* model)
    {
        (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
        (void)Expect(AddDialog(AROD_AddOptions, new DialogT(GetPageModel())), __FILE__, __LINE__,
                     "AddDialog( AROD_AddOptions, poDlg )");
        (void)Expect(SetActiveDialog(AROD_AddOptions, false), __FILE__, __LINE__,
                     "SetActiveDialog( AROD_AddOptions, false )");
    }

    // What a visit shows once it has tried to read the item.
    virtual void OnItemRead() = 0;
    // The page's values into the real-time mode model, after a store.
    virtual void HandOver(const ModelT& model, ConfigRealTimeModeModelC& rtm) const = 0;

private:
    RtmModelHandlerC m_oRtmModelHandler;
    bool m_loaded = false;
};

} // namespace GBL
