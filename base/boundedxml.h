#pragma once
// The limits every reader of XML from outside keeps: the DOM recurses once per level when
// it is built, copied or freed, and QXmlStreamReader looks for duplicate attributes in
// time quadratic in their number, so a document too deep, too large or too crowded is
// refused before any DOM is made of it.
//
//     QDomDocument document;
//     setBoundedContent(document, bytes);   // Exception (FileError) naming line and column

#include <QByteArray>
#include <QDomDocument>
#include <QString>

namespace hmi {

// Far above any document the program writes (a few dozen levels, some hundred thousand
// elements, a dozen attributes per element).
struct XmlLimits
{
    int depth = 1000;
    qint64 elements = 4000000;
    int attributes = 256;
};

struct XmlLimitBreach
{
    QString message;
    int line = 0;
    int column = 0;
};

// The first start tag of the text with more attributes than the limit: its line and
// column and a message. Scans the raw text (as characters for a UTF-16 or UTF-32 text),
// so it is safe to run before any parser.
bool findCrowdedStartTag(const QByteArray& bytes, int maximumAttributes, XmlLimitBreach* breach);
// Where the text first passes a limit: too many attributes, nested deeper than the depth,
// more elements than allowed. A text that is not well-formed ends the scan without a breach.
bool findXmlLimitBreach(const QByteArray& bytes, const XmlLimits& limits, XmlLimitBreach* breach);
// The document parsed from the text (no namespace processing) once the text keeps the
// limits; a breach or a parse error throws Exception (FileError) with its line, column
// and the reason. The document is left empty on failure.
void setBoundedContent(QDomDocument& document, const QByteArray& bytes, const XmlLimits& limits = XmlLimits());

} // namespace hmi
