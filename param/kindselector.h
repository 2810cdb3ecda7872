#pragma once
// Polymorphic node families: the kind of a node is its class. A kind-coded node
// answers its class code; its kind selector leaf shows that code as an enumerated
// parameter, and writing the leaf replaces the node, in the list that holds it, by a
// node of the class that belongs to the new value, under the same name and with the
// old node's settings. The selector goes with the old node.

#include "base/logger.h"
#include "param/derivedleaf.h"
#include "param/enumleaf.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

namespace hmi::param {

template <typename E>
class KindCodedNode : public Param
{
public:
    using Param::Param;

    // The code of the node's class; the family's abstract class answers noneCode().
    virtual int classCode() const { return noneCode(); }
    static int noneCode() { return EnumInfo<E>::count; }
    QString classCodeText() const
    {
        const int code = classCode();
        return code < noneCode() ? enumToString(E(code)) : QStringLiteral("(no kind)");
    }

    // The element carries the class name under which the registry creates the node.
    void addXmlAttributes(XmlAttributes& attributes, const XmlContext& context) const override
    {
        ParamSysLocker locker;
        Param::addXmlAttributes(attributes, context);
        attributes.set(QLatin1String(xml::classAttribute), typeTag());
    }
};

template <typename E>
class KindSelectorLeaf : public DerivedLeaf<E>
{
public:
    // The family's mapping from a kind to the class name that creates it; throws
    // (code 5) for a value without a class.
    using ClassNameOf = QString (*)(const E& kind);

    KindSelectorLeaf(KindCodedNode<E>* node, const QString& name, ClassNameOf classNameOf)
        : DerivedLeaf<E>(node, name)
        , m_classNameOf(classNameOf)
    {
    }

    QString label() const override { return QCoreApplication::translate("hmi::param::KindSelectorLeaf", "Kind"); }
    bool isEditable() const override { return !this->isWriteProtected(); }
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    static const QString& staticClassName()
    {
        return storedValueInstanceName<StoredTemplate::KindSelectorLeaf, E>();
    }
    static const QString& staticTypeName()
    {
        static const QString name = composeTypeName(DerivedLeaf<E>::staticTypeName(), staticClassName());
        return name;
    }

    bool setValue(const E& kind) override
    {
        ParamSysLocker locker(false);
        if (this->isWriteProtected())
            return false;
        if (this->isDestroying()) {
            logWarning(QStringLiteral("%1: the kind %2 cannot be set on %3 while it is being destroyed")
                           .arg(stackTrace(10).join(QLatin1Char('\n')), enumToString(kind), this->path()));
            return false;
        }
        if (this->value() == kind)
            return false;
        try {
            auto* node = this->template parentAs<KindCodedNode<E>>();
            auto* list = dynamic_cast<ListParam*>(node->parentParam());
            if (!list)
                throw Exception(node->path() + QStringLiteral(" is not in a list"), ValueError);
            const QString className = m_classNameOf(kind);
            // Replaces the node and deletes it with this selector: nothing may touch this object afterwards.
            list->changeElementType(node, className);
            return true;
        } catch (const Exception& e) {
            logError(this->path() + QStringLiteral(": the kind cannot become ") + enumToString(kind)
                     + QStringLiteral(": ") + e.message());
            return false;
        }
    }

protected:
    bool recompute() const override
    {
        const auto* node = this->template parentAs<KindCodedNode<E>>();
        const int code = node->classCode();
        this->store(E(code));
        return code != KindCodedNode<E>::noneCode();
    }

private:
    ClassNameOf m_classNameOf;
};

} // namespace hmi::param
