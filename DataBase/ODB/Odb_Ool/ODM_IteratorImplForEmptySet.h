#pragma once
// The iterator implementation of a set whose owner belongs to no database:
// it stands on no element, so iterating a transient object's set yields
// nothing without asking a storage. Moving it or asking for its element is
// 30001 (an iterator over it answers with its own checks first).
#include "ODB/Odb_Dbs/ODM_IteratorImplI.h"

namespace ODM {

class IteratorImplForEmptySetC : public IteratorImplI {
public:
    IteratorImplForEmptySetC() = default;
    ~IteratorImplForEmptySetC() override = default;

    [[nodiscard]] IteratorImplI* clone() const override { return new IteratorImplForEmptySetC(); }
    void reset(bool) override {}
    [[nodiscard]] bool not_done() const override { return false; }
    void advance() override;
    void stepBack() override;
    void get_element(d_Ref_AnyC& out) override;
};

}  // namespace ODM
