#pragma once
// A reference of a scan with a derived text: the name of the frequency band of the
// probe the scan references, recomputed whenever that probe's frequency changes.
// Configuration files create it by name ("model::ScanTextRef", registered with the
// model's types); when its band request reads the marker, the band name is written
// with it.
//
//     QString band = ScanTextRef::text(node); // throws (code 1) for another class

#include "model/document/modeltypes.h"
#include "param/derivedleaf.h"
#include "param/paramref.h"
#include "param/typeregistry.h"

#include <QMap>
#include <QPair>
#include <QPointer>

namespace hmi::model {

class ScanTextRef;

// The ten probe frequency bands (Hz), by name; a frequency outside every band has none.
struct ProbeBand
{
    const char* name;
    double lower;
    double upper;
};
inline constexpr ProbeBand probeBands[] = {
    {"band00_5MHz", 0.25e6, 0.75e6}, {"band01MHz", 0.75e6, 1.5e6},  {"band02_25MHz", 1.5e6, 3.0e6},
    {"band03_5MHz", 3.0e6, 4.25e6},  {"band05MHz", 4.25e6, 6.25e6}, {"band07_5MHz", 6.25e6, 8.75e6},
    {"band10MHz", 8.75e6, 12.5e6},   {"band15MHz", 12.5e6, 17.5e6}, {"band20MHz", 17.5e6, 22.5e6},
    {"band25MHz", 22.5e6, 30.0e6},
};
static_assert(std::size(probeBands) == 10);
// The bands in name order.
const QMap<QString, QPair<double, double>>& probeBandMap();
// The first band, in name order, holding value (bounds included); empty when none does.
QString probeBandName(double value);

// The derived text of a ScanTextRef.
class ScanTextLeaf : public hmi::param::DerivedLeaf<QString>
{
public:
    ScanTextLeaf(ScanTextRef* owner, const QString& name);

protected:
    bool recompute() const override;

private:
    ScanTextRef* m_owner;
};

class ScanTextRef : public hmi::param::ParamRef
{
    Q_OBJECT
public:
    static constexpr char storedClassName[] = "model::ScanTextRef";
    static constexpr char textLeafName[] = "text";
    // The child of the scan's probe whose band the text names.
    static constexpr char probeValuePath[] = "frequency";
    static constexpr char bandRequestAttribute[] = "bandRequest";
    static constexpr char bandAttribute[] = "band";
    static constexpr char bandMarker[] = "auto";

    // The parent is a scan list element; outside one the text stays empty.
    ScanTextRef(hmi::param::Param* parent, const QString& name);
    ~ScanTextRef() override;

    // The text of a ScanTextRef, recomputed when dirty; throws (code 1) for any other node.
    static QString text(hmi::param::Param* node);
    // The band of the scan's probe; empty without one.
    QString bandName() const;
    ScanTextLeaf& textLeaf() { return m_text; }
    bool isBound() const { return m_bound; }
    QString bandRequest() const { return m_bandRequest; }
    void setBandRequest(const QString& request) { m_bandRequest = request; }

    // The reference and its text depend on each other: a change that comes back round
    // to the reference while it passes one on stops there.
    void dependencyChanged(hmi::param::Param* source) override;
    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }
    void fromXml(const QDomElement& element) override;
    QString typeTag() const override;
    QString className() const override;

private:
    hmi::param::Param* probeValue() const;

    ScanTextLeaf m_text;
    bool m_bound = false;
    bool m_passingOn = false;
    // The scan's probe reference the text is bound through; guarded, the scan may go first.
    QPointer<hmi::param::ParamRef> m_probeRef;
    QString m_bandRequest;
};

// How ScanTextRef is registered: the row of the model's types (node-type registry,
// stored name, creator).
const ModelTypeRow& scanTextRefRegistration();

} // namespace hmi::model
