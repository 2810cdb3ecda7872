#include "param/xmlcontext.h"
#include "param/xmlcontext_p.h"

#include "base/boundedxml.h"
#include "base/exception.h"
#include "base/filestore.h"
#include "param/param.h"
#include "param/param_p.h"
#include "param/paramsys.h"

#include <QMetaEnum>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextCodec>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <mutex>

namespace hmi::param {

namespace {

const char documentName[] = "parameters";

std::mutex promptMutex;
XmlContext::FileNamePrompt& prompt()
{
    static XmlContext::FileNamePrompt function;
    return function;
}

// A random token per process: state copies carry it, so that node identities are
// only ever resolved for documents this process made itself.
const QString& processToken()
{
    static const QString token = QString::number(QRandomGenerator::system()->generate64(), 16);
    return token;
}

// The limits of every reader of outside XML (base/boundedxml.h): the same reader takes
// files, drops and the preferences, and the DOM it builds recurses once per level.
constexpr XmlLimits limits;
constexpr int maximumDepth = limits.depth;
constexpr qint64 maximumElements = limits.elements;
constexpr int maximumAttributes = limits.attributes;

struct ParseError
{
    QString message;
    int line = 0;
    int column = 0;
};

bool crowded(const QByteArray& bytes, ParseError* error)
{
    XmlLimitBreach breach;
    if (!findCrowdedStartTag(bytes, maximumAttributes, &breach))
        return false;
    error->message = breach.message;
    error->line = breach.line;
    error->column = breach.column;
    return true;
}

// XML 1.0 has no form, not even a character reference, for the control characters
// other than tab, line feed and carriage return, for U+FFFE and U+FFFF, or for an
// unpaired surrogate; yet a text leaf may hold any of them. A document that holds one
// writes it, and the escape character itself, as the escape character followed by the
// four hex digits of its UTF-16 unit, and marks its root element; a document without
// the mark is read as it stands, so older files keep their texts.
constexpr ushort xmlcontextEscapeCharacter = 0xE000;
constexpr int xmlcontextEscapeDigits = 4;

bool xmlcontextUnrepresentable(const QString& text, int i)
{
    const ushort c = text.at(i).unicode();
    if (c < 0x20)
        return c != 0x9 && c != 0xA && c != 0xD;
    if (c == 0xFFFE || c == 0xFFFF)
        return true;
    if (QChar::isHighSurrogate(c))
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

bool xmlcontextNeedsEscapes(const QString& text)
{
    for (int i = 0; i < text.size(); ++i)
        if (xmlcontextUnrepresentable(text, i))
            return true;
    return false;
}

QString xmlcontextEscapedText(const QString& text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (c == xmlcontextEscapeCharacter || xmlcontextUnrepresentable(text, i))
            result += QChar(xmlcontextEscapeCharacter) + QStringLiteral("%1").arg(c, xmlcontextEscapeDigits, 16, QLatin1Char('0'));
        else
            result += text.at(i);
    }
    return result;
}

int xmlcontextHexDigitValue(QChar digit)
{
    const ushort c = digit.unicode();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// An escape character without four hex digits behind it stays as it is: a damaged
// text reads back damaged, never as an error.
QString xmlcontextUnescapedText(const QString& text)
{
    if (!text.contains(QChar(xmlcontextEscapeCharacter)))
        return text;
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() == xmlcontextEscapeCharacter && i + xmlcontextEscapeDigits < text.size()) {
            ushort c = 0;
            int digits = 0;
            for (; digits < xmlcontextEscapeDigits; ++digits) {
                const int digit = xmlcontextHexDigitValue(text.at(i + 1 + digits));
                if (digit < 0)
                    break;
                c = ushort(c * 16 + digit);
            }
            if (digits == xmlcontextEscapeDigits) {
                result += QChar(c);
                i += xmlcontextEscapeDigits;
                continue;
            }
        }
        result += text.at(i);
    }
    return result;
}

// Visits every attribute value and every text of the tree without recursion: the
// reader's depth limit is far deeper than a stack frame per level should go.
template <typename Visit>
void xmlcontextVisitTexts(const QDomNode& top, Visit visit)
{
    QDomNode node = top;
    while (!node.isNull()) {
        if (node.isElement()) {
            const QDomNamedNodeMap attributes = node.attributes();
            for (int i = 0; i < attributes.count(); ++i) {
                QDomAttr attribute = attributes.item(i).toAttr();
                if (!visit(attribute))
                    return;
            }
        } else if (node.isText() || node.isCDATASection()) {
            if (!visit(node))
                return;
        }
        if (node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        while (!node.isNull() && node != top && node.nextSibling().isNull())
            node = node.parentNode();
        if (node.isNull() || node == top)
            return;
        node = node.nextSibling();
    }
}

bool xmlcontextDocumentNeedsEscapes(const QDomDocument& document)
{
    bool found = false;
    xmlcontextVisitTexts(document, [&found](const QDomNode& node) {
        found = xmlcontextNeedsEscapes(node.nodeValue());
        return !found;
    });
    return found;
}

} // namespace

// Named outside the anonymous namespace: the element writer of the journal keeps one.
namespace xmlcontextdetail {

// The UTF-8 text being written: appends are a copy into room reserved ahead, with no
// check of sharing or encoding per call. A text written as UTF-16 and converted at the
// end cost a save more than its nodes did.
class XmlcontextOutput
{
public:
    explicit XmlcontextOutput(int expected = 4096)
    {
        m_bytes.resize(std::max(expected, 64));
        m_data = m_bytes.data();
        m_capacity = int(m_bytes.size());
    }

