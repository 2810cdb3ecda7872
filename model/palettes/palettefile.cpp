/*
 * Turns a palette into an XML element and back, and keeps it as one file. save builds a new
 * document in the base class and has it written out, while load has the base class parse the file
 * and hands the first node to readPaletteElement. The reader stops at the first fault through
 * paletteFileRefuse, which empties name and stops and throws. Both save and load wrap an
 * hmi::Exception once more, so callers get one message prefix and one error code.
 */
#include "model/palettes/palettefile.h"

#include "base/exception.h"
#include "model/palettes/palette.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

namespace hmi::model {

namespace {

// Must equal the context spelled out in the QT_TRANSLATE_NOOP rows: translations are looked up by
// context and source text, and a mismatch shows the English text.
constexpr char paletteFileContext[] = "hmi::model::PaletteFile";

// One row per reader error, in the order of PaletteReadError.
constexpr const char* paletteFileErrorTexts[] = {
    QT_TRANSLATE_NOOP("hmi::model::PaletteFile", "The element is not a palette."),
    QT_TRANSLATE_NOOP("hmi::model::PaletteFile", "The palette has no name."),
    QT_TRANSLATE_NOOP("hmi::model::PaletteFile", "A colour stop lacks its position or its colour."),
    QT_TRANSLATE_NOOP("hmi::model::PaletteFile", "A colour stop position is not a number."),
    QT_TRANSLATE_NOOP("hmi::model::PaletteFile", "A colour stop position is outside the palette."),
    QT_TRANSLATE_NOOP("hmi::model::PaletteFile", "A colour stop colour is not a valid colour."),
    QT_TRANSLATE_NOOP("hmi::model::PaletteFile", "A special colour lacks its identifier or its colour."),
    QT_TRANSLATE_NOOP("hmi::model::PaletteFile", "A special colour is not a valid colour."),
    QT_TRANSLATE_NOOP("hmi::model::PaletteFile", "A special colour has an unknown identifier."),
    QT_TRANSLATE_NOOP("hmi::model::PaletteFile", "The palette has more colour stops than a palette may hold."),
};
constexpr char paletteFileWrapText[] = QT_TRANSLATE_NOOP("hmi::model::PaletteFile", "Palette file error: %1");

// Never returns, so the reader's checks need no return of their own and the code after them may
// rely on the condition. Special colours read before the fault stay in the palette.
[[noreturn]] void paletteFileRefuse(Palette& palette, PaletteReadError error)
{
    palette.name.clear();
    palette.stops.clear();
    throw hmi::Exception(paletteReadErrorText(error), hmi::FileError);
}

QColor paletteFileColor(const QString& text)
{
    // An unknown name leaves the colour invalid, which callers must test with isValid().
    QColor color;
    color.setNamedColor(PaletteFile::colorKey(text));
    return color;
}

// Keeps the cause's message but replaces its code by FileError.
hmi::Exception paletteFileWrapped(const hmi::Exception& cause)
{
    return hmi::Exception(QCoreApplication::translate(paletteFileContext, paletteFileWrapText).arg(cause.message()),
                          hmi::FileError);
}

} // namespace

QString paletteReadErrorText(PaletteReadError error)
{
    // The enum starts at 1 and the table at 0: NotAPalette (1) takes row 0, TooManyStops (10) row
    // 9. The index is not checked, so a new error needs its text in the same place.
    return QCoreApplication::translate(paletteFileContext, paletteFileErrorTexts[int(error) - 1]);
}

QString PaletteFile::colorKey(const QString& text)
{
    QString key = text;
    key.remove(QLatin1Char('-'));
    key.remove(QLatin1Char(' '));
    return key.toLower();
}

// Creates nodes through the given document but does not insert the element; the caller appends it.
QDomElement PaletteFile::paletteElement(QDomDocument& document, const Palette& palette)
{
    using namespace PaletteFormat;
    QDomElement element = document.createElement(QLatin1String(paletteTag));
    element.setAttribute(QLatin1String(nameAttribute), palette.name);
    element.setAttribute(QLatin1String(markerAttribute), QLatin1String(markerValue));
    for (const QGradientStop& stop : palette.stops) {
        QDomElement stopElement = document.createElement(QLatin1String(stopTag));
        // Six significant digits: a stop at 1/3 is stored as -33.3333 and reads back as 0.3333335.
        // QString::number writes a period in any locale.
        stopElement.setAttribute(QLatin1String(positionAttribute), QString::number(stop.first * scale - offset, 'g', 6));
        // name() gives #rrggbb, so the alpha is lost.
        stopElement.setAttribute(QLatin1String(colorAttribute), stop.second.name());
        element.appendChild(stopElement);
    }
    // This order is the order in the file, and the test that compares the built-in files byte for
    // byte depends on it.
    const std::pair<const char*, const QColor*> specials[] = {{noDataIdentifier, &palette.noDataColor},
                                                              {noIftIdentifier, &palette.noIftColor},
                                                              {filteredIdentifier, &palette.filteredColor}};
    for (const auto& [identifier, color] : specials) {
        QDomElement special = document.createElement(QLatin1String(specialTag));
        special.setAttribute(QLatin1String(identifierAttribute), QLatin1String(identifier));
        special.setAttribute(QLatin1String(colorAttribute), color->name());
        element.appendChild(special);
    }
    return element;
}

void PaletteFile::readPaletteElement(const QDomElement& element, Palette& palette)
{
    using namespace PaletteFormat;
    // A file may leave out special colours, and the caller may pass the same palette for one file
    // after another; without the reset the previous file's colours would show through.
    palette.reset();
    // Letter case is ignored for this tag alone; child tags and attribute names must match
    // exactly. A null element has an empty tag name and is refused here.
    if (element.tagName().toLower() != QString::fromLatin1(paletteTag).toLower())
        paletteFileRefuse(palette, PaletteReadError::NotAPalette);
    // Only a missing attribute is refused; an empty name passes.
    if (!element.hasAttribute(QLatin1String(nameAttribute)))
        paletteFileRefuse(palette, PaletteReadError::NoName);
    palette.name = element.attribute(QLatin1String(nameAttribute));

    const QLocale numbers = QLocale::c();
    for (QDomElement stop = element.firstChildElement(QLatin1String(stopTag)); !stop.isNull();
         stop = stop.nextSiblingElement(QLatin1String(stopTag))) {
        // Tested before the append, so stop 4096 is still taken and stop 4097 refused.
        if (palette.stops.size() >= maximumStops)
            paletteFileRefuse(palette, PaletteReadError::TooManyStops);
        if (!stop.hasAttribute(QLatin1String(positionAttribute)) || !stop.hasAttribute(QLatin1String(colorAttribute)))
            paletteFileRefuse(palette, PaletteReadError::StopAttributeMissing);
        bool isNumber = false;
        const double value = numbers.toDouble(stop.attribute(QLatin1String(positionAttribute)), &isNumber);
        if (!isNumber)
            paletteFileRefuse(palette, PaletteReadError::StopPositionNotANumber);
        // Written so that "nan" fails too.
        if (!(value >= lowest && value <= offset))
            paletteFileRefuse(palette, PaletteReadError::StopPositionOutOfRange);
        const QColor color = paletteFileColor(stop.attribute(QLatin1String(colorAttribute)));
        if (!color.isValid())
            paletteFileRefuse(palette, PaletteReadError::StopColorInvalid);
        // Maps -100 to 0, 50 to 0.75 and 100 to 1. File order and equal positions are kept.
        palette.stops.append({(value + offset) / scale, color});
    }

    // Runs after all stops, so a faulty stop is reported even when a faulty special colour
    // precedes it in the file. A repeated identifier overwrites the earlier colour.
    for (QDomElement special = element.firstChildElement(QLatin1String(specialTag)); !special.isNull();
         special = special.nextSiblingElement(QLatin1String(specialTag))) {
        if (!special.hasAttribute(QLatin1String(identifierAttribute))
            || !special.hasAttribute(QLatin1String(colorAttribute)))
            paletteFileRefuse(palette, PaletteReadError::SpecialAttributeMissing);
        const QColor color = paletteFileColor(special.attribute(QLatin1String(colorAttribute)));
        if (!color.isValid())
            paletteFileRefuse(palette, PaletteReadError::SpecialColorInvalid);
        const QString identifier = special.attribute(QLatin1String(identifierAttribute));
        if (identifier == QLatin1String(noDataIdentifier))
            palette.noDataColor = color;
        else if (identifier == QLatin1String(noIftIdentifier))
            palette.noIftColor = color;
        else if (identifier == QLatin1String(filteredIdentifier))
            palette.filteredColor = color;
        else
            paletteFileRefuse(palette, PaletteReadError::SpecialIdentifierUnknown);
    }
}

void PaletteFile::save(const Palette& palette, const QString& fileName)
{
    try {
        // A new document drops whatever an earlier load or save left in this object; appending to
        // the old one would leave two palettes in it.
        document() = QDomDocument(
            QDomImplementation().createDocumentType(QLatin1String(PaletteFormat::paletteTag), QString(), QString()));
        document().appendChild(paletteElement(document(), palette));
        writeToFileSafely(fileName);
    } catch (const hmi::Exception& e) {
        throw paletteFileWrapped(e);
    }
}

void PaletteFile::load(Palette& palette, const QString& fileName)
{
    try {
        QFile file(fileName);
        readFrom(file);
        // The document type is not among the document's children, so this is the palette element.
        // A comment or XML declaration ahead of it becomes the first child instead, toElement()
        // gives a null element, and the file is refused as no palette.
        readPaletteElement(document().firstChild().toElement(), palette);
    } catch (const hmi::Exception& e) {
        throw paletteFileWrapped(e);
    }
}

} // namespace hmi::model
