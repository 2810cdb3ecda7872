/*
 * Converts point lists and maps of them between memory and their stored forms: XML elements,
 * base64 of a data stream, the same stream compressed as a curve table, and point text for import.
 * Readers and writers come in pairs that must agree on tags, separators and stream version. A
 * codec object is needed only for reading a node and for replacing a stored form in a document;
 * the conversions themselves are static or free functions without shared state. Unreadable input
 * yields an empty result instead of an exception, and decodeCurveTable also reports it through its
 * flag.
 */
#include "base/pointlistcodec.h"

#include <QDataStream>
#include <QTextStream>
#include <QtDebug>

#include <cmath>

namespace hmi {

namespace {

// Readers and writers share these words and marks, so changing one makes configurations stored
// earlier unreadable.
const QString rootTag = QStringLiteral("polylineSet");
const QString listTag = QStringLiteral("curve");
const QString valueAttribute = QStringLiteral("val");
const QString pointsTag = QStringLiteral("points");
const QString pointsAttribute = QStringLiteral("positions");
const QString pointSeparator = QStringLiteral(";");
const QString coordinateSeparator = QStringLiteral(",");
const QString openingMark = QStringLiteral("(");
const QString closingMark = QStringLiteral(")");
const QString zeroKeyword = QStringLiteral("zero");
// The text form's lines are joined back without separator before decoding.
const QString textFormJoiner;
constexpr int textFormLineLength = 60;
// Values this close to zero are stored as the keyword, never as "1e-17" or "-0".
constexpr double zeroTolerance = 1e-9;

// Precision -1 means Qt's default of six significant digits, so 1234.5678 is stored as 1234.57.
QString coordinateText(double value)
{
    return QStringLiteral("%1").arg(value, 0, 'g', -1);
}

} // namespace

// A negative number comes back as it is. Callers test for value < 0, so a text of "-3" counts as
// no value there, just like noValue.
double parseValueText(const QString& text)
{
    if (text.toLower() == zeroKeyword)
        return 0.0;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A NaN would compare equal to every key of a map and replace another list.
    return ok && !std::isnan(value) ? value : EigenPointList::noValue;
}

// With a length of 60, a text of 130 characters becomes lines of 60, 60 and 10 characters with
// four newlines in all; an empty text becomes a single newline.
QString breakIntoLines(const QString& text, int lineLength)
{
    // A length below one would never advance; such a text stays on one line.
    const int step = lineLength > 0 ? lineLength : qMax(text.size(), 1);
    QString lines(QLatin1Char('\n'));
    for (int start = 0; start < text.size(); start += step) {
        lines += text.midRef(start, step);
        lines += QLatin1Char('\n');
    }
    return lines;
}

Vector2 pointFromCsvLine(const QString& line)
{
    // Empty parts are kept so that "1,,2" counts as three fields and is refused instead of passing
    // as (1, 2).
    const QStringList fields = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
    const Vector2 unreadable(-1.0, -1.0);
    if (fields.size() != 2) {
        qWarning().noquote() << QStringLiteral("Point line \"%1\" does not hold two fields").arg(line);
        return unreadable;
    }
    bool xOk = false;
    bool yOk = false;
    const double x = fields[0].toDouble(&xOk);
    const double y = fields[1].toDouble(&yOk);
    // Two fields that are not both numbers give the same marker, but without a warning.
    return xOk && yOk ? Vector2(x, y) : unreadable;
}

EigenPointList pointListFromCsv(const QString& valueText, const QString& pointText)
{
    const double value = parseValueText(valueText);
    if (value < 0)
        return {};
    EigenPointList list(value);
    QString text = pointText;
    QTextStream stream(&text, QIODevice::ReadOnly);
    // The first line is skipped whatever it holds, so a text without a header loses its first
    // point.
    stream.readLine(); // header
    while (!stream.atEnd()) {
        const Vector2 point = pointFromCsvLine(stream.readLine());
        // This drops the (-1, -1) marker of unreadable lines together with real negative
        // coordinates. A NaN fails both comparisons and is dropped too.
        if (point.x() >= 0 && point.y() >= 0)
            list.appendPoint(point);
    }
    return list;
}

// Names only the enclosing element that storeInDocument creates and removeStored looks for. The
// element form brings its own root element, which ends up inside this one.
QString PointListMapCodec::tagName() const
{
    return rootTag;
}

EigenPointListMap PointListMapCodec::pointListMapFromText(const QString& text) const
{
    // This decoding skips characters outside the base64 alphabet, while decodeCurveTable refuses
    // them.
    const QByteArray encoded = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts).join(textFormJoiner).toLatin1();
    QDataStream in(QByteArray::fromBase64(encoded));
    // Must equal the version set in pointListMapToText, because the version decides the byte
    // layout.
    in.setVersion(QDataStream::Qt_4_8);
    EigenPointListMap map;
    in >> map;
    return map;
}

