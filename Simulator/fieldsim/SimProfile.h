#pragma once
// The host's settings: QSettings under the organisation "Arvena Meridex" and
// the application "GPSZento Simulator", sections "Configuration" and
// "Windows", one value per key.
#include <QRect>
#include <QString>

#include <optional>

class CSimProfile {
public:
    static constexpr const char* ORGANISATION = "Arvena Meridex";
    static constexpr const char* APPLICATION = "GPSZento Simulator";
    static constexpr const char* CONFIGURATION = "Configuration";
    static constexpr const char* WINDOWS = "Windows";

    CSimProfile() = delete;

    static QString getString(const char* section, const char* key, const QString& defaultValue);
    static void writeString(const char* section, const char* key, const QString& value);
    static int getInt(const char* section, const char* key, int defaultValue);
    static void writeInt(const char* section, const char* key, int value);
};

// A window's placement, stored as "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d": flags,
// show command, minimised x and y, maximised x and y, and the normal
// rectangle's left, top, right and bottom. Flags are 2 for a maximised
// window, else 0.
struct WindowPlacementT {
    static constexpr unsigned FLAG_MAXIMISED = 2;
    static constexpr unsigned SHOW_NORMAL = 1;

    unsigned flags = 0;
    unsigned showCommand = SHOW_NORMAL;
    int minX = -1, minY = -1, maxX = -1, maxY = -1;
    int left = 0, top = 0, right = 0, bottom = 0;

    // Valid only when all ten numbers are read.
    static std::optional<WindowPlacementT> parse(const QString& text);
    QString format() const;
    // The placement of a window with that normal geometry.
    static WindowPlacementT of(bool maximised, const QRect& normal);
    QRect normalGeometry() const { return QRect(left, top, right - left, bottom - top); }
};
