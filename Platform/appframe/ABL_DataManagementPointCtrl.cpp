#include "appframe/ABL_DataManagementPointCtrl.h"

#include "Api/ODM_DbError.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_JobPointListIterator.h"
#include "appframe/ABL_PointListIterator.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_ComboBoxDyn.h"

namespace ABL {

namespace {

constexpr unsigned short DATA_MANAGEMENT_POINT_CTRL_TOK_POINT_ID = 6970;

} // namespace

class DataManagementPointCtrlC::PointBoxC : public GUI::ComboBoxDynCtrlC {
public:
    explicit PointBoxC(const DataManagementPointCtrlC& line) : m_line(line) {}

    GUI::ListIteratorC* CreateIterator() override
    {
        if (m_line.m_database == nullptr) {
            return new JobPointListIteratorC({});
        }
        const DMPointFilterSettingC& filter = m_line.m_settings.GetPointFilterSetting();
        TransactionManagerC transaction;
        try {
            transaction.Begin(false, true);
            PointListIteratorC points(m_line.m_database, &filter, false);
            auto* list = new JobPointListIteratorC(JobPointListIteratorC::Read(points, !filter.GetNoNonePoints()));
            transaction.Commit();
            return list;
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, true);
            return nullptr;
        }
    }

    // The iterator was placed by the line: the shown choice changed.
    void Placed() { Changed(); }

private:
    const DataManagementPointCtrlC& m_line;
};

DataManagementPointCtrlC::DataManagementPointCtrlC()
    : DataManagementPointCtrlC(AppSystemInfoC::Instance()->GetDataJobDatabase(false), nullptr)
{
}

DataManagementPointCtrlC::DataManagementPointCtrlC(ODM::DbDatabaseC* database, const DMSettingsC* settings)
    : GUI::ComboLineCtrlC(IC_ComboBoxDyn), m_database(database), m_box(new PointBoxC(*this))
{
    if (settings != nullptr) {
        m_settings = *settings;
    }
    (void)SetInputCtrl(m_box); // never refused: the box is not null
    SetTextTok(DATA_MANAGEMENT_POINT_CTRL_TOK_POINT_ID);
    (void)SetCtrlState(CS_ReadWrite); // a valid state: never refused
}

DataManagementPointCtrlC::~DataManagementPointCtrlC() = default;

JobPointListIteratorC* DataManagementPointCtrlC::Points() const
{
    return static_cast<JobPointListIteratorC*>(m_box->GetIterator());
}

ODM::DbTechnicalPointRefC DataManagementPointCtrlC::GetSelectedPoint() const
{
    const JobPointListIteratorC* points = Points();
    return points != nullptr ? points->GetPoint() : ODM::DbTechnicalPointRefC();
}

bool DataManagementPointCtrlC::SelectedPoint(const StringC& text, bool exact)
{
    JobPointListIteratorC* points = Points();
    if (points == nullptr || !(exact ? points->SearchUnique(text) : points->Search(text, false))) {
        return false;
    }
    m_box->Placed();
    return true;
}

bool DataManagementPointCtrlC::SelectedPointRef(const ODM::DbTechnicalPointRefC& point)
{
    return !point.IsNull() && SelectedPoint(JobPointListIteratorC::UniqueOf(point), true);
}

StringC DataManagementPointCtrlC::GetSelectedPointStr(bool exact) const
{
    const JobPointListIteratorC* points = Points();
    if (points == nullptr) {
        return {};
    }
    return exact ? points->GetUniqueStr() : points->GetElementStr();
}

void DataManagementPointCtrlC::MoveToEnd(bool notify, bool last)
{
    if (JobPointListIteratorC* points = Points()) {
        points->Reset(last);
        m_box->Placed();
        if (notify) {
            GetSubject()->Notify(1, static_cast<unsigned long>(GetId()));
        }
    }
}

void DataManagementPointCtrlC::RefreshList()
{
    const StringC chosen = GetSelectedPointStr(true);
    // A list that could not be read has told why (the error box).
    if (m_box->Reload() && !chosen.IsEmpty()) {
        (void)SelectedPoint(chosen, true); // a point gone leaves the choice Reload made
    }
}

void DataManagementPointCtrlC::SetCoordinateType(long type)
{
    m_settings.GetPointFilterSetting().SetCoordinateType(type);
    RefreshList();
}

} // namespace ABL