// The element is passed as a handle, so the changes reach the caller's tree. A direct child with
// the tag is taken first; otherwise each child's subtree is searched in turn, and a hit in one
// does not stop the search in the next. Children that are not elements become null elements, which
// have no children and end the recursion.
void PointListMapCodec::removeStored(QDomElement parent, bool keepElement) const
{
    QDomElement stored = parent.firstChildElement(tagName());
    if (stored.isNull()) {
        const QDomNodeList children = parent.childNodes();
        for (int i = 0; i < children.size(); ++i)
            removeStored(children.at(i).toElement(), keepElement);
        return;
    }
    // Emptying the element instead of removing it keeps its place among its siblings and its
    // attributes.
    if (keepElement) {
        while (stored.hasChildNodes())
            stored.removeChild(stored.firstChild());
    } else {
        parent.removeChild(stored);
    }
}

EigenPointListMap PointListMapCodec::pointListMapFromNode(const QDomNode& node) const
{
    return pointListMapFromXml(node.cloneNode(true).toElement());
}

// Both readers are virtual, so a subclass can change how a form is decoded while this choice by
// node type stays the same.
EigenPointListMap PointListMapCodec::readPointListMap(const QDomNode& node) const
{
    if (node.isText())
        return pointListMapFromText(node.nodeValue());
    if (node.isElement())
        return pointListMapFromNode(node);
    return {};
}

QByteArray PointListMapCodec::storeInDocument(const QDomNode& form, const QDomNode& document) const
{
    // QDom objects share their nodes when copied; only a deep clone keeps the caller's document
    // unchanged.
    QDomDocument copy = document.cloneNode(true).toDocument();
    QDomElement top = copy.firstChildElement();
    if (form.isNull()) {
        removeStored(top, false);
    } else {
        // Only direct children of the top element count as an existing place for the form. When
        // there is one, removeStored finds it at once and does not search deeper.
        if (top.firstChildElement(tagName()).isNull())
            top.appendChild(copy.createElement(tagName()));
        else
            removeStored(top, true);
        // The form belongs to another document, so a deep copy of it is imported before it is
        // attached.
        top.firstChildElement(tagName()).appendChild(copy.importNode(form, true));
    }
    return copy.toByteArray(1);
}

QDomElement PointListMapCodec::pointListToXml(const EigenPointList& list, QDomDocument& document)
{
    QDomElement element = document.createElement(listTag);
    if (fuzzyEqual(list.value(), 0.0, zeroTolerance))
        element.setAttribute(valueAttribute, zeroKeyword);
    else
        element.setAttribute(valueAttribute, list.value());
    // Two points (1, 2.5) and (3, 4) are written as "(1,2.5);(3,4)".
    QStringList points;
    for (const Vector2& point : list.points())
        points << openingMark + coordinateText(point.x()) + coordinateSeparator + coordinateText(point.y()) + closingMark;
    QDomElement pointsElement = document.createElement(pointsTag);
    pointsElement.setAttribute(pointsAttribute, points.join(pointSeparator));
    element.appendChild(pointsElement);
    return element;
}

EigenPointList PointListMapCodec::pointListFromXml(const QDomNode& node)
{
    const QDomElement element = node.toElement();
    if (element.isNull() || element.tagName() != listTag || !element.hasAttribute(valueAttribute))
        return {};
    const double value = parseValueText(element.attribute(valueAttribute));
    if (value < 0)
        return {};
    EigenPointList list(value);
    // When the points are unreadable the loop adds none, and the list keeps its value without
    // points.
    for (const Vector2& point : pointsFromXml(element))
        list.appendPoint(point);
    return list;
}

QList<Vector2> PointListMapCodec::pointsFromXml(const QDomElement& listElement)
{
    const QDomElement pointsElement = listElement.firstChildElement(pointsTag);
    if (pointsElement.isNull() || !pointsElement.hasAttribute(pointsAttribute))
        return {};
    QList<Vector2> points;
    const QStringList parts = pointsElement.attribute(pointsAttribute).split(pointSeparator, Qt::KeepEmptyParts);
    for (QString part : parts) {
        // Brackets are removed wherever they stand, so "(1,2)" and "1,2" read alike.
        part.remove(openingMark).remove(closingMark);
        const QStringList coordinates = part.split(coordinateSeparator);
        bool xOk = false;
        bool yOk = false;
        // value() gives an empty string for a missing coordinate, which then fails the conversion.
        // Coordinates after the second are ignored.
        const double x = coordinates.value(0).toDouble(&xOk);
        const double y = coordinates.value(1).toDouble(&yOk);
        // One unreadable point makes the whole list unreadable.
        if (!xOk || !yOk)
            return {};
        points.append(Vector2(x, y));
    }
    return points;
}

// A map that holds only lists without points still gives a root element, just without children;
// null is kept for the empty map.
QDomNode PointListMapCodec::pointListMapToXml(const EigenPointListMap& map, QDomDocument& document)
{
    if (map.isEmpty())
        return {};
    QDomElement root = document.createElement(rootTag);
    for (const EigenPointList& list : map) {
        if (!list.isEmpty())
            root.appendChild(pointListToXml(list, document));
    }
    return root;
}

