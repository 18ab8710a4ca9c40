#pragma once
// The storage's side of an extent (all objects of one domain class in one
// database), made by the class's mapper and owned by the object layer's
// extent, which adds the checks and the locks around it.
#include <cstdint>

namespace ODM {

class ExtentImplI {
public:
    virtual ~ExtentImplI() = default;

    [[nodiscard]] virtual ExtentImplI* clone() const = 0;
    // The number of objects of the extent.
    [[nodiscard]] virtual std::uint32_t cardinality() = 0;
    [[nodiscard]] virtual bool is_empty() = 0;

protected:
    ExtentImplI() = default;
    ExtentImplI(const ExtentImplI&) = default;
    ExtentImplI& operator=(const ExtentImplI&) = default;
};

}  // namespace ODM
