#pragma once
// A suite that runs checks it does not own: the host's self-check dialog
// puts a check of the registered tree into it, and the tree frees its
// checks itself.
#include <cppunit/TestComposite.h>

#include <string>
#include <vector>

namespace Testing {

class ArvenaTestSuite : public CppUnit::TestComposite {
public:
    explicit ArvenaTestSuite(const std::string& name);

    void addTest(CppUnit::Test* test);
    int getChildTestCount() const override;

protected:
    CppUnit::Test* doGetChildTestAt(int index) const override;

private:
    std::vector<CppUnit::Test*> m_tests;
};

} // namespace Testing