EigenPointListMap PointListMapCodec::pointListMapFromXml(const QDomElement& root)
{
    EigenPointListMap map;
    if (root.isNull())
        return map;
    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const EigenPointList list = pointListFromXml(child);
        // A list with a value stays in the map even without points. When two lists have the same
        // value, the later one replaces the earlier.
        if (list.hasValue() || !list.isEmpty())
            map.insert(list.value(), list);
    }
    return map;
}

QDomNode PointListMapCodec::pointListMapToText(const EigenPointListMap& map, QDomDocument& document)
{
    if (map.isEmpty())
        return {};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_8);
    out << map;
    return document.createTextNode(breakIntoLines(QString::fromLatin1(bytes.toBase64()), textFormLineLength));
}

// The map is streamed, compressed, encoded and broken into lines; decodeCurveTable undoes these
// steps in reverse order. Unlike pointListMapToText, an empty map gives a text node here, which
// decodeCurveTable accepts as a valid empty table.
QDomText encodeCurveTable(const EigenPointListMap& map, QDomDocument& document)
{
    if (map.isEmpty())
        return document.createTextNode(QString());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_8);
    out << map;
    const QByteArray packed = qCompress(bytes);
    return document.createTextNode(breakIntoLines(QString::fromLatin1(packed.toBase64()), textFormLineLength));
}

namespace {

// Smallest stream form of one entry: its key, a point count and the list's value; a
// point adds two doubles.
constexpr qint64 entryBytes = 8 + 4 + 8;
constexpr qint64 pointBytes = 8 + 8;

// Reads the entries one by one so that each declared count can be compared with the bytes left
// before anything is read for it. A table of one entry with two points takes 4 + 8 + 4 + 2 * 16 +
// 8 = 56 bytes.
bool readCurveTable(const QByteArray& bytes, EigenPointListMap& map)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_8);
    const auto remaining = [&] { return qint64(bytes.size()) - in.device()->pos(); };
    quint32 count = 0;
    in >> count;
    // The product is formed in 64 bits, since a large count times 20 would wrap around in 32.
    if (in.status() != QDataStream::Ok || qint64(count) * entryBytes > remaining())
        return false;
    for (quint32 i = 0; i < count; ++i) {
        double key = 0;
        qint32 points = 0;
        in >> key >> points;
        // The extra 8 bytes are the list's value, which follows the points: two points need at
        // least 40 more bytes.
        if (in.status() != QDataStream::Ok || points < 0 || qint64(points) * pointBytes + 8 > remaining())
            return false;
        QList<Vector2> read;
        for (qint32 p = 0; p < points; ++p) {
            double x = 0;
            double y = 0;
            in >> x >> y;
            read.append(Vector2(x, y));
        }
        double value = 0;
        in >> value;
        if (in.status() != QDataStream::Ok)
            return false;
        // A NaN key would stand for every key of the map: such an entry is left out,
        // as the stream reader of the map does, and said so, since the table then reads
        // back without it.
        if (std::isnan(key) || std::isnan(value)) {
            qWarning().noquote() << QStringLiteral("A curve table entry without a number (key %1, value %2) is left out")
                                        .arg(key)
                                        .arg(value);
            // The whole entry has been read by now, so the stream already stands at the next one.
            continue;
        }
        EigenPointList list(value);
        for (const Vector2& point : read)
            list.appendPoint(point);
        // The entry goes under the key from the stream, which is stored separately from the list's
        // own value.
        map.insert(key, list);
    }
    return in.atEnd();
}

} // namespace

EigenPointListMap decodeCurveTable(const QString& text, bool* ok)
{
    // Set first, so that each early return below reports failure unless it says otherwise.
    if (ok)
        *ok = false;
    QString joined = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts).join(textFormJoiner);
    // The strict decoding below would stop at the carriage returns of a text with CRLF line ends.
    joined.remove(QLatin1Char('\r'));
    const QByteArray encoded = joined.trimmed().toLatin1();
    if (encoded.isEmpty()) {
        if (ok)
            *ok = true;
        return {};
    }
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QByteArray& packed = *decoded;
    if (packed.size() < 4)
        return {};
    // The bytes go through quint8 because a plain char may be signed, and a byte of 0x80 or more
    // would then spread ones over the higher bits. Bytes 0, 0, 1, 0 give 256.
    const quint32 declared = (quint32(quint8(packed[0])) << 24) | (quint32(quint8(packed[1])) << 16)
        | (quint32(quint8(packed[2])) << 8) | quint32(quint8(packed[3]));
    // qUncompress sizes its buffer by this length, so the limit has to be tested before the call.
    // Zero is refused because the encoder never compresses an empty map.
    if (declared == 0 || declared > maxCurveTableBytes)
        return {};
    const QByteArray bytes = qUncompress(packed);
    // The length was only a claim in the text; the size really unpacked has to match it.
    if (bytes.isEmpty() || quint32(bytes.size()) != declared)
        return {};
    EigenPointListMap map;
    if (!readCurveTable(bytes, map))
        return {};
    if (ok)
        *ok = true;
    return map;
}

} // namespace hmi
