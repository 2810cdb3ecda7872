#pragma once
// The reference A-scans of a configuration: named traces of 16-bit samples that A-scan
// views show beside live data. They are saved and loaded with the configuration; the
// view's "save as reference" and the window's import add them.
//
//     ParamSysLocker locker;
//     const QString id = config->referenceAScans()->addReference(QStringLiteral("weld"), samples);

#include "model/document/valuenode.h"
#include "param/typedlist.h"

#include <QVector>

namespace hmi::model {

// One reference: its display name is the node's label text, its samples the node's value.
// Stored as the Base64 of the samples (little-endian, in order) in the element's text and
// the display name in an attribute; an element without samples stores neither.
class ReferenceAScan : public ValueNode<QVector<short>, ReferenceAScanBase>
{
public:
    // Stored in files: the list element's type and the registry key.
    static constexpr char storedClassName[] = "model::ReferenceAScan";
    static constexpr char displayNameAttribute[] = "displayName";
    // The class names elements of the list were stored under before; they read as this class.
    static constexpr const char* legacyClassNames[] = {"model::ReferenceAscanNode", "model::ReferenceAscanNodeBase"};

    using ValueNode::ValueNode;

    QString displayName() const;
    void setDisplayName(const QString& name);

    QString typeTag() const override { return staticClassName(); }
    QString className() const override { return staticClassName(); }
    QString typeName() const override { return staticTypeName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();

    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }
    bool altersChildXml() const override { return true; }
    void fromXml(const QDomElement& element) override;

    // The stored text of samples and back; a trailing odd byte is dropped.
    static QByteArray encodedSamples(const QVector<short>& samples);
    static QVector<short> decodedSamples(const QByteArray& base64);
};

class ReferenceAScanList : public hmi::param::TypedList<ReferenceAScan>
{
public:
    static constexpr uint maximumReferences = 100;

    using TypedList::TypedList;

    // Adds an element named name holding samples; answers its id (object name).
    QString addReference(const QString& name, const QVector<short>& samples);
    // Adds with the first name of the form "Reference A-Scan n" that no element has,
    // counting from the number of elements.
    QString addUnnamedReference(const QVector<short>& samples);

    ReferenceAScan* reference(const QString& id) const;

    // Elements are read under their stored names: views name a reference by its id, so a
    // reloaded reference must keep it.
    void fromXml(const QDomElement& element) override { readElements(element); }
};

} // namespace hmi::model
