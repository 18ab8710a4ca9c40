/*
 * Saves the numeric locale as a string copy, since a later setlocale call may overwrite the
 * returned text, and restores it on destruction.
 */
#include "checkkit/Testing_ArvenaHandlingCppunit.h"

#include <clocale>

namespace Testing {

ArvenaHandlingCppunitC::ArvenaHandlingCppunitC()
{
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    m_numericLocale = current != nullptr ? current : "C";
    std::setlocale(LC_NUMERIC, "C");
}

ArvenaHandlingCppunitC::~ArvenaHandlingCppunitC()
{
    std::setlocale(LC_NUMERIC, m_numericLocale.c_str());
}

} // namespace Testing
