#pragma once
// What the object layer's lock tests share: each run of the test program
// has a named-object scope of its own (handed on to its second processes),
// and its object-layer mutexes are removed when it ends; a test shortens
// the standard wait for as long as a ShortStandardWait lives.
#include "ODB/Odb_Ool/ODM_NamedMutex.h"

namespace OdmTest {

class ShortStandardWait {
public:
    explicit ShortStandardWait(unsigned long ms) { ODM::NamedMutexC::setStandardWaitForTests(ms); }
    ~ShortStandardWait() { ODM::NamedMutexC::setStandardWaitForTests(ODM::NamedMutexC::c_standardWait); }
    ShortStandardWait(const ShortStandardWait&) = delete;
    ShortStandardWait& operator=(const ShortStandardWait&) = delete;
};

}  // namespace OdmTest
