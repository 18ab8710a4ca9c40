#pragma once
// Ordered control point pairs; the order of adding is the order in which
// every determination and distribution visits them.

#include "API_Base.h"

namespace CVT {

class ControlPointPairSetImplC;
class ControlPointPairC;

class ControlPointPairSetC : public API::HandleT<ControlPointPairSetC, ControlPointPairSetImplC> {
public:
    ControlPointPairSetC();
    ControlPointPairSetC(const ControlPointPairSetC& other);
    explicit ControlPointPairSetC(API::ImplObjectC* impl);
    ControlPointPairSetC& operator=(const ControlPointPairSetC& other);
    ~ControlPointPairSetC() override;

    void Clear();
    // Appends a copy.
    void AddControlPointPair(const ControlPointPairC& pair);
    // The stored pair's own handle; valid until the set changes. The index
    // must be below GetNumItems.
    ControlPointPairC& At(unsigned long index);
    bool IsEmpty();
    unsigned long GetNumItems() const;
};

} // namespace CVT
