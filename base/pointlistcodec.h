#pragma once
// The stored forms of point lists and of their maps in configuration XML: the element
// form (one element per list with its value and its points as text), the text form
// (base64 of the Qt 4 stream form, broken into lines) and an import from point text.
// Unreadable forms give the default list or an empty map; nothing throws.
//
// Writers create their nodes in the document that will hold them: QDom leaves a node
// whose document is gone without a usable owner document.

#include "base/eigenpointlist.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QString>

namespace hmi {

// 0.0 for the zero keyword (any letter case), the number of the text, or -1 when the
// text is neither or is "nan".
double parseValueText(const QString& text);
// A newline before the text, after every lineLength characters and at its end.
QString breakIntoLines(const QString& text, int lineLength);
// "x,y"; (-1, -1) for a line that is not two numbers.
Vector2 pointFromCsvLine(const QString& line);
// A point text with a header line; points with a negative coordinate are dropped.
EigenPointList pointListFromCsv(const QString& valueText, const QString& pointText);

class PointListMapCodec
{
public:
    PointListMapCodec() = default;
    virtual ~PointListMapCodec() = default;

    // The element under which storeInDocument keeps the form.
    virtual QString tagName() const;
    virtual EigenPointListMap pointListMapFromText(const QString& text) const;
    // Empties (keepElement) or removes the first element with the tag name, searched
    // depth first below parent.
    virtual void removeStored(QDomElement parent, bool keepElement) const;
    // Reads a deep copy of the node taken as an element.
    virtual EigenPointListMap pointListMapFromNode(const QDomNode& node) const;

    // A text node is the text form, an element the element form; anything else is empty.
    EigenPointListMap readPointListMap(const QDomNode& node) const;
    // The XML of a copy of document whose stored form is replaced by form (removed for a
    // null form); document itself is not changed.
    QByteArray storeInDocument(const QDomNode& form, const QDomNode& document) const;

    static QDomElement pointListToXml(const EigenPointList& list, QDomDocument& document);
    static EigenPointList pointListFromXml(const QDomNode& node);
    static QList<Vector2> pointsFromXml(const QDomElement& listElement);
    // Null for an empty map; lists without points are left out.
    static QDomNode pointListMapToXml(const EigenPointListMap& map, QDomDocument& document);
    static EigenPointListMap pointListMapFromXml(const QDomElement& root);
    // Null for an empty map.
    static QDomNode pointListMapToText(const EigenPointListMap& map, QDomDocument& document);
};

// The curve-table form of a map: its stream form, compressed (qCompress: a 4-byte
// big-endian length, then the zlib stream), in base64 and broken into lines of 60.
// An empty map gives an empty text node.
QDomText encodeCurveTable(const EigenPointListMap& map, QDomDocument& document);
// Reads that form back. Damaged text (not base64, not compressed, a declared length
// above maxCurveTableBytes, a stream that ends early, leaves bytes over or declares
// more entries or points than its bytes can hold) is refused: an empty map, and ok
// (when given) false. An empty text is the empty map. An entry whose key or value is NaN
// has no place in a map: it is left out with a warning, the others are read.
EigenPointListMap decodeCurveTable(const QString& text, bool* ok = nullptr);
// The largest uncompressed curve table read; checked before anything is allocated.
inline constexpr quint32 maxCurveTableBytes = 64u * 1024u * 1024u;

} // namespace hmi
