#pragma once
// Identifier template kinds shared by the identifier generators, their
// configuration and the application interface.

namespace CPI {

// Current identifier generator categories, in the order the configuration
// keeps their unique ids. Any int is a value of the type: one outside the
// five is reported by whoever takes it.
enum eIdTemplateCategory : int {
    ID_CAT_SURVEY_POINTS = 0,
    ID_CAT_AUTO_POINTS = 1,
    ID_CAT_AUXILIARY_POINTS = 2,
    ID_CAT_LINES = 3,
    ID_CAT_AREAS = 4,
};
constexpr int ID_CATEGORY_COUNT = 5;

enum eIdTemplateIncType {
    ID_INC_NUMERIC = 1,
    ID_INC_ALPHANUMERIC = 2,
};

// Every mode but running hands out the id the user typed.
enum eIdTemplateMode {
    ID_MODE_RUNNING = 0,
    ID_MODE_INDIVIDUAL = 1,
};

} // namespace CPI