    int size() const { return m_size; }
    int capacity() const { return m_capacity; }
    const char* at(int position) const { return m_data + position; }
    void truncate(int size) { m_size = size; }
    // The text's bytes are reached through a pointer of their own: the array's data()
    // checks its sharing at every call, and a node's element makes a dozen.
    Q_ALWAYS_INLINE char* room(qint64 count)
    {
        if (Q_UNLIKELY(count > m_capacity - m_size))
            grow(count);
        return m_data + m_size;
    }
    Q_ALWAYS_INLINE void commit(int count) { m_size += count; }
    Q_ALWAYS_INLINE void append(char c)
    {
        *room(1) = c;
        ++m_size;
    }
    Q_ALWAYS_INLINE void append(const char* text, int count)
    {
        copySmall(room(count), text, count);
        m_size += count;
    }
    template <int N>
    void appendLiteral(const char (&text)[N])
    {
        append(text, N - 1);
    }
    // A margin is a few spaces: sixteen of them are stored whatever the count, and
    // only a deeper one asks for more.
    Q_ALWAYS_INLINE void appendSpaces(int count)
    {
        char* to = room(count + 16);
        std::memset(to, ' ', 16);
        if (Q_UNLIKELY(count > 16))
            std::memset(to + 16, ' ', size_t(count - 16));
        m_size += count;
    }
    // A name as QString::toUtf8 gives it.
    void appendName(const QString& name)
    {
        const int count = name.size();
        const ushort* from = reinterpret_cast<const ushort*>(name.constData());
        // Names are ASCII: one pass copies and checks, and only a name that is not is
        // written again, encoded.
        char* to = room(count);
        ushort high = 0;
#if defined(__SSE2__)
        // Eight characters at a time, the last eight overlapping the ones before: every
        // load and store lies within the name.
        if (count >= 8) {
            __m128i seen = _mm_setzero_si128();
            const auto narrow = [&](int at) {
                const __m128i wide = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
                seen = _mm_or_si128(seen, wide);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(to + at), _mm_packus_epi16(wide, wide));
            };
            for (int i = 0; i + 8 <= count; i += 8)
                narrow(i);
            narrow(count - 8);
            high = xmlcontextBeyondAscii(seen) ? 0x80 : 0;
        } else
#endif
            for (int i = 0; i < count; ++i) {
                high |= from[i];
                to[i] = char(from[i]);
            }
        if (high >= 0x80) {
            const QByteArray encoded = name.toUtf8();
            append(encoded.constData(), encoded.size());
            return;
        }
        m_size += count;
    }
    // The end of a line, when lines are ended.
    Q_ALWAYS_INLINE void appendLineEnd(int indent)
    {
        if (indent != -1)
            append('\n');
    }
    // The margin of a line at depth.
    Q_ALWAYS_INLINE void appendMargin(int indent, int depth)
    {
        if (indent > 0 && depth > 0)
            appendSpaces(depth * indent);
    }
    QByteArray take()
    {
        m_bytes.resize(m_size);
        m_size = 0;
        m_data = nullptr;
        m_capacity = 0;
        return std::move(m_bytes);
    }

    // The few bytes of a name or a number without a call into the library's memcpy, which
    // costs more than such a copy; reads and writes no byte outside either range.
    static Q_ALWAYS_INLINE void copySmall(char* to, const char* from, int count)
    {
        if (count >= 8 && count <= 16) {
            copyEnds<quint64>(to, from, count);
        } else if (count >= 4 && count < 8) {
            copyEnds<quint32>(to, from, count);
        } else if (count < 4) {
            for (int i = 0; i < count; ++i)
                to[i] = from[i];
        } else {
            std::memcpy(to, from, size_t(count));
        }
    }

private:
    // count bytes, from one to two words: the first word and the last, which overlap
    // where count is less than two words.
    template <typename Word>
    static Q_ALWAYS_INLINE void copyEnds(char* to, const char* from, int count)
    {
        constexpr int size = int(sizeof(Word));
        Word head;
        Word tail;
        std::memcpy(&head, from, size);
        std::memcpy(&tail, from + count - size, size);
        std::memcpy(to, &head, size);
        std::memcpy(to + count - size, &tail, size);
    }

    Q_NEVER_INLINE void grow(qint64 count)
    {
        const qint64 wanted = std::max<qint64>(m_size + count, 2 * qint64(m_capacity));
        if (wanted > std::numeric_limits<int>::max() - 32)
            throw std::bad_alloc();
        m_bytes.resize(int(wanted));
        m_data = m_bytes.data();
        m_capacity = int(m_bytes.size());
    }

    QByteArray m_bytes;
    char* m_data = nullptr;
    int m_capacity = 0;
    int m_size = 0;
};

} // namespace xmlcontextdetail

