#pragma once
// The kinds that draw the data their gate cursors select, the Y axis against the metal
// path. Each reads its gates itself from its view node's two cursor references: the
// cursor it follows (the second gate of its data layout) and the optional second
// reference, whose gate becomes the first gate and the origin of the metal-path axis.
//
//     ThicknessBScanView 4   on CataloguedScanImageView: per shown position the followed
//                            law's A-scan from the first gate's echo to the second's
//     GatedScanViewKind5 5   on BufferedPositionImageView: the same picture
//     GatedScanViewKind6 6   on AlternateViewBase: one line per recorded position of the row
//     ScaledScanView 26      on BufferedPositionImageView: the followed law's A-scans per
//                            shown position, kind 5's record with scales of its own, no gates
//
// What they share (the gates in the record, the dependencies and how their changes reach
// the view, the display switch and colours, the metal-path interval) is GateDrivenState,
// one per view. GUI thread; the tree is read under its lock, after the view lock.

#include "views2d/alternateviewbase.h"
#include "views2d/positionimageviews.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>

namespace hmi::param {
class Param;
class StampParam;
} // namespace hmi::param

namespace hmi::model {
class ExtendedCursorNode;
class ViewNode;
} // namespace hmi::model

namespace hmi::views2d {

// What a gate cursor hands the data layout: its first and last points' samples, the
// first point's level (percent of full scale), its detection mode and its absolute flag.
struct GateCursorValues
{
    int start = 0;
    int end = 0;
    double level = 0.0;
    int mode = 0;
    bool absolute = false;
};

// The gate a reference designates; null for none or a cursor that is no gate (kind 5).
// Caller holds the tree lock.
hmi::model::ExtendedCursorNode* gateCursorNode(hmi::param::Param* target);
// The gate's values: the last point is the one at point count - 1, so a gate of one point
// starts and ends on it. Caller holds the tree lock.
GateCursorValues gateCursorValues(const hmi::model::ExtendedCursorNode& gate);
// Writes the gate into a slot: start and end, the level as a sample code at levelFactor
// codes per percent (as the A-scan's gate takes it: halves rounded up, held to 16 bits),
// the mode (a crossing for detection mode 1, a peak for every other value) and the
// absolute flag. The present flag is the caller's.
void fillGateSlot(GateSlot& slot, const GateCursorValues& gate, double levelFactor);

// The law the followed cursor's first point stands on into the record's selected beam,
// while the view node's law-override switch is on; otherwise, and without the cursor, the
// record keeps its beam. Takes the tree lock.
void applyLawOverride(ViewBase& view, DataLayoutRecord& record);

// The pixels a point of the Thickness B-scan moves back along the metal path while the
// path counts from the first gate: the share of the line before the gate's start
// (gateStart over samplesPerLine) of the image's extent along the samples, rounded half
// up; false, shift untouched, where that gives no int (no samples, no number).
bool gateOriginShift(int extent, int gateStart, int samplesPerLine, int& shift);

// Where kinds 5 and 26 show a measured point: the line of its scan position in the
// composed picture and the sample its depth gives along its law (pixelOfScanDepth),
// mirrored as the view mirrors; x and y kept where the picture has no lines yet or the
// point gives no pixel.
void depthMeasurementToPixel(ScanImageView& view, const hmi::model::CursorMeasurements& point, int& x, int& y);

class GateDrivenState : public QObject
{
    Q_OBJECT
public:
    static constexpr int colourCount = 4;
    static constexpr char configStampName[] = "gateConfigStamp";
    static constexpr char displayStampName[] = "gateDisplayStamp";

    // registration is what a change of the gates runs to follow them again: the kind's
    // own registration, or only registerGateDependencies; reapply the kind's
    // applyConfiguration, run when the second gate comes or goes.
    GateDrivenState(ViewBase* view, std::function<void()> registration, std::function<void()> reapply);
    ~GateDrivenState() override;

