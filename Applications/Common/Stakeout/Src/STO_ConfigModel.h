#pragma once
// The stake-out's common settings: checks and their limits, the near-point
// beep, design-height editing, terrain-model use and the closest-point
// proposal. Every setter that the running stake-out must follow raises its
// event (STO_Types.h) on the change subject with parameter 0; the others
// only store.
//
// The height offset is one value for the whole process, shared by every
// model and never archived: the stake-out and the reference line
// application add the same offset to every design height.
#include "STO_Types.h"

#include "appframe/ABL_AppConfigModel.h"
#include "obs/OBS_Subject.h"

#include <memory>

namespace STO {

struct ConfigModelDataC {
    YesNoT closestPt = NO;
    YesNoT posCheck = NO;
    double posLimit = 0.0;
    YesNoT htCheck = NO;
    double htLimit = 0.0;
    YesNoT beepNearPt = NO;
    double beepDist = 0.0;
    YesNoT editHeight = NO;
    DtmUseT dtmUse = DTM_NONE;
};

class ConfigModelC : public ABL::AppConfigModelC {
public:
    ConfigModelC();
    ConfigModelC(const ConfigModelC& other);
    ConfigModelC& operator=(const ConfigModelC& other);
    ~ConfigModelC() override;

    YesNoT GetClosestPt() const { return m_data->closestPt; }
    void SetClosestPt(YesNoT value) { m_data->closestPt = value; }
    YesNoT GetPosCheck() const { return m_data->posCheck; }
    void SetPosCheck(YesNoT value) { m_data->posCheck = value; }
    double GetPosLimit() const { return m_data->posLimit; }
    void SetPosLimit(double value) { m_data->posLimit = value; }
    YesNoT GetHtCheck() const { return m_data->htCheck; }
    void SetHtCheck(YesNoT value) { m_data->htCheck = value; }
    double GetHtLimit() const { return m_data->htLimit; }
    void SetHtLimit(double value) { m_data->htLimit = value; }
    YesNoT GetBeepNearPt() const { return m_data->beepNearPt; }
    void SetBeepNearPt(YesNoT value);
    double GetBeepDist() const { return m_data->beepDist; }
    void SetBeepDist(double value);
    YesNoT GetEditHeight() const { return m_data->editHeight; }
    void SetEditHeight(YesNoT value);
    DtmUseT GetDtmUse() const { return m_data->dtmUse; }
    void SetDtmUse(DtmUseT value);

    // The process-wide height offset (metres): one value for every model,
    // so it belongs to the class, not to a model.
    static double GetHtOffset();
    static void SetHtOffset(double offset);

    // Raises EV_DISPLAY_MASK before the mask is stored, and only for a
    // mask other than the current one.
    void SetDisplayMask(const StringC& mask) override;

    OBS::SubjectC* GetSubject() { return &m_subject; }

protected:
    void Raise(unsigned short event, unsigned long param = 0) { m_subject.Notify(event, param); }

private:
    std::unique_ptr<ConfigModelDataC> m_data;
    OBS::SubjectC m_subject;
};

} // namespace STO
