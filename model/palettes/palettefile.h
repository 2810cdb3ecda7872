#pragma once
// One palette as one small XML document, one file per palette: the palette element with
// its name, one stop element per colour stop and the three special colours. The store
// reads every palette file through it at start-up, the editor imports, exports and saves
// through it. One object may serve any number of loads and saves.
//
//     PaletteFile file;
//     Palette palette;
//     file.load(palette, path);   // throws hmi::Exception (FileError) with the reason

#include "base/xmldocumentfile.h"

#include <QDomElement>

namespace hmi::model {

struct Palette;

// The texts of the format, stored in every palette file: never change one.
namespace PaletteFormat {
inline constexpr char paletteTag[] = "ColorPalette";
inline constexpr char stopTag[] = "Point";
inline constexpr char specialTag[] = "SpecialColor";
inline constexpr char nameAttribute[] = "name";
inline constexpr char markerAttribute[] = "version";
inline constexpr char markerValue[] = "1";
inline constexpr char positionAttribute[] = "pos";
inline constexpr char colorAttribute[] = "color";
inline constexpr char identifierAttribute[] = "id";
inline constexpr char noDataIdentifier[] = "nodata";
inline constexpr char noIftIdentifier[] = "noift";
inline constexpr char filteredIdentifier[] = "filtered";

// A stop at relative position p is stored as p * scale - offset, so the accepted file
// values lowest..offset are exactly the positions 0..1.
inline constexpr double scale = 200.0;
inline constexpr double offset = 100.0;
inline constexpr double lowest = -100.0;
// The most colour stops a palette file may hold. The views' colour tables have fewer
// colours than twice this, and the editor makes one marker widget per stop: tens of
// thousands of them overflow the stack when the ramp is painted.
inline constexpr int maximumStops = 4096;
} // namespace PaletteFormat

// Why a palette element is refused, in the order the reader checks.
enum class PaletteReadError {
    NotAPalette = 1,
    NoName,
    StopAttributeMissing,
    StopPositionNotANumber,
    StopPositionOutOfRange,
    StopColorInvalid,
    SpecialAttributeMissing,
    SpecialColorInvalid,
    SpecialIdentifierUnknown,
    // Checked before each stop is read.
    TooManyStops
};
// The translated message of one reader error.
QString paletteReadErrorText(PaletteReadError error);

class PaletteFile : public hmi::XmlDocumentFile
{
public:
    // Writes the palette as the file's only document; a failure leaves an existing file
    // as it was.
    void save(const Palette& palette, const QString& fileName);
    // Fills the palette from the file; its builtIn and filePath stay. On a refused
    // palette element the palette is left without name and stops.
    void load(Palette& palette, const QString& fileName);

    static QDomElement paletteElement(QDomDocument& document, const Palette& palette);
    static void readPaletteElement(const QDomElement& element, Palette& palette);
    // A colour text as QColor's name parser takes it: without hyphens and spaces, lower case.
    static QString colorKey(const QString& text);
};

} // namespace hmi::model
