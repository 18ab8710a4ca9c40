#pragma once
// Writes a computed hidden point into the measurement job: a technical
// point of class 35 under the point id's abstract point, its creator
// application record "HiddenPoint" (application id by method, 10061 to
// 10065), a point result of role "HiddenPoint", and the method's generic
// result on the application record, which keeps every input (auxiliary and
// bearing points, bearings, distances and, when heights are computed, the
// height part). When the id names a point already measured, the job's
// averaging runs over its points afterwards.
//
// Everything is written in one transaction: a refusal or a job-database
// error at any step leaves nothing of the point in the job, and a store
// that returned true is committed whole. With codes given (SetCodes), a
// code that does not fit the point refuses the store, and the point is
// written with its codes; it joins the open lines and areas of coding in
// the same commit (one of them that cannot take it leaves it out).
#include "GBL_HiddenPtModel.h"

#include "appframe/ABL_AverageHelper.h"

namespace ODM {
class DbDatabaseC;
}

namespace ABL {
class CodesControllerConfigC;
}

namespace GBL {

class HPntResultStoreC {
public:
    static constexpr unsigned long APPL_ID_FIRST = 10061; // method 0; methods 1-4 follow
    static constexpr long APPL_DOMAIN_KIND = 3;
    static constexpr long COORD_CLASS = 35;
    // A technical point of class 35 in the point-class filter's bits.
    static constexpr unsigned long CLASS_MASK_35 = 32;
    static constexpr unsigned short TOK_POINT_ID = 6970;
    static constexpr unsigned long MSG_DB_ERROR = 9997;

    explicit HPntResultStoreC(HiddenPtModelC& model) : m_model(model) {}

    // Stores under the survey screen's point id; without a survey screen,
    // or with an empty id, refused with message 66 naming the point id;
    // without an openable measurement job, refused with the job's reason.
    [[nodiscard]] bool StoreHiddenPoint();
    // Stores the model's hidden point under `id` in `database`.
    [[nodiscard]] bool Store(const StringC& id, ODM::DbDatabaseC* database);
    // The codes the point is stored with (the results' code page); null:
    // none.
    void SetCodes(ABL::CodesControllerConfigC* codes) { m_codes = codes; }

    // Whether the last store averaged the id's points, and the averaging.
    bool HasAveraged() const { return m_averaged; }
    bool IsAverageOutOfLimit() const { return m_outOfLimit; }
    ABL::AverageHelperC& GetAverageHelper() { return m_averaging; }
    // The point written by the last store; null before one.
    const ODM::DbTechnicalPointRefC& GetStoredPoint() const { return m_stored; }

private:
    [[nodiscard]] bool write(const StringC& id, ODM::DbDatabaseC* database, ODM::DbTechnicalPointRefC& example,
                             bool& average);
    void writeGenericResult(ODM::DbApplicationC& application);

    HiddenPtModelC& m_model;
    ABL::AverageHelperC m_averaging;
    ODM::DbTechnicalPointRefC m_stored;
    bool m_averaged = false;
    bool m_outOfLimit = false;
    ABL::CodesControllerConfigC* m_codes = nullptr;
};

} // namespace GBL
