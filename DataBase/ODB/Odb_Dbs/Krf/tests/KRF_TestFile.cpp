/*
 * Defines the index tables and builds the field list that ties a Row's members to them.
 */
#include "KRF_TestFile.h"

namespace KrfTest {

const KRF_KeySegment kNameIdSegments[] = {{0, 1, 20, 0}, {3, 0, 0, 1}, {31, 0, 0, 0}};
// The index numbers recur as the fifth value of the entries in RowFields, so change both together;
// blob has 0, no index.
const KRF_IndexDef kRowIndices[] = {{1, 3, nullptr}, {2, 1, nullptr}, {3, 4, nullptr}, {4, 7, nullptr},
                                    {5, 8, kNameIdSegments}, {6, 2, nullptr}, {0, 0, nullptr}};

// The list points into `r`, which must outlive it, and copies the lengths now: set codeLength and
// blobLength before building one for writing.
RowFields::RowFields(Row& r, bool forRead)
    : f{{'L', 3, 'U', 4, 1, &r.id},
        {'S', 1, 'D', 24, 2, r.name},
        {'H', 4, 'D', 2, 3, &r.small},
        {'D', 7, 'D', 8, 4, &r.value},
        {'X', 8, 'D', 0, 5, nullptr},
        {'B', 2, 'U', std::int16_t(forRead ? sizeof r.code : r.codeLength), 6, r.code},
        {'B', 'N', 'N', std::int16_t(forRead ? sizeof r.blob : r.blobLength), 0, r.blob},
        {'E', 0, 0, 0, 0, nullptr}}
{
}

}  // namespace KrfTest
