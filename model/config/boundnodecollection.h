#pragma once
// A list whose elements stand for nodes bound through a reference: a binding stamp
// follows the bound nodes (a reference binds it), a second stamp follows whatever else
// the list's content depends on. When the binding stamp moves the list makes its
// elements again from the bound nodes; any other change only moves the list's serial
// and is passed on.
//
//     collection->bindingStamp().addDependency(kind);
//     reference->bindPaths(&collection->bindingStamp(), {QStringLiteral("zoneTables")});

#include "param/derivednodes.h"
#include "param/listparam.h"

namespace hmi::model {

class BoundNodeCollection : public hmi::param::ListParam
{
public:
    BoundNodeCollection(hmi::param::Param* parent, const QString& name);
    ~BoundNodeCollection() override;

    hmi::param::StampParam& bindingStamp() { return m_bindingStamp; }
    hmi::param::StampParam& secondStamp() { return m_secondStamp; }

    void dependencyChanged(hmi::param::Param* source) override;
    // The collection is never refused: neither its elements nor their number are the
    // user's to get wrong, they follow the bound nodes.
    int validityMode(QString& /*message*/) const override { return 3; }
    bool checkValidity(QString& /*message*/) const override { return true; }
    // Every element is heard, also one a file adds that no bound node stands for yet.
    void childAdded(hmi::param::Param* child) override;
    // Reads the stored elements, then has each element that the file names set its value
    // again through its own setter, so that what the setter derives from the value (the
    // node a reference designates) is made again after loading.
    void fromXml(const QDomElement& element) final;
    // Makes the elements again: one per bound node, named as it, in the nodes' order;
    // elements whose node is still bound keep their state. The second stamp follows every
    // element; the binding stamp takes a new serial at the end, also for no nodes.
    void rebuild();

protected:
    // The elements as stored; the list's own reader unless a class stores them otherwise.
    virtual void readStoredElements(const QDomElement& element);
    // The nodes the elements stand for; none when they cannot be reached.
    virtual QList<hmi::param::Param*> boundNodes() const = 0;
    // Fills a new or kept element from its node.
    virtual void assignElement(hmi::param::Param* element, hmi::param::Param* node) = 0;

private:
    hmi::param::StampParam m_bindingStamp{nullptr, QStringLiteral("bindingStamp")};
    hmi::param::StampParam m_secondStamp{nullptr, QStringLiteral("secondStamp")};
};

} // namespace hmi::model
