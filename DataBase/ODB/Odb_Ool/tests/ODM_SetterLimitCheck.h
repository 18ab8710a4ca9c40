#pragma once
// The rule every setter of a persistent object keeps, checked case by case:
// at its limit it changes the object and marks it modified; beyond it it
// raises its error (with its message) and leaves the object as it was,
// unmarked.
#include "ODB/Odb_Ool/ODM_d_Object.h"

#include <functional>
#include <memory>
#include <string>

namespace OdmTest {

struct SetterLimitCaseT {
    const char* name;
    // A stored, clean object for the setter.
    std::function<std::unique_ptr<ODM::d_ObjectC>()> makeStored;
    std::function<void(ODM::d_ObjectC&)> atLimit;
    // Null for a setter without a limit.
    std::function<void(ODM::d_ObjectC&)> overLimit;
    unsigned long error;
    const char* message;
    // Every attribute the setter may touch, as text.
    std::function<std::string(const ODM::d_ObjectC&)> show;
};

// Checks the case, each side on an object of its own and in a transaction
// of its own.
void expectSetterLimit(const SetterLimitCaseT& setter);

} // namespace OdmTest
