#pragma once
// The XML form of a subtree of the parameter tree: a document, the node it was
// made from, its level of detail and the serial of the state it holds. Copies
// share the document. The configuration in data files, journals, preferences,
// state copies and the diagnostic view all use this form.

#include <QCoreApplication> // Q_DECLARE_TR_FUNCTIONS
#include <QDomDocument>
#include <QObject>
#include <QString>
#include <QVarLengthArray>

#include <cstring>
#include <functional>
#include <utility>

namespace hmi {
class FileStore;
}

namespace hmi::param {

class Param;

class XmlContext
{
    Q_GADGET
    Q_DECLARE_TR_FUNCTIONS(XmlContext)
public:
    enum Level {
        ExternalFile = 0, // read from a named file: structure and version only
        Plain = 1,        // the default: structure and version only
        Persistent = 2,   // plus the persistent attributes (text key, flags, disabled, list types)
        StateCopy = 3,    // within this process: observers and serials instead
        Diagnostic = 4    // everything of level 3 plus diagnostic attributes
    };
    Q_ENUM(Level)

    XmlContext();
    // The subtree of node at the given level; stamp 0 takes the subtree's latest serial.
    XmlContext(Param* node, int level, quint64 stamp = 0);
    XmlContext(const QDomDocument& document, quint64 stamp);
    explicit XmlContext(const QString& fileName);
    XmlContext(const QString& documentName, const QString& fileName);

    // Parses the bytes; the level is the one the document records. Malformed XML throws (code 4).
    XmlContext& setContent(const QByteArray& bytes);
    // A null name asks the user through the prompt set by the application.
    void loadFile(const QString& fileName);
    void saveFile(const QString& fileName) const;
    // The document as text, indented by indent (-1: on one line). The only way a
    // document leaves this class: every text in it, whatever characters it holds,
    // reads back equal through setContent or loadFile.
    QByteArray bytes(int indent) const;
    void saveTo(FileStore& store, const QString& path) const;
    XmlContext& reset(Param* node, int level);
    // Reads the document back into node, under the tree lock.
    void restore(Param* node) const;

    QString rootTagName() const;
    QDomElement findElement(const QString& tag, const QString& attribute) const;
    bool operator==(const XmlContext& other) const;
    bool operator!=(const XmlContext& other) const { return !(*this == other); }
    QByteArray text() const;

    // For reading and building; written out through bytes(), never through the DOM's
    // own writer, which leaves texts that no reader takes back.
    QDomDocument document() const { return m_document; }
    Param* scope() const { return m_scope; }
    int level() const { return m_level; }
    quint64 stamp() const { return m_stamp; }

    // The subtree of node as XmlContext(node, level).bytes(indent) gives it, written from
    // the nodes without building the document; only the order of an element's attributes
    // may differ. Levels above Persistent, and texts only an escaped document can hold,
    // take the document's way.
    static QByteArray documentBytes(Param* node, int level, int indent);
    // What the element that node's toXml makes holds, for its parent's choice to leave it out.
    struct ElementShape
    {
        bool isNull = true;
        bool hasChildNodes = false;
        int attributes = 0;
    };
    // The element of node alone on one line, in a document without the level mark: the
    // text of a document that an empty context at that level holds with node's element
    // appended. shape, when given, says what the element holds.
    static QByteArray elementBytes(const Param* node, int level, ElementShape* shape = nullptr);

    // The level recorded in the element's document: 1 when absent, 0 for an unknown name.
    static int levelOf(const QDomElement& element);
    // Whether the element's document was made by this process (node identities in it
    // then denote this process's nodes).
    static bool isFromThisProcess(const QDomElement& element);
    // Marks the document as made by this process (state copies are marked when made):
    // readers then take its node identities and element names as this process's.
    // Never for a document that leaves the process.
    void markAsMadeHere();
    static QString levelName(int level);

    // The document element of the last document FileStore::saveXmlDocumentAs wrote in
    // this process, read as setContent reads it; a null element when there is none.
    static QDomElement storedDocumentElement();