namespace {

using xmlcontextdetail::XmlcontextOutput;

// The document as the DOM's own writer gives it, written straight into one text for the
// documents the program makes: a document type with a bare name, then elements with
// plain attributes and texts, holding only characters that writer passes through or
// turns into named entities. Anything else (other nodes, namespaces, control
// characters, '>', surrogates, private-use characters) returns false, and the DOM's
// writer, which encodes them its own way, writes the document. That writer streams
// every character through a text codec and is most of a save's cost. The characters
// taken are written as UTF-8, as QString::toUtf8 writes them.
bool xmlcontextPlainText(const QString& value, bool inAttribute, XmlcontextOutput* out)
{
    const QChar* text = value.constData();
    const int size = value.size();
    // Room for a piece at a time, at most three bytes per character or six for an
    // entity: a long text does not ask for six times its size at once.
    constexpr int piece = 4096;
    for (int start = 0; start < size; start += piece) {
        const int end = std::min(size, start + piece);
        char* to = out->room(6 * (end - start));
        char* const begin = to;
        for (int i = start; i < end; ++i) {
            const ushort c = text[i].unicode();
            if (c >= 0x20 && c < 0x7F && c != '<' && c != '&' && c != '>' && (c != '"' || !inAttribute)) {
                *to++ = char(c);
                continue;
            }
            if (c < 0x20 || c == 0x7F || c == '>' || (c >= 0xD800 && c < 0xF900) || c > 0xFFFD)
                return false;
            if (c >= 0x800) {
                *to++ = char(0xE0 | (c >> 12));
                *to++ = char(0x80 | ((c >> 6) & 0x3F));
                *to++ = char(0x80 | (c & 0x3F));
            } else if (c >= 0x80) {
                *to++ = char(0xC0 | (c >> 6));
                *to++ = char(0x80 | (c & 0x3F));
            } else if (c == '<') {
                std::memcpy(to, "&lt;", 4);
                to += 4;
            } else if (c == '&') {
                std::memcpy(to, "&amp;", 5);
                to += 5;
            } else {
                std::memcpy(to, "&quot;", 6);
                to += 6;
            }
        }
        out->commit(int(to - begin));
    }
    return true;
}

// The element top and its subtree, top at the given depth, as the DOM's own writer gives
// them; false for what that writer encodes its own way.
bool xmlcontextWriteElement(const QDomElement& top, int indent, int topDepth, XmlcontextOutput* out)
{
    // Without recursion, for the same reason as xmlcontextVisitTexts. A text beside an
    // element takes the place of its margin or its line end; the siblings of top are not
    // written and so count for nothing.
    const auto textBefore = [&top](const QDomNode& node) { return node != top && node.previousSibling().isText(); };
    const auto textAfter = [&top](const QDomNode& node) { return node != top && node.nextSibling().isText(); };
    QDomNode node = top;
    int depth = topDepth;
    while (true) {
        if (node.isCDATASection()) {
            return false;
        } else if (node.isText()) {
            if (!xmlcontextPlainText(node.nodeValue(), false, out))
                return false;
        } else if (node.isElement() && node.namespaceURI().isNull()) {
            const QDomElement element = node.toElement();
            if (!textBefore(node))
                out->appendMargin(indent, depth);
            out->append('<');
            out->appendName(element.tagName());
            const QDomNamedNodeMap attributes = element.attributes();
            for (int i = 0, count = attributes.count(); i < count; ++i) {
                const QDomAttr attribute = attributes.item(i).toAttr();
                if (!attribute.namespaceURI().isNull())
                    return false;
                out->append(' ');
                out->appendName(attribute.name());
                out->appendLiteral("=\"");
                if (!xmlcontextPlainText(attribute.value(), true, out))
                    return false;
                out->append('"');
            }
            if (node.hasChildNodes()) {
                out->append('>');
                if (!node.firstChild().isText())
                    out->appendLineEnd(indent);
                node = node.firstChild();
                ++depth;
                continue;
            }
            out->appendLiteral("/>");
            if (!textAfter(node))
                out->appendLineEnd(indent);
        } else {
            return false;
        }
        // Closes the elements whose last child this was.
        while (node != top && node.nextSibling().isNull()) {
            node = node.parentNode();
            --depth;
            if (!node.lastChild().isText())
                out->appendMargin(indent, depth);
            out->appendLiteral("</");
            out->appendName(node.toElement().tagName());
            out->append('>');
            if (!textAfter(node))
                out->appendLineEnd(indent);
        }
        if (node == top)
            return true;
        node = node.nextSibling();
    }
}

void xmlcontextWriteDocumentType(const QString& name, XmlcontextOutput* out)
{
    out->appendLiteral("<!DOCTYPE ");
    out->appendName(name);
    out->appendLiteral(">\n");
}

// The project's own document type, without a QString made per written element.
void xmlcontextWriteOwnDocumentType(XmlcontextOutput* out)
{
    out->appendLiteral("<!DOCTYPE ");
    out->appendLiteral(documentName);
    out->appendLiteral(">\n");
}

// What the last few documents written from nodes on this thread took, by top node and
// form: the size of the text and the number of parents whose activity was asked. Only a
// first guess at the room a pass takes, so a node that has gone and another made at its
// address cost nothing but a copy as the text or the table grows.
struct XmlcontextWrittenSize
{
    const Param* node = nullptr;
    int level = 0;
    int indent = 0;
    int size = 0;
    int parents = 0;
};
thread_local XmlcontextWrittenSize xmlcontextWrittenSizes[4];
thread_local int xmlcontextNextWrittenSize = 0;

XmlcontextWrittenSize xmlcontextExpectedSize(const Param* node, int level, int indent)
{
    for (const XmlcontextWrittenSize& written : xmlcontextWrittenSizes)
        if (written.node == node && written.level == level && written.indent == indent) {
            XmlcontextWrittenSize expected = written;
            // A little more, for a text that grew by some values since.
            expected.size += written.size / 16 + 256;
            return expected;
        }
    return XmlcontextWrittenSize{node, level, indent, 64 * 1024, 0};
}

void xmlcontextNoteSize(const XmlcontextWrittenSize& taken)
{
    for (XmlcontextWrittenSize& written : xmlcontextWrittenSizes)
        if (written.node == taken.node && written.level == taken.level && written.indent == taken.indent) {
            written = taken;
            return;
        }
    xmlcontextWrittenSizes[xmlcontextNextWrittenSize] = taken;
    xmlcontextNextWrittenSize = (xmlcontextNextWrittenSize + 1) % 4;
}

bool xmlcontextWritePlain(const QDomDocument& document, int indent, XmlcontextOutput* out)
{
    const QDomDocumentType type = document.doctype();
    if (!type.isNull()) {
        if (!type.publicId().isNull() || !type.systemId().isNull() || type.entities().count() > 0
            || type.notations().count() > 0)
            return false;
        if (!type.name().isEmpty())
            xmlcontextWriteDocumentType(type.name(), out);
    }
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isDocumentType())
            continue;
        if (!node.isElement() || !xmlcontextWriteElement(node.toElement(), indent, 0, out))
            return false;
    }
    return true;
}

