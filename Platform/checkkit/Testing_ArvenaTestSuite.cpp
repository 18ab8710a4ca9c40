/*
 * Keeps plain test pointers in the order added and never deletes them, so each test must outlive
 * the suite that runs it.
 */
#include "checkkit/Testing_ArvenaTestSuite.h"

namespace Testing {

ArvenaTestSuite::ArvenaTestSuite(const std::string& name) : CppUnit::TestComposite(name) {}

void ArvenaTestSuite::addTest(CppUnit::Test* test)
{
    m_tests.push_back(test);
}

int ArvenaTestSuite::getChildTestCount() const
{
    return static_cast<int>(m_tests.size());
}

CppUnit::Test* ArvenaTestSuite::doGetChildTestAt(int index) const
{
    return m_tests.at(static_cast<std::size_t>(index));
}

} // namespace Testing
