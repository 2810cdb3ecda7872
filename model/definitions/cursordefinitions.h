#pragma once
// The leaves the cursors build to show what they measure:
// - the difference leaves (`CursorDifferenceA`, `B`, `C`): A − B of two parameters,
//   described as A and titled with a text of their own, never editable;
// - the absolute-difference definitions (`AbsoluteDifference1` to `4`): |first − second|
//   of two input nodes, the first truncated to an int, otherwise described like the
//   difference leaves (the pairs the cursors publish between gates);
// - `TwoReferenceIntLeaf`: an integer leaf computed by its class from two nodes.
// And `TrueFlagLeaf`, the derived flag that is always true.
//
// Every leaf here that reads two nodes is built on `TwoInputLeaf`: without both nodes it
// is invalid and its computation fails, keeping it dirty, instead of reading through a
// null pointer. One placed in a list (the file's derived-node list) leaves that list when
// either node is being removed, so that deleting a cursor drops every value computed
// from it.
//
//     auto* distance = new CursorDifferenceA(cursor, QStringLiteral("dx"), tr("Distance"), &x2, &x1);
//     distance->value(); // x2 - x1

#include "model/definitions/defined.h"
#include "param/derivedleaf.h"

#include <QPointer>

#define VORLAN_CURSOR_DEFINITIONS(X)                                                                                   \
    X(DifferenceA, param::DerivedLeaf<double>)                                                                         \
    X(DifferenceB, param::DerivedLeaf<double>)                                                                         \
    X(DifferenceC, param::DerivedLeaf<double>)                                                                         \
    X(DifferenceCountA, param::DerivedLeaf<qint32>)                                                                    \
    X(DifferenceCountB, param::DerivedLeaf<qint32>)

namespace hmi::model {

struct CursorDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_CURSOR_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

#define VORLAN_DEFINITION_EXTERN(Name, Base) VORLAN_DEFINED_EXTERN(Base, CursorDefinitions, CursorDefinitions::Name)
VORLAN_CURSOR_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

// A derived leaf computed from two nodes that its creator names. The nodes are watched
// through guarded pointers: a node that goes leaves the leaf without it. When a node is
// being removed (its notifications blocked) a leaf whose parent is a list removes itself
// from that list, unless its own notifications are blocked (it is going already); any
// other change of a node makes it compute again at its next read.
template <typename Base>
class TwoInputLeaf : public Base
{
public:
    TwoInputLeaf(param::Param* parent, const QString& name, param::Param* first = nullptr,
                 param::Param* second = nullptr);

    // Watches first and second instead of the nodes before; a node already watched stays.
    void setInputs(param::Param* first, param::Param* second);
    param::Param* first() const { return m_first.data(); }
    param::Param* second() const { return m_second.data(); }
    bool hasInputs() const { return m_first && m_second; }

    // Without both inputs the leaf is invalid, with a message that says so.
    bool validate(QString& message) const override;
    // May delete the leaf (see above): nothing may touch it after this call.
    void dependencyChanged(param::Param* source) override;

protected:
    // The values of both inputs as doubles (unconvertible values give 0.0); false
    // without both inputs.
    bool inputValues(double& first, double& second) const;

private:
    QPointer<param::Param> m_first;
    QPointer<param::Param> m_second;
};

extern template class TwoInputLeaf<param::DerivedLeaf<double>>;
extern template class TwoInputLeaf<param::DerivedLeaf<qint32>>;

// The difference of two parameters A and B, shown as A describes itself, under a title
// of its own. Read-only, whatever A allows. Definition is the leaf's definition: a
// derived double, or a derived int that takes the difference truncated toward zero
// (NaN as 0, beyond the int range its nearest end).
template <typename Definition>
class ForwardedDifferenceLeaf : public TwoInputLeaf<Definition>
{
    using Base = TwoInputLeaf<Definition>;

public:
    ForwardedDifferenceLeaf(param::Param* parent, const QString& name, const QString& text, param::Param* a,
                            param::Param* b);

    param::Param* sourceA() const { return this->first(); }
    param::Param* sourceB() const { return this->second(); }
    QString text() const { return m_text; }

