#include "GBL_AntennaManagementDialog.h"

namespace GBL {

namespace {

struct MountingT {
    std::u16string_view word;
    unsigned short token;
};

// In the order they are looked for.
constexpr MountingT MOUNTINGS[] = {{u"Pole", 4728}, {u"Tripod", 4726}, {u"Pillar", 4727}};

} // namespace

void AntennaMgtDialogC::TranslateAntenna(StringC& name)
{
    for (const MountingT& mounting : MOUNTINGS) {
        const std::size_t at = name.View().find(mounting.word);
        if (at != std::u16string_view::npos) {
            name = StringC(name.View().substr(0, at)) + StringC(0, mounting.token);
            return;
        }
    }
}

} // namespace GBL