    // The end of the kinds' construction: the display switch followed and copied, the
    // gates followed once, the data asked for. Throws what the tree throws when the view
    // node is gone.
    void start();
    // The gates', colours' and display switch's leaves become the sources of the
    // configuration stamp, replacing the earlier ones; hasSecondaryGate follows the second
    // reference.
    void registerGateDependencies();
    // The record's gates, selected law, law order and the view's colours.
    void fillRecord(DataLayoutRecord& record);
    // The value interval of a screen axis: the metal path along the samples (vertical for
    // orientations 0 and 1, horizontal for 2 and 3), counted from the first gate's start
    // while there is one; the Y axis along the positions. An orientation outside 0 to 3
    // leaves the outputs.
    void valueRange(bool horizontal, float& low, float& high);
    // The Y axis's interval: axisValueRange unless the kind lays its positions otherwise.
    void setScanAxisRange(AxisRange range) { m_scanRange = range; }

    bool hasSecondaryGate() const { return m_hasSecondaryGate; }
    bool displayFlag() const { return m_displayFlag; }
    // The four colours, 0xRRGGBB or -1 for none, as the last record read them.
    std::array<qint32, colourCount> colours() const { return m_colours; }
    // How often a change of the second gate's presence re-applied the configuration.
    int reapplications() const { return m_reapplications; }
    hmi::param::StampParam* configStamp() const { return m_configStamp.get(); }
    hmi::param::StampParam* displayStamp() const { return m_displayStamp.get(); }

public slots:
    void slotConfigChanged();
    void slotDisplayChanged();

private:
    // The view node; null once it is gone. Caller holds the tree lock.
    hmi::model::ViewNode* node() const;
    void readDisplayFlag();

    ViewBase* m_view;
    std::function<void()> m_registration;
    std::function<void()> m_reapply;
    std::unique_ptr<hmi::param::StampParam> m_configStamp;
    std::unique_ptr<hmi::param::StampParam> m_displayStamp;
    bool m_hasSecondaryGate = false;
    bool m_displayFlag = false;
    std::array<qint32, colourCount> m_colours{{0, 0, 0, 0}};
    int m_reapplications = 0;
    AxisRange m_scanRange = &axisValueRange;
};

// What the three gate-driven kinds override alike over their different bases: the record
// filled from the gates after the base's, the metal-path interval, and the gates' state,
// which the kind makes in its constructor (startGates) once its base is built.
template <typename Base>
class GateDrivenView : public Base
{
public:
    GateDrivenState& gates() { return *m_gates; }
    void readDataLayout(DataLayoutRecord& record) override
    {
        Base::readDataLayout(record);
        m_gates->fillRecord(record);
    }
    void horizontalValueRange(float& low, float& high) override { m_gates->valueRange(true, low, high); }
    void verticalValueRange(float& low, float& high) override { m_gates->valueRange(false, low, high); }

protected:
    using Base::Base;
    // registration: what a change of the gates runs to follow them again.
    void startGates(std::function<void()> registration)
    {
        m_gates = std::make_unique<GateDrivenState>(this, std::move(registration), [this] { this->applyConfiguration(); });
        m_gates->start();
    }
    // Null until the kind's constructor made it: the base's construction may ask.
    bool displayFlag() const { return m_gates && m_gates->displayFlag(); }
    bool hasSecondaryGate() const { return m_gates && m_gates->hasSecondaryGate(); }

    std::unique_ptr<GateDrivenState> m_gates;
};

// The Thickness B-scan: per shown position of the followed cursor's index row the A-scan
// of the selected law between the echoes of its two gates, from the first gate's echo on
// (the whole A-scan without a second gate); the metal path counts from the first gate's
// start while the second reference holds a gate.
class ThicknessBScanView : public GateDrivenView<CataloguedScanImageView>
{
public:
    static constexpr int typeCode = 4;
    static constexpr int measurementCodes[2] = {3, 7};
    ThicknessBScanView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~ThicknessBScanView() override;

