#pragma once
// Values a view follows from its file's inspection settings: the lower or the upper end
// of the inspection's probe range (useFirstSource chooses), passed through the owning
// node's mapping. The value, and the limits with it, are computed again at the first read
// after the chosen end changed.
//
//     auto* low = new InspectionLinkedLabelledValue(view, QStringLiteral("rangeLow"), inspection, true);
//     const double* shown = low->valuePointer();   // the view's painting reads it there
//
// The inspection node is held by a guarded pointer: once it is gone the value is no longer
// computed (it keeps its last value and stays due) and the limits are the leaf's own.

#include "model/definitions/parametertraits.h"
#include "param/derivedleaf.h"

#include <QPointer> // guarded source

namespace hmi::model {

class InspectionNode;

// A node that owns linked values and maps the inspection's value into its own.
class InspectionValueOwner
{
public:
    virtual ~InspectionValueOwner() = default;
    virtual double convert(double value) const = 0;
};

// Id tells the twins apart: each has a class name, and so a type path, of its own.
template <int Id>
class InspectionLinkedLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    InspectionLinkedLeaf(hmi::param::Param* parent, const QString& name, InspectionNode* source,
                         bool useFirstSource);

    bool useFirstSource() const { return m_useFirstSource; }
    // Null once the inspection node is gone.
    InspectionNode* source() const { return m_source.data(); }
    // The owner's mapping (InspectionValueOwner) of a source value; the value itself under
    // another owner.
    double convert(double value) const;

    Flags flags() const override { return Flags(0x77); }
    // Offered for editing while active, whatever the write protection: its editors show
    // the linked range, which the inspection settings change.
    bool isEditable() const override { return isChildActive(nullptr); }
    // The value is computed, never set: a variant write is refused without a word.
    bool setFromVariant(const QVariant& /*value*/) override { return false; }
    // Adds to the owning file's reference list a read-only reference to this value that
    // goes with it, named referencePrefix, index and this value's name, and commits the
    // list; true when it did. Nothing, and false, for a file that is not an open file of
    // the files section. A reference the list refuses (its name is taken) is logged,
    // nothing is added and the answer is false; whatever else goes wrong on the way leaves
    // the list as it was too. Throws what findOwningFile throws for a value in no file.
    bool publishReference(int index) const;
    static constexpr char referencePrefix[] = "reference";
    // The chosen end's limits, mapped like the value; the leaf's own without a source.
    double minimum() const override;
    double maximum() const override;
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();

protected:
    // False, and the value kept, without a source.
    bool recompute() const override;

private:
    hmi::param::DerivedLeaf<double>* chosenSource() const;

    QPointer<InspectionNode> m_source;
    bool m_useFirstSource;
};

extern template class InspectionLinkedLeaf<0>;
extern template class InspectionLinkedLeaf<1>;

using InspectionLinkedValue = InspectionLinkedLeaf<0>;
using InspectionLinkedValueB = InspectionLinkedLeaf<1>;

// The linked value a view node shows by name: its texts say which end it follows, and the
// view's painting reads the value where it is stored.
class InspectionLinkedLabelledValue : public InspectionLinkedValueB, public ParameterTraits
{
    Q_OBJECT
public:
    using InspectionLinkedValueB::InspectionLinkedValueB;

    QString label() const override;
    QString infoText() const override;
    // The stored value, as the last read computed it.
    const double* valuePointer() const { return &storedValue(); }

    int displayKind() const override { return 0; }
    QString qualifiedLabel() const override { return label(); }
    QString unitText() const override;

    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();
};

} // namespace hmi::model