// Writes the elements of nodes as the DOM's own writer would write the document their
// toXml makes, straight from the nodes: a node whose class writes the generic element
// (Param::hasOwnXml) is written here, any other through its toXml. Only up to the
// persistent level, where the generic element's attributes are few and its children are
// elements alone. ok turns false at a text that only an escaped document can hold.
class XmlcontextTextWriter
{
public:
    // document: the context's document when the context was made without one; it is made
    // at the first node whose toXml needs it, so that nodes written from their attributes
    // alone cost no document.
    XmlcontextTextWriter(XmlContext& context, int indent, XmlcontextOutput* out, QDomDocument* document = nullptr)
        : m_context(context)
        , m_indent(indent)
        , m_out(out)
        , m_document(document)
    {
    }

    bool ok() const { return m_ok; }
    // The newest counted serial of the nodes written, as Param::latestSerial(true, true)
    // gives it for each top node: every node below is read, written or left out.
    quint64 latestSerial() const { return m_latestSerial; }

    // extra: attributes after the node's own (the document's level mark on its root).
    // droppable: the node is the child of a plain node, which leaves out a child element
    // that carries nothing; such an element is then not written at all.
    XmlContext::ElementShape write(const Param* node, int depth, const XmlAttributes* extra = nullptr,
                                   bool droppable = false)
    {
        m_extra = extra;
        return writeNode(node, depth, droppable).shape;
    }

private:
    struct Written
    {
        XmlContext::ElementShape shape;
        // Whether a plain parent keeps the element: it holds more than its version, or
        // it is a list's.
        bool carries = false;
    };

    // An element that a plain parent would leave out unless something below it carries:
    // its start tag waits until a descendant is written, so that the many parents whose
    // subtrees carry nothing (most of a configuration's) neither have their names read nor
    // written and taken back.
    struct Pending
    {
        const Param* node;
        int depth;
        // Whether it has an attribute (a version, which alone carries nothing): asked of
        // the node again when its start tag is written, which is rare.
        bool attributed;
        // Where its name stands in the text once its start tag is written.
        int nameStart;
        int nameSize;
    };

    // The start tag up to its end ('>' or "/>", which the caller writes), with the given
    // attributes or none; false, with m_ok turned false, at a text only an escaped document
    // can hold.
    Q_ALWAYS_INLINE bool writeStartTag(const Param* node, int depth, const XmlAttributes* attributes, int* nameStart,
                                       int* nameSize)
    {
        m_out->appendMargin(m_indent, depth);
        m_out->append('<');
        *nameStart = m_out->size();
        m_out->appendName(node->objectName());
        *nameSize = m_out->size() - *nameStart;
        for (int i = 0, count = attributes ? attributes->size() : 0; i < count; ++i) {
            const QLatin1String attributeName = attributes->name(i);
            const QLatin1String plain = attributes->plainValue(i);
            // Room for a value kept as bytes and its closing quote too.
            char* to = m_out->room(attributeName.size() + plain.size() + 4);
            to[0] = ' ';
            XmlcontextOutput::copySmall(to + 1, attributeName.data(), attributeName.size());
            to[attributeName.size() + 1] = '=';
            to[attributeName.size() + 2] = '"';
            if (!plain.isNull()) {
                XmlcontextOutput::copySmall(to + attributeName.size() + 3, plain.data(), plain.size());
                to[attributeName.size() + plain.size() + 3] = '"';
                m_out->commit(attributeName.size() + plain.size() + 4);
                continue;
            }
            m_out->commit(attributeName.size() + 3);
            if (!xmlcontextPlainText(attributes->value(i), true, m_out)) {
                m_ok = false;
                return false;
            }
            m_out->append('"');
        }
        return true;
    }

    Q_ALWAYS_INLINE void writeEndTag(int depth, int nameStart, int nameSize)
    {
        m_out->appendMargin(m_indent, depth);
        // The name as the start tag holds it: room() may move the text.
        char* to = m_out->room(nameSize + 3);
        to[0] = '<';
        to[1] = '/';
        XmlcontextOutput::copySmall(to + 2, m_out->at(nameStart), nameSize);
        to[nameSize + 2] = '>';
        m_out->commit(nameSize + 3);
    }

