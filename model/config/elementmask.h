#pragma once
// Which elements of a probe are selected: a 128-bit mask (so a probe addresses at most
// 128 elements) shown as one flag leaf per element, "element1" to "element128". The
// mask is part of the tree's transactions: a commit keeps it, a refused transaction
// restores the committed mask. Stored as 128 characters '0'/'1', the first for
// element 128; the first stored form held four 32-bit words. A mask without any
// element selected is invalid. The flags of elements beyond the probe's element count
// are inactive and cannot be edited.

#include "model/config/modelnode.h"
#include "model/definitions/nodeclasses.h"
#include "model/definitions/probedefinitions.h"
#include "param/derivedleaf.h"

#include <array>

namespace hmi::model {

using MaskWords = std::array<quint32, 4>;

class ElementMask : public ModelNode<ElementMask, ElementMaskBase>
{
public:
    static constexpr char storedClassName[] = "model::ElementMask";
    static constexpr int storedVersion = 2;
    static constexpr int elementCount = 128;
    static constexpr char flagPrefix[] = "element";

    ElementMask(hmi::param::Param* parent, const QString& name);

    bool isSelected(int index) const;
    // True when the mask changed.
    bool setSelected(int index, bool selected);
    MaskWords selection() const;
    const MaskWords& auxiliaryMask() const { return m_auxiliary; }
    // The flag leaf of an element (0 to 127).
    hmi::param::DerivedLeaf<bool>* flag(int index) const;

    QString label() const override;
    QString longLabel() const override { return label(); }
    QString shortLabel() const override { return label(); }
    QString infoText() const override;
    // Refuses a mask without any element selected.
    bool validate(QString& message) const override;

    // Reads both stored forms. A text with a character other than '0' and '1' among
    // its first 128 is refused (code 4) and the mask stays as it was.
    void fromXml(const QDomElement& element) override;
    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }
    bool altersChildXml() const override { return true; }
    void commit() override;
    void revert() override;
    // The stored text of a mask.
    static QString maskText(const MaskWords& mask);

private:
    void readLegacyXml(const QDomElement& element);
    void store(const MaskWords& mask);

    MaskWords m_auxiliary{};
    MaskWords m_selection{};
    MaskWords m_committed{};
};

class ElementFlag
    : public Defined<hmi::param::DerivedLeaf<bool>, ElementMaskDefinitions, ElementMaskDefinitions::Flag>
{
public:
    ElementFlag(ElementMask* mask, const QString& name, int index);

    int index() const { return m_index; }
    // Selects or deselects the element: true when the mask changed.
    bool setValue(const bool& value) override;
    // Texts with the element's number.
    QString label() const override;
    QString longLabel() const override { return label(); }
    QString shortLabel() const override { return label(); }
    QString infoText() const override;
    // Active while the element's number is within the probe's element count (a count
    // below 0 counts as 0).
    bool isChildActive(const hmi::param::Param* child) const override;
    bool isEditable() const override { return isChildActive(nullptr); }

protected:
    bool recompute() const override;

private:
    int m_index;
};

} // namespace hmi::model
