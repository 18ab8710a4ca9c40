#pragma once
// The log of a job as one sequence in time: its technical points (those
// deleted from the log only on request), free codes and features, merged
// from one ascending selection of each kind, walked ascending or
// descending and either way step by step.
//
// Each kind's iterator stands on its candidate; the current item is the
// present candidate with the smallest time walking forward, the largest
// walking backward. Forward, at equal times technical points come before
// features and free codes before both, or after both when free codes go
// last; backward is the exact reverse. A candidate is present when its
// kind's iterator stands on an element; its time, whatever its value,
// only orders. Turning round realigns the kinds that are not current, so
// that a step back after steps forward returns to the item before.
//
// A copy carries options, merge state, the kinds' positions and the
// candidates.
#include "ODB/Odb_Ool/ODM_AnySortCriterion.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Iterator.h"
#include "ODB/Odb_Ool/ODM_d_Iterator_Ref_Base.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <cstdint>
#include <memory>

namespace ODM {

class DbAbortTesterI;
class d_DatabaseC;

class MixedLogIteratorC : public d_Iterator_Ref_BaseC {
public:
    enum ItemTypeEnumT : int32_t { IT_None = 0, IT_TechPoint = 1, IT_FreeCode = 2, IT_Feature = 3 };

    MixedLogIteratorC() = default;
    MixedLogIteratorC(const MixedLogIteratorC& other);
    MixedLogIteratorC& operator=(const MixedLogIteratorC& other);
    d_Iterator_Ref_BaseC& operator=(const d_Iterator_Ref_BaseC& other) override;
    ~MixedLogIteratorC() override;

    // Its exported handle, DbMixedLogIteratorC, made on first request.
    API::BaseC* GetApiBase() const override;

    // Selects the log of `database` (20033 for null), restricted to what
    // `application` created unless it is null, and stands on the first
    // item of `order`.
    void setup(d_DatabaseC* database, const d_RefC<ApplicationC>* application, bool returnFreeCodesLast,
               SortorderEnumT order, bool includeLogDeletedPoints, DbAbortTesterI* abortTester);

    // To the first item of the order, or to its last one with `toEnd`.
    void reset(bool toEnd) override;
    [[nodiscard]] bool not_done() const override { return m_hasElement; }
    // On in the order (20010 without a current item); step_back goes back.
    void advance() override;
    void step_back() override;

    ItemTypeEnumT getTypeOfCurrentItem() const { return m_kind; }
    // The candidate of each kind, whatever kind is current; 20010 without a
    // current item.
    [[nodiscard]] d_RefC<TechnicalPointC> getCurrentTechPoint() const;
    [[nodiscard]] d_RefC<FreeCodeC> getCurrentFreeCode() const;
    [[nodiscard]] d_RefC<FeatureC> getCurrentFeature() const;
    d_RefC<ApplicationC> getCreatorApplication() const { return m_application; }
    bool getReturnFreeCodesLast() const { return m_returnFreeCodesLast; }
    bool getIncludeLogDeletedPoints() const { return m_includeLogDeletedPoints; }
    SortorderEnumT getSortOrder() const { return m_order; }

private:
    void copyFrom(const MixedLogIteratorC& other);
    // One step in the sequence, forward or back.
    void step(bool forward);
    // Realigns the kinds that are not current before a turn: each standing
    // on an element moves one step `forward` or back, each standing on
    // none goes to its start (forward) or its end.
    void realignOthers(bool forward);
    // Every kind's candidate: the element its iterator stands on, or null.
    void takeCandidates();
    // The current kind from the candidates; has element when there is one.
    bool choose(bool forward);
    void requireCurrent(const char* caller) const;

    d_DatabaseC* m_database = nullptr;
    bool m_returnFreeCodesLast = true;
    bool m_hasElement = false;
    bool m_restricted = false;
    bool m_positionedForward = true;
    bool m_includeLogDeletedPoints = false;
    SortorderEnumT m_order = SO_Ascending;
    ItemTypeEnumT m_kind = IT_None;
    d_RefC<ApplicationC> m_application;
    d_RefC<TechnicalPointC> m_techPoint;
    d_RefC<FreeCodeC> m_freeCode;
    d_RefC<FeatureC> m_feature;
    std::unique_ptr<d_ExtentC<TechnicalPointC>> m_techPointExtent;
    d_IteratorC<d_RefC<TechnicalPointC>> m_techPoints;
    std::unique_ptr<d_ExtentC<FreeCodeC>> m_freeCodeExtent;
    d_IteratorC<d_RefC<FreeCodeC>> m_freeCodes;
    std::unique_ptr<d_ExtentC<FeatureC>> m_featureExtent;
    d_IteratorC<d_RefC<FeatureC>> m_features;
};

}  // namespace ODM
