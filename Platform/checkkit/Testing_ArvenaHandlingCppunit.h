#pragma once
// Set up for the duration of a self-check run: the checks format and read
// numbers as the controller does, with the C locale's decimal point, even
// though the host window runs in the user's locale. The previous locale
// comes back when the object goes.
#include <string>

namespace Testing {

class ArvenaHandlingCppunitC {
public:
    ArvenaHandlingCppunitC();
    ~ArvenaHandlingCppunitC();
    ArvenaHandlingCppunitC(const ArvenaHandlingCppunitC&) = delete;
    ArvenaHandlingCppunitC& operator=(const ArvenaHandlingCppunitC&) = delete;

private:
    std::string m_numericLocale;
};

} // namespace Testing