    // Writes the start tags still waiting, outermost first: something below them is about
    // to be written, and it stays.
    Q_ALWAYS_INLINE bool openPending() { return m_opened == m_pendingCount || openWaiting(); }
    Q_NEVER_INLINE bool openWaiting()
    {
        for (; m_opened < m_pendingCount; ++m_opened) {
            Pending& pending = m_pending[m_opened];
            bool written = false;
            if (pending.attributed) {
                // Not into m_attributes: the node that asked for its ancestors holds its own there.
                XmlAttributes attributes;
                pending.node->writeXmlAttributes(attributes, m_context);
                pending.node->addXmlAttributes(attributes, m_context);
                written = writeStartTag(pending.node, pending.depth, &attributes, &pending.nameStart, &pending.nameSize);
            } else {
                written = writeStartTag(pending.node, pending.depth, nullptr, &pending.nameStart, &pending.nameSize);
            }
            if (!written)
                return false;
            // It waited for a child that carries: it has children.
            m_out->append('>');
            m_out->appendLineEnd(m_indent);
        }
        return true;
    }

    // The element of a node whose class writes its own, through its document: rare, and
    // kept out of the recursion, whose two levels share one frame (writeNodeAt).
    Q_NEVER_INLINE Written writeOwnElement(const Param* node, int depth, const XmlAttributes* extra, bool droppable)
    {
        Written written;
        XmlContext::ElementShape& shape = written.shape;
        m_latestSerial = std::max(m_latestSerial, node->latestSerial(true, true));
        if (m_document && m_document->isNull())
            *m_document = QDomDocument(QString::fromLatin1(documentName));
        QDomElement element = node->toXml(m_context);
        if (element.isNull())
            return written;
        if (extra)
            extra->applyTo(element);
        shape.isNull = false;
        shape.hasChildNodes = element.hasChildNodes();
        shape.attributes = element.attributes().count();
        written.carries = shape.hasChildNodes || shape.attributes > (node->version() != 1 ? 1 : 0)
                          || node->kind() == Param::ListKind;
        // The plain parent leaves it out: it is not written at all.
        if (droppable && !written.carries)
            return written;
        if (!openPending())
            return written;
        m_ok = xmlcontextWriteElement(element, m_indent, depth, m_out);
        return written;
    }

    Written writeNode(const Param* node, int depth, bool droppable) { return writeNodeAt<0>(node, depth, droppable); }

    // The extra attributes are the top node's alone: they are not an argument of every
    // call. Level 0 writes its children at level 1, in its own frame, and level 1 calls
    // writeNode again: most elements are a parent and its leaves, which are then written
    // without a call each.
    template <int Level>
    Q_ALWAYS_INLINE Written writeNodeAt(const Param* node, int depth, bool droppable)
    {
        Written written;
        XmlContext::ElementShape& shape = written.shape;
        if (!m_ok)
            return written;
        const XmlAttributes* const extra = m_extra;
        m_extra = nullptr;
        if (node->hasOwnXml())
            return writeOwnElement(node, depth, extra, droppable);
        if (node->isSerialCounted())
            m_latestSerial = std::max(m_latestSerial, node->serial());
        // One set for every element: an element's attributes are written before any of
        // its children's are made.
        XmlAttributes& attributes = m_attributes;
        attributes.clear();
        node->writeXmlAttributes(attributes, m_context);
        node->addXmlAttributes(attributes, m_context);
        if (extra)
            for (int i = 0; i < extra->size(); ++i)
                attributes.set(extra->name(i), extra->value(i));
        shape.isNull = false;
        shape.attributes = attributes.size();
        const bool isList = node->kind() == Param::ListKind;
        const QList<Param*>& children = node->children();
        // Most elements hold no attribute at all: their version need not be asked.
        const bool beyondVersion = shape.attributes > 0 && shape.attributes > (node->version() != 1 ? 1 : 0);
        written.carries = beyondVersion || isList;
        if (droppable && children.isEmpty() && !written.carries)
            return written;
        // Kept whatever its children write (it carries, or its parent keeps every element),
        // or kept only when a child carries.
        const bool waits = droppable && !written.carries && !extra;
        int waiting = -1;
        int nameStart = 0;
        int nameSize = 0;
        int open = 0;
        if (waits) {
            waiting = m_pendingCount++;
            const Pending pending{node, depth, attributes.size() > 0, 0, 0};
            if (waiting == m_pending.size())
                m_pending.append(pending);
            else
                m_pending[waiting] = pending;
        } else {
            if (!openPending() || !writeStartTag(node, depth, &attributes, &nameStart, &nameSize))
                return written;
            open = m_out->size();
            if (!children.isEmpty()) {
                m_out->append('>');
                m_out->appendLineEnd(m_indent);
            }
        }
        // A child element that would carry nothing is left out, as Param::plainXml leaves it:
        // such a child writes nothing here.
        for (const Param* child : children) {
            const int mark = m_out->size();
            Written inner;
            if constexpr (Level == 0)
                inner = writeNodeAt<1>(child, depth + 1, !isList);
            else
                inner = writeNode(child, depth + 1, !isList);
            if (!m_ok)
                return written;
            if (!inner.shape.isNull && (inner.carries || isList))
                shape.hasChildNodes = true;
            Q_ASSERT((!inner.shape.isNull && (inner.carries || isList)) || m_out->size() == mark);
        }
        written.carries = written.carries || shape.hasChildNodes;
        if (waits) {
            // Its start tag was written exactly when a child that carries was.
            const Pending& pending = m_pending[waiting];
            m_pendingCount = waiting;
            if (m_opened <= waiting)
                return written;
            m_opened = waiting;
            writeEndTag(depth, pending.nameStart, pending.nameSize);
        } else if (!shape.hasChildNodes) {
            m_out->truncate(open);
            m_out->append('/');
            m_out->append('>');
        } else {
            writeEndTag(depth, nameStart, nameSize);
        }
        m_out->appendLineEnd(m_indent);
        return written;
    }

