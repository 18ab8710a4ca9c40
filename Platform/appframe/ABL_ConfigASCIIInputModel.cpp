/*
 * Maps external input of an annotation onto the active flag of the pattern with the same number.
 */
#include "appframe/ABL_ConfigASCIIInputModel.h"

namespace ABL {

namespace {

bool isAnnotation(unsigned annotation)
{
    // Numbering starts at 1, so 0 is refused before getPattern is reached.
    return annotation >= 1 && annotation <= CCF::AsciiInputConfigC::PATTERN_COUNT;
}

} // namespace

bool ConfigASCIIInputModelC::IsExternalInput(unsigned annotation) const
{
    return isAnnotation(annotation) && Item().getPattern(annotation).active;
}

void ConfigASCIIInputModelC::SetExternalInput(unsigned annotation, bool external)
{
    if (isAnnotation(annotation)) {
        Item().getPattern(annotation).active = external;
    }
}

} // namespace ABL
