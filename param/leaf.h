#pragma once
// The base of every node that holds one value. It fixes the leaf operations that
// views, editors, validation and the XML form use without knowing the value type;
// the typed operations live in ValueLeaf<T>.

#include "param/param.h"
#include "param/storednames.h"

#include <QList>
#include <QPair>
#include <QVector>

namespace hmi::param {

class ListParam;

using NamedValue = QPair<QString, QVariant>;
using NamedValueList = QList<NamedValue>;

class Leaf : public Param
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ toVariant WRITE setFromVariant)
    Q_PROPERTY(QString text READ displayText WRITE setFromString)
    Q_PROPERTY(bool discrete READ isDiscrete)
    Q_PROPERTY(QVariant traits READ rangeTraits)

public:
    // The leaf's category, read by the rollback (derived leaves are reverted last).
    enum Attribute { PlainLeaf = 0, SpecialAttribute = 1, DerivedAttribute = 3, ReferenceAttribute = 4, HolderAttribute = 5 };
    enum { ValueKind = 4 };

    // Lower limit, upper limit, default, step, decimals: a leaf's description for editors.
    using Traits = QVector<QVariant>;

    Leaf(Param* parent, const QString& name);

    virtual bool setFromString(const QString& text) = 0;
    virtual QString toString() const = 0;
    virtual QString snapshotToString() const = 0;
    // Sets the attribute name to toString()'s text. A value class whose text is a number
    // writes it as bytes, without a QString; a class that overrides toString() overrides
    // this as well (Leaf's own asks toString()), or its files would hold the other text.
    virtual void setValueAttribute(XmlAttributes& attributes, QLatin1String name) const;
    // Also the longest text of a text leaf.
    virtual int decimals() const { return 9999; }
    // The label-table code of the value's unit; 0 is none.
    virtual int unit() const { return 0; }
    // The translated name with the unit's label.
    virtual QString displayText() const;
    // The untranslated name shown to the user.
    virtual QString displayName() const { return untranslatedLabel(); }
    virtual int attribute() const { return PlainLeaf; }
    // The node that presents the value: the leaf itself or its display holder.
    virtual Param* holder() const { return const_cast<Leaf*>(this); }
    virtual bool isDiscrete() const { return false; }
    // The named values the leaf offers, optionally only those it accepts.
    virtual NamedValueList values(bool onlyAccepted) const = 0;
    virtual bool equals(const QVariant& value) const = 0;
    virtual QString roundedText() const = 0;
    // 2 acceptable, 0 refused with an explanation unless message is null.
    virtual int checkRange(QString& message) const = 0;
    virtual bool checkContext(QString& /*message*/) const { return true; }
    virtual QVariant traits(bool useRangeLimits) const = 0;
    // Chooses the display unit of the leaf's holder; a leaf without one refuses (code 5).
    virtual void setDisplayUnit(const int& code);

    int validityMode(QString& message) const override { return checkRange(message); }
    bool checkValidity(QString& message) const override { return checkContext(message); }
    int kind() const override { return ValueKind; }
    bool isSerialCounted() const override { return true; }
    QString typeName() const override { return staticTypeName(); }
    // A list element of a leaf class is stored, and created again, under its class name.
    QString typeTag() const override { return className(); }
    QString className() const override { return storedClassName<Leaf>(); }
    // The value goes into an attribute while the leaf is active (always at the diagnostic level).
    void addXmlAttributes(XmlAttributes& attributes, const XmlContext& context) const override;
    // The element with the value as a leaf writes it, whatever a subclass leaves out.
    QDomElement valueXml(XmlContext& context) const;
    void fromXml(const QDomElement& element) override;
    static const QString& staticTypeName();
    static int traitsMetaTypeId();

    // The type code (dataType()) as text.
    virtual QString typeCodeText() const { return QString::number(dataType()); }
    // The type description written beside a value: "Type:value type" for value leaves.
    virtual QString attributeText() const { return typeCodeText(); }
    // "Type:value type", e.g. "Plain:double".
    QString attributeText(const QString& valueTypeName) const;

public slots:
    void setValueByName(const QString& name);

private:
    QVariant rangeTraits() const { return traits(false); }
};


// The display text of a leaf: its translated name and the label of its unit.
QString paramDisplayText(const Leaf* leaf);
const QVariant* findNamedValue(const NamedValueList& list, const QString& name, const QVariant* fallback);
// Compares user-type values by their stored bytes; -1 for built-in types and misses.
int indexOfNamedValue(const NamedValueList& list, const QVariant& value);
QString labelText(const NamedValueList& list, const QVariant& value);
QStringList namedValueNames(const NamedValueList& list);
NamedValueList makeNameValueList(const QString& name, const QVariant& value);
void removeListElement(Param* element, ListParam* list);
bool isTextLengthValid(const Leaf* leaf, const QString& text);
bool isListLengthValid(const Leaf* leaf, const QStringList& list);
// Whether node's name fits the leaf's text length; false for a null node.
bool isNameLengthValid(const Leaf* leaf, const Param* node);
QString leafLongLabel(const Leaf* leaf);

} // namespace hmi::param

Q_DECLARE_METATYPE(hmi::param::Leaf::Traits)