    XmlContext& m_context;
    XmlAttributes m_attributes;
    const int m_indent;
    XmlcontextOutput* m_out;
    QDomDocument* m_document;
    const XmlAttributes* m_extra = nullptr;
    bool m_ok = true;
    quint64 m_latestSerial = 0;
    // The elements on the path to the node being written that wait for a child that
    // carries, outermost first; the first m_opened of them have their start tags written.
    // Entries stay for the next element at that depth.
    QVarLengthArray<Pending, 32> m_pending;
    int m_pendingCount = 0;
    int m_opened = 0;
};

// Builds the document from one pass of the stream reader, which also refuses a document
// too deep or too large as soon as it gets there: the DOM recurses once per level when
// it is copied or freed, and a file nested deep enough would overflow the stack. The
// tree comes out as the DOM's own parser leaves it: text of white space alone between
// elements is dropped, comments and processing instructions stay, and the texts of a
// document that marks its escapes read back unescaped.
QDomDocument parse(const QByteArray& bytes, ParseError* error)
{
    if (crowded(bytes, error))
        return QDomDocument();
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    // Made at the first node, so that a document type read before it can be its own.
    QDomDocument document;
    QString declaration;
    const auto ensureDocument = [&](const QDomDocumentType& type = QDomDocumentType()) {
        if (!document.isNull())
            return;
        document = type.isNull() ? QDomDocument(QString()) : QDomDocument(type);
        if (!declaration.isNull())
            document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"), declaration));
    };
    // The open elements, innermost last; the document itself when none is open.
    QVector<QDomNode> open;
    const auto appendHere = [&](const QDomNode& node) {
        if (open.isEmpty())
            document.appendChild(node);
        else
            open.last().appendChild(node);
    };
    bool escaped = false;
    const auto textOf = [&escaped](const QStringRef& text) {
        return escaped ? xmlcontextUnescapedText(text.toString()) : text.toString();
    };
    const QLatin1String escapedTexts(xml::escapedTextsAttribute);
    // A document repeats a few attribute names on every element: each is made once and
    // shared, instead of a string per attribute.
    QVarLengthArray<QString, 16> attributeNames;
    const auto attributeName = [&attributeNames](const QStringRef& name) {
        for (const QString& known : attributeNames)
            if (known == name)
                return known;
        const QString made = name.toString();
        if (attributeNames.size() < 16)
            attributeNames.append(made);
        return made;
    };
    qint64 elements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (open.size() >= maximumDepth)
                error->message = XmlContext::tr("the elements are nested deeper than %1 levels").arg(maximumDepth);
            else if (++elements > maximumElements)
                error->message = XmlContext::tr("the document holds more than %1 elements").arg(maximumElements);
            else if (reader.attributes().size() > maximumAttributes)
                error->message = XmlContext::tr("an element has more than %1 attributes").arg(maximumAttributes);
            if (!error->message.isEmpty()) {
                error->line = int(reader.lineNumber());
                error->column = int(reader.columnNumber());
                return QDomDocument();
            }
            ensureDocument();
            const QXmlStreamAttributes attributes = reader.attributes();
            const bool isRoot = open.isEmpty();
            if (isRoot)
                escaped = attributes.hasAttribute(escapedTexts);
            QDomElement element = document.createElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute& attribute : attributes) {
                if (isRoot && escaped && attribute.qualifiedName() == escapedTexts)
                    continue;
                element.setAttribute(attributeName(attribute.qualifiedName()), textOf(attribute.value()));
            }
            appendHere(element);
            open.append(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                appendHere(document.createCDATASection(textOf(reader.text())));
            else if (!reader.isWhitespace() && !open.isEmpty())
                appendHere(document.createTextNode(textOf(reader.text())));
            break;
        case QXmlStreamReader::Comment:
            ensureDocument();
            appendHere(document.createComment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            ensureDocument();
            appendHere(document.createProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                            reader.processingInstructionData().toString()));
            break;
        case QXmlStreamReader::EntityReference:
            appendHere(document.createEntityReference(reader.name().toString()));
            break;
        case QXmlStreamReader::DTD:
            ensureDocument(QDomImplementation().createDocumentType(
                reader.dtdName().toString(), reader.dtdPublicId().toString(), reader.dtdSystemId().toString()));
            break;
        case QXmlStreamReader::StartDocument:
            // In the words the DOM's own parser keeps.
            if (!reader.documentVersion().isEmpty()) {
                declaration = QStringLiteral("version='%1'").arg(reader.documentVersion());
                if (!reader.documentEncoding().isEmpty())
                    declaration += QStringLiteral(" encoding='%1'").arg(reader.documentEncoding());
                if (reader.isStandaloneDocument())
                    declaration += QStringLiteral(" standalone='yes'");
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        error->message = reader.errorString();
        error->line = int(reader.lineNumber());
        error->column = int(reader.columnNumber());
        return QDomDocument();
    }
    return document;
}

} // namespace

