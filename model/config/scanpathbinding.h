#pragma once
// The scan's settings beside the inspection settings block it reads: one text element per
// value of the block, named as the value, the set made again whenever the block changes. Bound scans follow the first
// block, the others the second. Elements come in pairs: one named with the prefix before
// another's name is enabled only while that other holds a value other than its default.
//
//     auto* binding = scan->childAs<ScanPathBinding>(89);
//     QHash<QString, Param*> values = binding->childrenByName();

#include "model/config/boundnodecollection.h"
#include "model/config/modelnode.h"
#include "param/valueleaf.h"

#include <QHash>
#include <QPointer>

namespace hmi::model {

// One element: a text setting of the scan named after the value it stands for.
class PathBindingEntry : public ModelNode<PathBindingEntry, hmi::param::TextLeaf>
{
public:
    static constexpr char storedClassName[] = "model::PathBindingEntry";
    static constexpr int storedVersion = 1;
    using ModelNode::ModelNode;
};

class ScanPathBinding : public ModelNode<ScanPathBinding, BoundNodeCollection>
{
public:
    static constexpr char storedClassName[] = "model::ScanPathBinding";
    static constexpr int storedVersion = 1;
    static constexpr char prefix[] = "use";

    // holder: the scan's entry. Throws (code 3) without one.
    ScanPathBinding(hmi::param::Param* holder, const QString& name);
    ~ScanPathBinding() override;

    void dependencyChanged(hmi::param::Param* source) override;
    QHash<QString, hmi::param::Param*> childrenByName() const;
    // The number of values the binding stands for.
    int integerValue() const { return int(elementCount()); }
    // The node the binding follows; null when the configuration has none.
    hmi::param::Param* boundNode() const { return m_bound.data(); }

    QString elementTypeName() const override { return PathBindingEntry::staticClassName(); }
    hmi::param::TypeRegistry* elementRegistry() const override;

    // The paths below the inspection's scan settings, for bound scans and for the others.
    static const QStringList& firstPaths();
    static const QStringList& secondPaths();

protected:
    void readStoredElements(const QDomElement& element) override { readElements(element); }
    QList<hmi::param::Param*> boundNodes() const override;
    void assignElement(hmi::param::Param* element, hmi::param::Param* node) override;

private:
    // Keeps each prefixed element in step with its partner.
    void synchronisePairs();

    QPointer<hmi::param::Param> m_bound;
};

} // namespace hmi::model
