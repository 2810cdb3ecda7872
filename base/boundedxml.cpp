/*
 * Refuses oversized XML before a DOM is built from it. The bytes pass three stages in a fixed
 * order: a raw scan for start tags with too many attributes, a streaming pass that counts depth
 * and elements, and only then the DOM parse. The first two report through an XmlLimitBreach, which
 * setBoundedContent() turns into an exception.
 */
#include "base/boundedxml.h"

#include "base/exception.h"

#include <QCoreApplication>
#include <QTextCodec>
#include <QXmlStreamReader>

namespace hmi {

namespace {

QString boundedXmlText(const char* text)
{
    return QCoreApplication::translate("hmi::BoundedXml", text);
}

// Goes through uchar because char may be signed: the byte 0xC3 must become 0xC3, not 0xFFC3.
ushort codeOf(char unit)
{
    return uchar(unit);
}

ushort codeOf(QChar unit)
{
    return unit.unicode();
}

// The position of the first start tag with more attributes than the limit, or -1. No
// start tag holds a '<', not even in a quoted value, so a scan that stops there never
// runs past the tag (text that only looks like a tag, in a comment, is at most counted
// as well).
template <typename Unit>
int crowdedStartTag(const Unit* text, int size, int maximumAttributes)
{
    // End tags, comments, declarations and processing instructions fail this test, since '/', '!'
    // and '?' start no name. Any non-ASCII unit passes, so a tag with such a name is still
    // counted.
    const auto isNameStart = [](ushort c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
    };
    int i = 0;
    while (i < size) {
        if (codeOf(text[i]) != '<' || i + 1 >= size || !isNameStart(codeOf(text[i + 1]))) {
            ++i;
            continue;
        }
        const int start = i;
        int attributes = 0;
        ushort quote = 0;
        // Stops on a '<' without consuming it, so the outer loop examines it as a possible new
        // tag. Each unit is thus visited a bounded number of times, even in malformed text.
        for (++i; i < size && codeOf(text[i]) != '<'; ++i) {
            const ushort c = codeOf(text[i]);
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                // One '=' outside quotes stands for one attribute; those inside a quoted value are
                // not counted. With a limit of 256 the 257th ends the scan.
                if (++attributes > maximumAttributes)
                    return start;
            } else if (c == '>') {
                break;
            }
        }
    }
    return -1;
}

template <typename Unit>
void lineAndColumn(const Unit* text, int position, XmlLimitBreach* breach)
{
    breach->line = 1;
    int lineStart = 0;
    for (int i = 0; i < position; ++i) {
        if (codeOf(text[i]) == '\n') {
            ++breach->line;
            lineStart = i + 1;
        }
    }
    breach->column = position - lineStart + 1;
}

} // namespace

// Every markup character of XML is one byte in UTF-8 and in the single-byte encodings; a
// document that declares itself UTF-16 or UTF-32 by its byte order mark is scanned as
// characters.
bool findCrowdedStartTag(const QByteArray& bytes, int maximumAttributes, XmlLimitBreach* breach)
{
    // MIB 106 is UTF-8. It is also the answer for bytes without a byte order mark, so comparing
    // the pointers below selects the byte scan for them.
    QTextCodec* utf8 = QTextCodec::codecForMib(106);
    QTextCodec* codec = QTextCodec::codecForUtfText(bytes, utf8);
    if (codec == utf8) {
        const int position = crowdedStartTag(bytes.constData(), bytes.size(), maximumAttributes);
        if (position < 0)
            return false;
        lineAndColumn(bytes.constData(), position, breach);
    } else {
        const QString text = codec->toUnicode(bytes);
        const int position = crowdedStartTag(text.constData(), text.size(), maximumAttributes);
        if (position < 0)
            return false;
        lineAndColumn(text.constData(), position, breach);
    }
    breach->message = boundedXmlText("an element has more than %1 attributes").arg(maximumAttributes);
    return true;
}

bool findXmlLimitBreach(const QByteArray& bytes, const XmlLimits& limits, XmlLimitBreach* breach)
{
    // Has to come before the reader, which would otherwise do its costly duplicate search on the
    // crowded tag.
    if (findCrowdedStartTag(bytes, limits.attributes, breach))
        return true;
    QXmlStreamReader reader(bytes);
    // With namespaces on, an undeclared prefix would be an error and end the scan before the
    // limits were checked; the DOM parse below has them off too.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    qint64 elements = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // depth is the number of open ancestors: with a limit of 1000, an element on level 1000
        // sees 999 and passes, one on level 1001 is refused.
        if (depth >= limits.depth)
            breach->message = boundedXmlText("the elements are nested deeper than %1 levels").arg(limits.depth);
        else if (++elements > limits.elements)
            breach->message = boundedXmlText("the document holds more than %1 elements").arg(limits.elements);
        // The message doubles as the breach flag, so the caller must hand in a breach whose
        // message is empty.
        if (!breach->message.isEmpty()) {
            breach->line = int(reader.lineNumber());
            breach->column = int(reader.columnNumber());
            return true;
        }
        ++depth;
    }
    return false;
}

void setBoundedContent(QDomDocument& document, const QByteArray& bytes, const XmlLimits& limits)
{
    document = QDomDocument();
    XmlLimitBreach breach;
    if (findXmlLimitBreach(bytes, limits, &breach))
        throw Exception(boundedXmlText("The XML text is refused at line %1, column %2: %3")
                            .arg(breach.line)
                            .arg(breach.column)
                            .arg(breach.message),
                        FileError);
    QString message;
    int line = 0;
    int column = 0;
    // Malformed text passes the limit scan without a breach and is reported here. The reset drops
    // whatever a failed parse left behind.
    if (!document.setContent(bytes, false, &message, &line, &column)) {
        document = QDomDocument();
        throw Exception(boundedXmlText("The XML text has an error at line %1, column %2: %3")
                            .arg(line)
                            .arg(column)
                            .arg(message),
                        FileError);
    }
}

} // namespace hmi