    param::NamedValueList values(bool onlyAccepted) const override;
    QString infoText() const override;
    QString label() const override { return m_text; }
    QString longLabel() const override { return m_text; }
    QString shortLabel() const override { return m_text; }
    QString altLabel() const override { return m_text; }
    bool isEditable() const override { return false; }
    param::Param::Flags flags() const override;
    int unit() const override;
    // Active exactly when A and then B are; B is not asked once A is not.
    bool isChildActive(const param::Param* child) const override;
    // Valid exactly when A and then B are, both told the same message.
    bool validate(QString& message) const override;
    QString noteText() const override;
    int decimals() const override;

protected:
    bool recompute() const override;

private:
    const param::Leaf* leafA() const;

    QString m_text;
};

template <int Index>
using CursorDifferenceLeaf = ForwardedDifferenceLeaf<Defined<param::DerivedLeaf<double>, CursorDefinitions, Index>>;
using CursorDifferenceA = CursorDifferenceLeaf<CursorDefinitions::DifferenceA>;
using CursorDifferenceB = CursorDifferenceLeaf<CursorDefinitions::DifferenceB>;
using CursorDifferenceC = CursorDifferenceLeaf<CursorDefinitions::DifferenceC>;
// The configuration's difference counts: A − B as an int, presented as A.
using DifferenceCount = ForwardedDifferenceLeaf<Defined<param::DerivedLeaf<qint32>, CursorDefinitions,
                                                        CursorDefinitions::DifferenceCountA>>;
using DifferenceCountB = ForwardedDifferenceLeaf<Defined<param::DerivedLeaf<qint32>, CursorDefinitions,
                                                         CursorDefinitions::DifferenceCountB>>;
extern template class ForwardedDifferenceLeaf<Defined<param::DerivedLeaf<double>, CursorDefinitions,
                                                      CursorDefinitions::DifferenceA>>;
extern template class ForwardedDifferenceLeaf<Defined<param::DerivedLeaf<double>, CursorDefinitions,
                                                      CursorDefinitions::DifferenceB>>;
extern template class ForwardedDifferenceLeaf<Defined<param::DerivedLeaf<double>, CursorDefinitions,
                                                      CursorDefinitions::DifferenceC>>;
extern template class ForwardedDifferenceLeaf<Defined<param::DerivedLeaf<qint32>, CursorDefinitions,
                                                      CursorDefinitions::DifferenceCountA>>;
extern template class ForwardedDifferenceLeaf<Defined<param::DerivedLeaf<qint32>, CursorDefinitions,
                                                      CursorDefinitions::DifferenceCountB>>;

extern template class ForwardedDifferenceLeaf<param::DerivedLeaf<double>>;
extern template class ForwardedDifferenceLeaf<param::DerivedLeaf<qint32>>;

// |first − second|; an int result is truncated toward zero. Described as the first node
// and titled with its own text like the difference leaves, but with the names of a plain
// derived leaf. Number only tells the four definitions apart.
template <typename T, int Number>
class AbsoluteDifference : public ForwardedDifferenceLeaf<param::DerivedLeaf<T>>
{
    using Base = ForwardedDifferenceLeaf<param::DerivedLeaf<T>>;

public:
    // Without a text of its own: every label is empty.
    AbsoluteDifference(param::Param* parent, const QString& name, param::Param* first = nullptr,
                       param::Param* second = nullptr)
        : Base(parent, name, QString(), first, second)
    {
    }
    AbsoluteDifference(param::Param* parent, const QString& name, const QString& text, param::Param* first,
                       param::Param* second)
        : Base(parent, name, text, first, second)
    {
    }

protected:
    bool recompute() const override;
};

using AbsoluteDifference1 = AbsoluteDifference<qint32, 1>;
using AbsoluteDifference2 = AbsoluteDifference<double, 2>;
using AbsoluteDifference3 = AbsoluteDifference<double, 3>;
using AbsoluteDifference4 = AbsoluteDifference<double, 4>;
extern template class AbsoluteDifference<qint32, 1>;
extern template class AbsoluteDifference<double, 2>;
extern template class AbsoluteDifference<double, 3>;
extern template class AbsoluteDifference<double, 4>;

// An integer leaf of a cursor, computed by its class from two referenced nodes.
using TwoReferenceIntLeaf = TwoInputLeaf<param::DerivedLeaf<qint32>>;

// A flag that is true after every computation: the base of definitions that only say
// "yes" until a subclass knows better.
class TrueFlagLeaf : public param::DerivedLeaf<bool>
{
public:
    using DerivedLeaf::DerivedLeaf;

    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();

protected:
    bool recompute() const override;
};

} // namespace hmi::model