XmlContext::XmlContext()
    : m_document(QString::fromLatin1(documentName))
{
}

XmlContext::XmlContext(Param* node, int level, quint64 stamp)
    : m_document(QString::fromLatin1(documentName))
    , m_scope(node)
    , m_level(level)
    , m_stamp(stamp)
{
    if (m_stamp == 0 && node)
        m_stamp = node->latestSerial(true, true);
    setRoot(node);
}

XmlContext::XmlContext(const QDomDocument& document, quint64 stamp)
    : m_document(document)
    , m_level(levelOf(document.documentElement()))
    , m_stamp(stamp)
{
}

XmlContext::XmlContext(const QString& fileName)
    : XmlContext(QString::fromLatin1(documentName), fileName)
{
}

XmlContext::XmlContext(const QString& name, const QString& fileName)
    : m_document(name)
    , m_level(ExternalFile)
{
    loadFile(fileName);
}

void XmlContext::setRoot(Param* node)
{
    if (!node)
        return;
    ParamSysLocker locker;
    m_document.appendChild(node->toXml(*this));
    QDomElement root = m_document.documentElement();
    if (m_level != Plain)
        root.setAttribute(QLatin1String(xml::levelAttribute), levelName(m_level));
    if (m_level >= StateCopy)
        markAsMadeHere();
}

void XmlContext::markAsMadeHere()
{
    QDomElement root = m_document.documentElement();
    if (!root.isNull())
        root.setAttribute(QLatin1String(xml::processAttribute), processToken());
}

XmlContext& XmlContext::setContent(const QByteArray& bytes)
{
    ParseError error;
    QDomDocument document = parse(bytes, &error);
    if (document.isNull())
        throw Exception(tr("The XML text is not well formed: %1 (line %2, column %3)")
                            .arg(error.message)
                            .arg(error.line)
                            .arg(error.column),
                        FileError);
    m_document = document;
    m_level = levelOf(m_document.documentElement());
    return *this;
}

void XmlContext::loadFile(const QString& fileName)
{
    QString name = fileName;
    if (name.isNull()) {
        FileNamePrompt ask;
        {
            std::lock_guard<std::mutex> locker(promptMutex);
            ask = prompt();
        }
        name = ask ? ask() : QString();
        if (name.isEmpty())
            throw Exception(tr("No file name was given: \"%1\"").arg(name), ValueError);
    }
    FileStore store;
    const QByteArray bytes = store.read(name);
    ParseError error;
    QDomDocument document = parse(bytes, &error);
    if (document.isNull()) {
        std::fprintf(stderr, "%s:%d: XML parse error at column %d: %s\n", qPrintable(name), error.line, error.column,
                     qPrintable(error.message));
        throw Exception(tr("The file %1 is not well formed XML: %2 (line %3, column %4)")
                            .arg(name, error.message)
                            .arg(error.line)
                            .arg(error.column),
                        FileError);
    }
    // A file is external whatever it records: its persistent attributes are not
    // read, and node identities in it denote nothing of this process.
    QDomElement root = document.documentElement();
    root.setAttribute(QLatin1String(xml::levelAttribute), levelName(ExternalFile));
    root.removeAttribute(QLatin1String(xml::processAttribute));
    m_document = document;
    m_level = ExternalFile;
}

void XmlContext::saveFile(const QString& fileName) const
{
    FileStore store;
    saveTo(store, fileName);
}

void XmlContext::saveTo(FileStore& store, const QString& path) const
{
    store.write(path, bytes(1));
}

QByteArray XmlContext::bytes(int indent) const
{
    XmlcontextOutput plain;
    if (xmlcontextWritePlain(m_document, indent, &plain))
        return plain.take();
    if (!xmlcontextDocumentNeedsEscapes(m_document))
        return m_document.toByteArray(indent);
    QDomDocument copy = m_document.cloneNode(true).toDocument();
    xmlcontextVisitTexts(copy, [](QDomNode node) {
        node.setNodeValue(xmlcontextEscapedText(node.nodeValue()));
        return true;
    });
    copy.documentElement().setAttribute(QLatin1String(xml::escapedTextsAttribute), QStringLiteral("1"));
    return copy.toByteArray(indent);
}

QByteArray XmlContext::documentBytes(Param* node, int level, int indent)
{
    if (!node || level > Persistent)
        return XmlContext(node, level).bytes(indent);
    ParamSysLocker locker;
    const XmlcontextWrittenSize expected = xmlcontextExpectedSize(node, level, indent);
    const ActivityMemo activities(expected.parents);
    XmlContext context;
    context.m_scope = node;
    context.m_level = level;
    XmlAttributes mark;
    if (level != Plain)
        mark.set(QLatin1String(xml::levelAttribute), levelName(level));
    // A configuration's text is hundreds of kilobytes, grown by doubling from a small
    // start it was copied several times: it starts at the size the node's last text had.
    XmlcontextOutput text(expected.size);
    xmlcontextWriteOwnDocumentType(&text);
    const quint64 issued = serialsIssued();
    XmlcontextTextWriter writer(context, indent, &text);
    writer.write(node, 0, &mark);
    if (!writer.ok())
        return XmlContext(node, level).bytes(indent);
    noteSubtreeLatestSerial(node, writer.latestSerial(), issued);
    xmlcontextNoteSize(XmlcontextWrittenSize{node, level, indent, text.size(), activities.size()});
    return text.take();
}

