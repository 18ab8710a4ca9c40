#pragma once
// The rule every setter of a persistent object keeps, checked case by case:
// at its limit it changes the object and marks it modified; beyond it, or
// on a stored object outside a transaction, it raises its error and leaves
// the object as it was, unmarked.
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

// A change that a stored, clean object refuses: a value beyond a limit, a
// reference into another job, any change outside a transaction.
struct RefusedChangeCaseT {
    const char* name;
    unsigned long error;
    // False: the change is made with no transaction open.
    bool inTransaction;
    std::function<std::unique_ptr<ODM::d_ObjectC>()> makeStored;
    std::function<void(ODM::d_ObjectC&)> change;
    // Every attribute the change may touch, as text.
    std::function<std::string(const ODM::d_ObjectC&)> show;
};

// Checks that the change raises its error and leaves the object as it was,
// unmarked.
void expectRefused(const RefusedChangeCaseT& refusal);

} // namespace OdmTest