    // The scan image base's dependencies; the gates' are followed by the state.
    void registerDependencies() override;
    void applyConfiguration() override;
    QList<MeasurementBinding> boundMeasurements() const override { return measurementBindings(measurementCodes); }
    // The base's styles, the metal path shown as depth (ZAxis) whose view flag says
    // whether it counts from the first gate.
    hmi::model::StyleHandle horizontalAxisStyle() const override;
    hmi::model::StyleHandle verticalAxisStyle() const override;
    // The amplitudes of the shown lines; a failed save tells the user.
    bool exportToCsv(const QString& fileName) override;
    QList<qint64> neededFrames() override { return cursorRowFrames(); }
    // The line of the point's position and its sample, as the metal-path scan places
    // them; while the metal path counts from the first gate, moved back by the share
    // before the gate's start (gateOriginShift).
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;
    // The positions the picture shows (the layout count report).
    int positionsShown() const { return m_positionsShown; }

protected:
    void fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength) override;
    // The picture only while the display switch is on; the image is cleared either way.
    void addDataRoutines(RenderPlan& plan) override;

private:
    hmi::model::StyleHandle rulerStyle(hmi::model::StyleHandle style) const;

    int m_positionsShown = 0;
};

class GatedScanViewKind5 : public GateDrivenView<BufferedPositionImageView>
{
public:
    static constexpr int typeCode = 5;
    GatedScanViewKind5(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~GatedScanViewKind5() override;

    void registerDependencies() override;
    // Under the view lock: the base's, the sample array, the buffer rule.
    void applyConfiguration() override;
    QList<qint64> neededFrames() override { return cursorRowFrames(); }
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override
    {
        depthMeasurementToPixel(*this, point, x, y);
    }
    // The picture's routine while the display switch is on: the composed lines with the
    // second layout mode off, the positions' bands of the orientation with it on.
    static RenderLayer pictureRoutine(bool modeOn, int orientation);

protected:
    void fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength) override;
    void addDataRoutines(RenderPlan& plan) override;
};

class GatedScanViewKind6 : public GateDrivenView<AlternateViewBase>
{
public:
    static constexpr int typeCode = 6;
    GatedScanViewKind6(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~GatedScanViewKind6() override;

    void registerDependencies() override;
    // Under the view lock: the base's.
    void applyConfiguration() override;
    // The picture's routine: the plain amplitudes with the display switch off, the
    // amplitudes under the view's threshold with it on and two-byte samples, none otherwise.
    static RenderLayer stripRoutine(bool display, bool twoByteSamples);
    // The point's scan index as the pixel along the positions, its sample across them at
    // the share of a line one pixel shows (pixelOfRawScanShiftedSample), mirrored as the
    // view mirrors; x and y kept without a picture or extent.
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;

protected:
    // Cleared, then the picture's routine.
    void addDataRoutines(RenderPlan& plan) override;
    void fillCursorBuffer1(StageRecord& record) override { fillRowSource(record); }
    // The data layout with the gates, then one line of the selected law per frame.
    void fillCursorBuffer2(StageRecord& record) override;
    void fillCursorRequest(StageRecord& record) override { fillRowRequest(record); }
};

// The scaled Y-axis view: the followed law's A-scan of each shown position of the cursor's
// index row along the metal path, drawn by kind 5's record with its own four scales.
class ScaledScanView : public BufferedPositionImageView
{
public:
    static constexpr int typeCode = 26;
    static constexpr int measurementCodes[2] = {3, 7};
    // The render record's scales; the base's are all 1.
    static constexpr float recordScales[4] = {1.0f, 1.0f / 3.0f, 3.0f, 1.0f};
    ScaledScanView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~ScaledScanView() override;

    // Under the view lock: the base's, the sample array, the buffer rule.
    void applyConfiguration() override;
    void readDataLayout(DataLayoutRecord& record) override;
    QList<MeasurementBinding> boundMeasurements() const override { return measurementBindings(measurementCodes); }
    QList<qint64> neededFrames() override { return cursorRowFrames(); }
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override
    {
        depthMeasurementToPixel(*this, point, x, y);
    }

protected:
    void fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength) override;
};

} // namespace hmi::views2d