    using FileNamePrompt = std::function<QString()>;
    static void setFileNamePrompt(FileNamePrompt prompt);

private:
    void setRoot(Param* node);

    QDomDocument m_document;
    Param* m_scope = nullptr;
    int m_level = Plain;
    quint64 m_stamp = 0;
};

// The attributes of one element in the order they are written; a name set again keeps
// its place and takes the new value. Names are the classes' constants. A value that is
// printable ASCII needing no escape (a number's text) may be kept as its bytes: the text
// writer copies them as they stand, and no QString is made for it.
class XmlAttributes
{
public:
    // The longest value kept as bytes; a longer one is kept as a QString.
    static constexpr int plainCapacity = 32;

    void set(QLatin1String name, const QString& value)
    {
        Item& item = place(name);
        item.text = value;
        item.plainSize = -1;
    }
    // text: size bytes of printable ASCII other than '<', '>', '&' and '"'.
    void setPlain(QLatin1String name, const char* text, int size)
    {
        if (size > plainCapacity) {
            set(name, QString::fromLatin1(text, size));
            return;
        }
        Item& item = place(name);
        item.text = QString();
        std::memcpy(item.plain, text, size_t(size));
        item.plainSize = qint8(size);
    }
    int size() const { return int(m_items.size()); }
    // Empty again, for the next element: a writer of many elements keeps one. Item by
    // item, as the array's own clear() goes through its general reallocation.
    void clear()
    {
        while (!m_items.isEmpty())
            m_items.removeLast();
    }
    QLatin1String name(int i) const { return m_items.at(i).name; }
    QString value(int i) const
    {
        const Item& item = m_items.at(i);
        return item.plainSize < 0 ? item.text : QString::fromLatin1(item.plain, item.plainSize);
    }
    // The value's bytes when it was set as plain text, else a null text.
    QLatin1String plainValue(int i) const
    {
        const Item& item = m_items.at(i);
        return item.plainSize < 0 ? QLatin1String() : QLatin1String(item.plain, item.plainSize);
    }
    void applyTo(QDomElement& element) const
    {
        for (int i = 0; i < size(); ++i)
            element.setAttribute(name(i), value(i));
    }

private:
    struct Item
    {
        QLatin1String name;
        QString text;
        qint8 plainSize = -1;
        char plain[plainCapacity];
    };
    Item& place(QLatin1String name)
    {
        // Names are the classes' constants: the same text is mostly the same address.
        for (Item& item : m_items)
            if ((item.name.data() == name.data() && item.name.size() == name.size()) || item.name == name)
                return item;
        m_items.append(Item());
        Item& item = m_items.last();
        item.name = name;
        return item;
    }

    QVarLengthArray<Item, 8> m_items;
};

// Attribute names of the node element.
namespace xml {
inline constexpr char levelAttribute[] = "xmlLevel";
inline constexpr char processAttribute[] = "madeBy";
inline constexpr char versionAttribute[] = "version";
inline constexpr char textKeyAttribute[] = "textKey";
inline constexpr char flagsAttribute[] = "flags";
inline constexpr char enabledAttribute[] = "enabled";
inline constexpr char disabledMarker[] = "false";
inline constexpr char labelAttribute[] = "label";
inline constexpr char typeAttribute[] = "type";
inline constexpr char observersAttribute[] = "observers";
inline constexpr char serialAttribute[] = "serial";
inline constexpr char identityAttribute[] = "identity";
inline constexpr char validAttribute[] = "valid";
inline constexpr char blockedAttribute[] = "blocked";
inline constexpr char destroyingAttribute[] = "destroying";
inline constexpr char observerPathsAttribute[] = "observerPaths";
inline constexpr char dependencyPathsAttribute[] = "dependencyPaths";
inline constexpr char valueAttribute[] = "value";
// The class of a kind-coded node, written at every level; list readers take it when
// the type attribute is absent.
inline constexpr char classAttribute[] = "class";
// On the root element of a document whose texts hold escaped characters.
inline constexpr char escapedTextsAttribute[] = "escapedTexts";
} // namespace xml

} // namespace hmi::param
