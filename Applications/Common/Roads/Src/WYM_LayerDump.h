#pragma once
// Writes one layer with its surface stringlines into a 12da ASCII design
// file, "WYM Debug\<feature id>.12da", for checking a road design outside
// the controller: each path of each stringline becomes a string block with
// its horizontal and vertical geometry. The construction writes the whole
// file; the destruction closes it. A file that cannot be opened, a
// stringline that is missing or not in the surface and a segment that
// cannot be fetched are skipped without a message.
//
// Decisions:
// - The folder lies on the startup drive of the path map and is made
//   there as the application interface makes folders; the file name
//   keeps only the letters, digits, '-', '_' and '+' of the feature id
//   (an id "+++" is written to "ppp"), so that no id leads out of the folder.
// - Names converted to ASCII are cut at their buffer's 255 characters.
// - The file is a debug aid and keeps no promise: a dump cut short leaves a
//   partial file, which the next dump of the layer replaces.
#include <cstdio>
#include <memory>
#include <string>

namespace GMP {
class Polyline2DC;
class SegmentC;
template <class T>
class RefCountPtrC;
} // namespace GMP

namespace WYM {

class LayerC;
class StringlineC;

class LayerDumpC {
public:
    static constexpr std::size_t NAME_CHARS = 256;

    explicit LayerDumpC(LayerC* layer);
    ~LayerDumpC();
    LayerDumpC(const LayerDumpC&) = delete;
    LayerDumpC& operator=(const LayerDumpC&) = delete;

    // The host path written (empty when the file could not be opened).
    const std::string& GetPath() const { return m_path; }
    // The file name a feature id is written under, without folder and extension.
    static std::string FileNameOf(const char* modelName);

private:
    void WriteStringline(StringlineC& stringline);
    void WriteHorizontal(const GMP::Polyline2DC& path);
    void WriteVertical(const GMP::Polyline2DC* vertical, double startChainage);
    void WriteStartLines(const GMP::SegmentC& segment, bool vertical, double c);
    void WriteElementLines(const GMP::SegmentC& segment, bool vertical, double c);
    void Line(const char* text);

    LayerC* m_layer;
    unsigned short m_count;
    char m_modelName[NAME_CHARS] = {};
    double m_runningLength = 0;
    double m_pathOffset = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
    std::string m_path;
};

} // namespace WYM
