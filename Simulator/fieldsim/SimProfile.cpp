/*
 * Stores the host's settings and converts window placements to and from their one-line text. Each
 * read or write opens its own short-lived QSettings on the same organisation and application, so
 * no settings object is shared between calls. Placement texts are handled apart from the store:
 * format() and parse() know only the text, and the caller reads or writes it.
 */
#include "SimProfile.h"

#include <QSettings>
#include <QStringList>

namespace {

QString keyOf(const char* section, const char* key)
{
    return QString::fromLatin1(section) + QLatin1Char('/') + QString::fromLatin1(key);
}

QSettings settings()
{
    // QSettings cannot be copied; this works because the returned temporary is built directly in
    // the caller's place.
    return QSettings(QString::fromLatin1(CSimProfile::ORGANISATION), QString::fromLatin1(CSimProfile::APPLICATION));
}

} // namespace

QString CSimProfile::getString(const char* section, const char* key, const QString& defaultValue)
{
    return settings().value(keyOf(section, key), defaultValue).toString();
}

void CSimProfile::writeString(const char* section, const char* key, const QString& value)
{
    settings().setValue(keyOf(section, key), value);
}

int CSimProfile::getInt(const char* section, const char* key, int defaultValue)
{
    bool ok = false;
    const int value = settings().value(keyOf(section, key), defaultValue).toInt(&ok);
    // A stored value that is not a number, say "abc", counts as absent and gives the default.
    return ok ? value : defaultValue;
}

void CSimProfile::writeInt(const char* section, const char* key, int value)
{
    settings().setValue(keyOf(section, key), value);
}

std::optional<WindowPlacementT> WindowPlacementT::parse(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    // An empty text splits into one field and so is refused here too.
    if (fields.size() != 10) {
        return std::nullopt;
    }
    long values[10];
    for (int i = 0; i < 10; ++i) {
        bool ok = false;
        values[i] = fields[i].trimmed().toLong(&ok);
        // The first two fields become unsigned, so a negative one refuses the whole text; the
        // others may be negative, as the -1 defaults are.
        if (!ok || (i < 2 && values[i] < 0)) {
            return std::nullopt;
        }
    }
    WindowPlacementT placement;
    placement.flags = static_cast<unsigned>(values[0]);
    placement.showCommand = static_cast<unsigned>(values[1]);
    placement.minX = static_cast<int>(values[2]);
    placement.minY = static_cast<int>(values[3]);
    placement.maxX = static_cast<int>(values[4]);
    placement.maxY = static_cast<int>(values[5]);
    placement.left = static_cast<int>(values[6]);
    placement.top = static_cast<int>(values[7]);
    placement.right = static_cast<int>(values[8]);
    placement.bottom = static_cast<int>(values[9]);
    return placement;
}

WindowPlacementT WindowPlacementT::of(bool maximised, const QRect& normal)
{
    WindowPlacementT placement;
    placement.flags = maximised ? FLAG_MAXIMISED : 0;
    placement.left = normal.left();
    placement.top = normal.top();
    // The stored right and bottom lie one past the last pixel, unlike QRect::right(): left 10 and
    // width 400 store 410, from which normalGeometry() gets 400 back.
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    return placement;
}

QString WindowPlacementT::format() const
{
    return QString::asprintf("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", flags, showCommand, minX, minY, maxX, maxY, left, top,
                             right, bottom);
}