QByteArray XmlContext::elementBytes(const Param* node, int level, ElementShape* shape)
{
    ParamSysLocker locker;
    if (level <= Persistent) {
        const ActivityMemo activities;
        // Without a document: one is made only for a node whose toXml needs it.
        XmlContext context{QDomDocument(), 0};
        context.m_level = level;
        XmlcontextOutput text(256);
        xmlcontextWriteOwnDocumentType(&text);
        XmlcontextTextWriter writer(context, -1, &text, &context.m_document);
        const ElementShape written = writer.write(node, 0);
        if (writer.ok()) {
            if (shape)
                *shape = written;
            return text.take();
        }
    }
    XmlContext context;
    context.reset(nullptr, level);
    const QDomElement element = node->toXml(context);
    if (shape) {
        shape->isNull = element.isNull();
        shape->hasChildNodes = element.hasChildNodes();
        shape->attributes = element.attributes().count();
    }
    context.m_document.appendChild(element);
    return context.text();
}

struct XmlElementWriter::Private
{
    explicit Private(int level)
        : level(level)
        , context(nullptr, level)
    {
    }

    const int level;
    // One context for every element, its document made once: the elements that toXml
    // makes in it are never put into it, so one element cannot see another.
    XmlContext context;
    XmlcontextOutput out{256};
    QByteArray fallback; // an element that took the document's way
    bool inOut = true;
};

XmlElementWriter::XmlElementWriter(int level)
    : d(std::make_unique<Private>(level))
{
}

XmlElementWriter::~XmlElementWriter() = default;

XmlContext::ElementShape XmlElementWriter::write(const Param* node)
{
    ParamSysLocker locker;
    // The room a large element took is not kept for the small ones that follow.
    if (d->out.capacity() > 64 * 1024)
        d->out = XmlcontextOutput(256);
    d->out.truncate(0);
    if (!d->inOut)
        d->fallback.clear();
    if (d->level <= XmlContext::Persistent) {
        XmlcontextTextWriter writer(d->context, -1, &d->out);
        const XmlContext::ElementShape written = writer.write(node, 0);
        if (writer.ok()) {
            d->inOut = true;
            return written;
        }
    }
    XmlContext::ElementShape shape;
    d->fallback = XmlContext::elementBytes(node, d->level, &shape);
    d->inOut = false;
    return shape;
}

const char* XmlElementWriter::data() const
{
    return d->inOut ? d->out.at(0) : d->fallback.constData();
}

int XmlElementWriter::size() const
{
    return d->inOut ? d->out.size() : int(d->fallback.size());
}

const XmlContext& XmlElementWriter::context() const
{
    return d->context;
}

XmlContext& XmlContext::reset(Param* node, int level)
{
    while (!m_document.firstChild().isNull())
        m_document.removeChild(m_document.firstChild());
    m_scope = node;
    m_level = level;
    if (node) {
        m_stamp = node->latestSerial(true, true);
        setRoot(node);
    }
    return *this;
}

void XmlContext::restore(Param* node) const
{
    if (!node)
        return;
    ParamSysLocker locker;
    node->fromXml(m_document.documentElement());
}

QString XmlContext::rootTagName() const
{
    return m_document.documentElement().tagName();
}

QDomElement XmlContext::findElement(const QString& tag, const QString& attribute) const
{
    const QDomNodeList elements = m_document.elementsByTagName(tag);
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        if (element.hasAttribute(attribute))
            return element;
    }
    return QDomElement();
}

QByteArray XmlContext::text() const
{
    return bytes(-1);
}

bool XmlContext::operator==(const XmlContext& other) const
{
    return text() == other.text();
}

QString XmlContext::levelName(int level)
{
    const QMetaEnum levels = QMetaEnum::fromType<Level>();
    if (const char* key = levels.valueToKey(level))
        return QString::fromLatin1(key);
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(levels.enumName())).arg(level);
}

int XmlContext::levelOf(const QDomElement& element)
{
    // Asked by every node a document is read into: names made once, compared as they stand.
    static const QString levelName = QLatin1String(xml::levelAttribute);
    static const QVector<std::pair<QString, int>> names = [] {
        const QMetaEnum levels = QMetaEnum::fromType<Level>();
        QVector<std::pair<QString, int>> result;
        for (int i = 0; i < levels.keyCount(); ++i)
            result.append({QString::fromLatin1(levels.key(i)), levels.value(i)});
        return result;
    }();
    const QString name = element.ownerDocument().documentElement().attribute(levelName);
    if (name.isEmpty())
        return Plain;
    for (const auto& [known, level] : names)
        if (known == name)
            return level;
    // Spelled otherwise (a name with its scope): as the enumeration reads it.
    bool ok = false;
    const int level = QMetaEnum::fromType<Level>().keyToValue(name.toLatin1().constData(), &ok);
    return ok ? level : ExternalFile;
}

bool XmlContext::isFromThisProcess(const QDomElement& element)
{
    static const QString processName = QLatin1String(xml::processAttribute);
    return element.ownerDocument().documentElement().attribute(processName) == processToken();
}

QDomElement XmlContext::storedDocumentElement()
{
    const QByteArray stored = FileStore::storedDocument();
    if (stored.isEmpty())
        return QDomElement();
    XmlContext context;
    context.setContent(stored);
    return context.document().documentElement();
}

void XmlContext::setFileNamePrompt(FileNamePrompt function)
{
    std::lock_guard<std::mutex> locker(promptMutex);
    prompt() = std::move(function);
}

} // namespace hmi::param
