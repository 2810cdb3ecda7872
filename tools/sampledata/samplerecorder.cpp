#include "tools/sampledata/samplerecorder.h"

#include "tools/sampledata/acquisitionlayout.h"

#include "base/exception.h"
#include "base/valuestore.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/pathgeometrynode.h"
#include "model/config/probelist.h"
#include "model/config/probeplacementnode.h"
#include "model/config/probetypes.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/document/modeltypes.h"
#include "model/document/rootsection.h"
#include "model/worker/modelworkerthread.h"
#include "model/worker/replayunit.h"
#include "model/worker/unitrecords.h"
#include "param/deventry.h"
#include "param/devsection.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace sampledata {

namespace {

using namespace hmi;
using namespace hmi::model;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

// A run of a few hundred frames takes a second or two; the limit only keeps a broken run
// from hanging the build.
const int runTimeoutMs = 300000;

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Sets a value through the node's own setter; a refusal, or a value that reads back
// otherwise, is a failure.
void setValue(Param* node, const QVariant& value, const char* what)
{
    if (!node)
        fail(QStringLiteral("The configuration has no %1").arg(QLatin1String(what)));
    node->setFromVariant(value);
    const QVariant stored = node->toVariant();
    bool same = stored == value;
    if (!same && stored.canConvert<double>() && value.canConvert<double>())
        same = std::fabs(stored.toDouble() - value.toDouble()) <= 1e-9 * std::max(1.0, std::fabs(value.toDouble()));
    if (!same)
        fail(QStringLiteral("The configuration refused %1 = %2 (it holds %3)")
                 .arg(QLatin1String(what), value.toString(), stored.toString()));
}

// The single-beam scan that fires and listens with one probe, and the pitch-catch scan
// that fires with its first probe and listens with its second.
constexpr int conventionalScanKind = 2;
constexpr int tofdScanKind = 3;
// The skew that turns a probe's beam along the plate (the encoder's axis).
constexpr double skewAlongPlate = 90.0;

// The array's middle, from the model's own laws: every sectorial law fires the whole array,
// so its aperture centre is the array's middle. Its x along the plate from the probe's
// reference point (the point the probe's position places, the wedge's own) and its height
// above the part; nothing while the laws cannot be computed.
struct ArrayCentre
{
    double x = 0.0;
    double height = 0.0;
};

std::optional<ArrayCentre> arrayCentreOf(const ScanNode& scan, const WedgeNode& wedge)
{
    hmi::param::ParamSys::commitPending();
    const WedgeContactGeometry* geometry = pathGeometryOf(scan);
    if (!geometry || geometry->status().code != hmi::geometry::focal::Success || geometry->record()->laws.isEmpty())
        return std::nullopt;
    const auto centre = geometry->record()->laws.first().sides[1].apertureCentre;
    return ArrayCentre{centre.x() - wedge.referencePoint.value().x, -centre.z()};
}

// Places the array's middle where the plate's description puts it: `wedgeHeight` above the
// part through the wedge's element height (the slope's height under the array's start),
// and `arrayCentreX` ahead of the probe's reference point through the array's offset along
// the wedge. How each moves the middle follows the probe's elements and the wedge's
// geometry, as the model places them, so both are found from the model's own laws: each
// value moves the middle in a straight line, and a few secant steps settle it.
void placeArrayCentre(const ScanNode& scan, WedgeNode& wedge, const PlateSetup& setup)
{
    // First as if the middle lay half the array's length up the slope: near enough to keep
    // every element inside the block, where the model computes laws.
    const double halfArray = 0.5 * setup.elements * setup.pitch;
    setValue(&wedge.elementHeight,
             setup.wedgeHeight - halfArray * std::sin(setup.wedgeAngle * 3.14159265358979323846 / 180.0),
             "wedge element height");
    std::optional<ArrayCentre> placed = arrayCentreOf(scan, wedge);
    if (!placed)
        fail(QStringLiteral("The model computes no laws for the scan"));
    double offset = wedge.primaryOffsetInput.value();
    double lastOffset = offset;
    double lastX = placed->x;
    // Until a second point gives the slope: the offset taken along the plate.
    double slope = 1.0;
    for (int step = 0; step < 20; ++step) {
        const bool xPlaced = std::fabs(placed->x - setup.arrayCentreX) <= 1e-6;
        const bool heightPlaced = std::fabs(placed->height - setup.wedgeHeight) <= 1e-6;
        if (xPlaced && heightPlaced)
            return;
        if (!xPlaced) {
            // The wedge keeps the array's start on the block: an offset inside its margin
            // moves nothing, and the step grows until the middle moves.
            double change = 0.0;
            if (offset != lastOffset && placed->x == lastX) {
                change = std::copysign(std::max(1.0, 2.0 * std::fabs(offset - lastOffset)), setup.arrayCentreX - placed->x);
            } else {
                if (offset != lastOffset)
                    slope = (placed->x - lastX) / (offset - lastOffset);
                change = (setup.arrayCentreX - placed->x) / slope;
            }
            lastOffset = offset;
            lastX = placed->x;
            offset += change;
            setValue(&wedge.primaryOffsetInput, offset, "array offset along the wedge");
        }
        if (!heightPlaced)
            setValue(&wedge.elementHeight, wedge.elementHeight.value() + setup.wedgeHeight - placed->height,
                     "wedge element height");
        placed = arrayCentreOf(scan, wedge);
        if (!placed)
            fail(QStringLiteral("The model computes no laws for the scan"));
    }
    fail(QStringLiteral("The array's middle lies at %1 mm, %2 mm above the part, not at %3 mm, %4 mm above")
             .arg(placed->x)
             .arg(placed->height)
             .arg(setup.arrayCentreX)
             .arg(setup.wedgeHeight));
}

ProbeNode* addProbe(ConfigNode* config, const char* className, const PlateSetup& setup)
{
    auto* probe = dynamic_cast<ProbeNode*>(config->probes()->appendElement(QLatin1String(className)));
    if (!probe)
        fail(QStringLiteral("The configuration cannot take a probe of class %1").arg(QLatin1String(className)));
    setValue(probe->definition(ProbeDefinitions::Frequency), setup.frequency * 1.0e6, "probe frequency");
    return probe;
}

// The wedge class that keeps its incidence angle (the probe's own wedge has no angle of
// its own, nor stores one), of the plate's wedge material.
WedgeNode* setAngledWedge(ProbeNode* probe, const PlateSetup& setup, double angle, int waveMode)
{
    WedgeList* wedges = probe->wedgeList();
    wedges->changeElementType(wedges->first(), RotatedWedge::staticClassName());
    WedgeNode* wedge = probe->wedge();
    if (!dynamic_cast<RotatedWedge*>(wedge))
        fail(QStringLiteral("The probe does not take an angled wedge"));
    setValue(&wedge->velocity, setup.wedgeVelocity * 1000.0, "wedge velocity");
    setValue(&wedge->waveMode, waveMode, "wedge wave mode");
    setValue(&wedge->wedgeAngle, angle, "wedge angle");
    setValue(&wedge->length, setup.wedgeLength, "wedge length");
    setValue(&wedge->height, setup.wedgeBlockHeight, "wedge height");
    return wedge;
}

// The scan's wave mode is the plate's: shear for the sectorial laws, else longitudinal.
ScanNode* addScan(ConfigNode* config, int kind, ProbeNode* probe, const PlateSetup& setup)
{
    ScanNode* scan = scanOf(config->scans()->appendElement(scanClassNameForKind(hmi::param::ScanKind(kind))));
    if (!scan)
        fail(QStringLiteral("The configuration cannot take a scan of kind %1").arg(kind));
    if (!scan->probeRef().setChildName(probe->objectName()) && scan->probeRef().target() != probe)
        fail(QStringLiteral("The scan does not take the probe %1").arg(probe->objectName()));
    setValue(scan->child(13), setup.scanType == ScanType::Sectorial ? 1 : 0, "scan wave mode");
    return scan;
}

// The scan's window: the sampling rate, and the range and start that give the sample
// count and t0.
void setScanWindow(ScanNode* scan, const PlateSetup& setup)
{
    const int rateIndex = int(std::find(std::begin(samplingRates), std::end(samplingRates), setup.samplingRate)
                              - std::begin(samplingRates));
    setValue(scan->child(11), rateIndex, "sampling rate");
    // The point count is (2·range / velocity) in microseconds times the rate, one more, and
    // rounded up to four: a range of samples − 1 gives the samples asked for.
    const double velocity = setup.partVelocity() * 1000.0;
    const double range = double(setup.samples - 1) * velocity * double(ScanNode::timeScale) / (2.0 * setup.samplingRate);
    setValue(scan->child(34), range, "scan range");
    // The window's start as the scan keeps it: a sound path at the same velocity.
    const double start = setup.windowStart * setup.partVelocity() / 2.0;
    setValue(scan->child(33), start, "scan start");
}

// One linear-array probe (through its wedge, or in contact) and one phased-array scan of
// all its elements: the sectorial laws sweep the angles with the whole array, the linear
// laws step an aperture along it at one angle.
void buildPhasedArray(ConfigNode* config, const PlateSetup& setup)
{
    ProbeNode* probe = addProbe(config, LinearArrayProbe::storedClassName, setup);
    setValue(probe->definition(ProbeDefinitions::ElementCountPrimary), setup.elements, "element count");
    setValue(probe->definition(ProbeDefinitions::PitchPrimary), setup.pitch, "pitch");
    WedgeNode* wedge = setup.inContact() ? probe->wedge() : setAngledWedge(probe, setup, setup.wedgeAngle, 1);

    const int kind = setup.inContact() ? ScanNodeVariantA::kindCode : 0;
    auto* scan = dynamic_cast<ScanNodeCommon*>(addScan(config, kind, probe, setup));
    if (!scan)
        fail(QStringLiteral("The scan of kind %1 is no phased-array scan").arg(kind));
    for (int child : {52, 54})
        setValue(scan->ScanNode::child(child), 0, "first element");
    for (int child : {53, 55})
        setValue(scan->ScanNode::child(child), setup.elements - 1, "last element");
    // The echo model follows each law's ray alone; the laws are focused at the back
    // wall's depth, beyond every hole, where no law's focal point lies in the wedge.
    setValue(&scan->scanMode, QVariant::fromValue(ScanModeLeaf::Mode(2)), "focusing");
    setValue(&scan->modeValue, setup.thickness, "focal depth");
    if (auto* sweep = dynamic_cast<ScanNodeVariantB*>(scan)) {
        setValue(&sweep->rangeStep, setup.angleStep, "angle step");
        setValue(&sweep->rangeEnd, setup.lastAngle, "last angle");
        setValue(&sweep->rangeStart, setup.firstAngle, "first angle");
    } else if (auto* stepping = dynamic_cast<ScanNodeVariantA*>(scan)) {
        setValue(&stepping->countSelector(), QVariant::fromValue(hmi::param::ScanPresetEnum(setup.apertureElements)),
                 "aperture");
        setValue(&stepping->countedValue, 0.0, "steering angle");
        setValue(&stepping->countedOption, false, "half steps");
    }
    setScanWindow(scan, setup);
    if (!setup.inContact())
        placeArrayCentre(*scan, *wedge, setup);
}

// One single-element probe in contact and a single-beam scan (kind 2) that fires and
// listens with it alone, straight down.
void buildConventional(ConfigNode* config, const PlateSetup& setup)
{
    ProbeNode* probe = addProbe(config, SingleElementProbe::storedClassName, setup);
    setValue(probe->definition(ProbeDefinitions::ElementSizePrimary), setup.elementSize, "element size");
    ScanNode* scan = addScan(config, conventionalScanKind, probe, setup);
    setScanWindow(scan, setup);
}

// The TOFD pair: two single-element probes in contact, the transmitter half the separation
// behind the probe's position facing along the plate, the receiver placed from it the
// separation ahead and facing back (the placement's relative mode 0), and a pitch-catch
// scan (kind 3) that fires with the first and listens with the second.
void buildTofd(ConfigNode* config, const PlateSetup& setup)
{
    ProbeNode* transmitter = addProbe(config, SingleElementProbe::storedClassName, setup);
    ProbeNode* receiver = addProbe(config, SingleElementProbe::storedClassName, setup);
    for (ProbeNode* probe : {transmitter, receiver})
        setValue(probe->definition(ProbeDefinitions::ElementSizePrimary), setup.elementSize, "element size");
    setValue(&transmitter->beam()->skew, skewAlongPlate, "transmitter skew");
    setValue(&transmitter->beam()->scanOffset, -setup.probeSeparation / 2.0, "transmitter scan offset");
    ProbePlacementNode* placement = receiver->beam();
    if (!placement->referenceProbe.setChildName(transmitter->objectName()))
        fail(QStringLiteral("The receiver cannot be placed from the transmitter"));
    setValue(&placement->relativeMode, 0, "receiver placement mode");
    setValue(&placement->separation, setup.probeSeparation, "probe separation");

    ScanNode* scan = addScan(config, tofdScanKind, transmitter, setup);
    if (!scan->secondProbeRef().setChildName(receiver->objectName()) && scan->secondProbeRef().target() != receiver)
        fail(QStringLiteral("The scan does not listen with the probe %1").arg(receiver->objectName()));
    setScanWindow(scan, setup);
    // The depth the views read off the pair's times follows the separation the scan sees.
    auto* pair = dynamic_cast<ScanNodeVariantC*>(scan);
    const double separation = pair ? pair->probeSeparation.value() : qQNaN();
    if (!(std::fabs(separation - setup.probeSeparation) <= 1e-3))
        fail(QStringLiteral("The scan sees its probes %1 mm apart, not %2 mm").arg(separation).arg(setup.probeSeparation));
}

void buildConfiguration(ConfigNode* config, const PlateSetup& setup, const QString& unitName)
{
    ParamSysLocker locker(false);
    PartNode* part = config->part();
    setValue(part->thickness(), setup.thickness, "part thickness");
    setValue(part->definition(PartDefinitions::LongitudinalVelocity), setup.longitudinalVelocity * 1000.0,
             "longitudinal velocity");
    setValue(part->definition(PartDefinitions::ShearVelocity), setup.shearVelocity * 1000.0, "shear velocity");

    // The probes and one scan: the unit's rows are laid out for exactly these.
    for (Param* scan : config->scans()->children())
        config->scans()->removeElement(scan);
    for (Param* probe : config->probes()->children())
        config->probes()->removeElement(probe);
    switch (setup.scanType) {
    case ScanType::Sectorial:
    case ScanType::Linear:
        buildPhasedArray(config, setup);
        break;
    case ScanType::Conventional:
        buildConventional(config, setup);
        break;
    case ScanType::Tofd:
        buildTofd(config, setup);
        break;
    }

    EncoderSetupNode* encoder = config->encoderSetup();
    // An encoded run: the unit record then carries the restart flag modes 3 and 4 need.
    setValue(encoder->mode(), QVariant::fromValue(hmi::param::EncoderModeEnum(1)), "encoder mode");
    EncoderAxisNode* axis = encoder->scanAxis();
    setValue(axis->start(), 0.0, "scan axis start");
    setValue(axis->step(), setup.positionStep, "scan axis step");
    setValue(axis->length(), setup.positionStep * setup.positions, "scan axis length");

    auto* entry = dynamic_cast<hmi::param::DevEntry*>(hmi::param::devSection()->addElement(unitName, QString()));
    if (!entry)
        fail(QStringLiteral("The device %1 cannot be listed").arg(unitName));
    entry->offline.setValue(false);
    if (!config->inspection()->devReference()->setChildName(unitName))
        fail(QStringLiteral("The file does not take the device %1").arg(unitName));
}

// The scan's stream as the unit will be given it.
ScanStreamSpec onlyStream(ConfigNode* config)
{
    const QVector<ScanStreamSpec> streams = scanStreams(*config->scans());
    if (streams.size() != 1)
        fail(QStringLiteral("The configuration gives %1 streams, not one").arg(streams.size()));
    return streams.first();
}

bool waitFor(const std::function<bool()>& condition, const QDeadlineTimer& deadline)
{
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void setRunState(FileWorkerNode* worker, int state)
{
    ParamSysLocker locker(false);
    worker->runState()->setValue(state);
}

void writeUnitFile(const QString& path, const PlateSetup& setup, std::uint64_t seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    try {
        writeUnitData(setup, seed, file);
    } catch (const std::runtime_error&) {
        fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
    if (!file.flush())
        fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

// The recording holds one block per position, at cells 0 to positions − 1.
void checkRecording(const QString& path, int positions)
{
    ValueStore saved(path, ValueStore::ReadOnly);
    QList<qint64> ids = saved.blockIds();
    std::sort(ids.begin(), ids.end());
    for (int k = 0; k < positions; ++k) {
        if (ids.value(k, -1) != k || ids.size() != positions)
            fail(QStringLiteral("%1 holds %2 blocks, not one for each of the %3 positions")
                     .arg(path)
                     .arg(ids.size())
                     .arg(positions));
    }
}

} // namespace

ModelSession::ModelSession()
{
    hmi::param::registerParamCore();
    installFilesSection();
    installRootSection();
    hmi::param::initParamSys();
    registerModelTypes();
}

ModelSession::~ModelSession()
{
    closeAllFiles();
    hmi::param::deinitParamSys();
}

SampleFiles SampleFiles::in(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    return {dir.absoluteFilePath(name + QStringLiteral(".kdu")),
            dir.absoluteFilePath(name + QLatin1Char('.') + QLatin1String(FileNode::configSuffix)),
            dir.absoluteFilePath(name + QLatin1Char('.') + QLatin1String(FileNode::dataSuffix))};
}

void recordSample(const PlateSetup& requested, std::uint64_t seed, const SampleFiles& files)
{
    PlateSetup setup = requested;
    for (const QString& path : {files.unitData, files.configuration, files.data}) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            fail(QStringLiteral("Cannot make the folder of %1").arg(path));
    }
    try {
        // Registered before the parameter system starts; it outlives the system. Its name
        // is stored as an XML element's name with the file's device.
        const QString unitName = QStringLiteral("sampleReplay");
        auto unit = std::make_unique<ReplayUnit>(unitName, files.unitData);
        QVector<std::pair<int, int>> positions;
        for (int k = 0; k < setup.positions; ++k)
            positions.append({toCounts(setup.positionOf(k)), 0});
        unit->setPositionTable(positions);
        unit->setFrameLimit(setup.positions);
        // A recording of a file, not of an instrument: the frames need no real-time pacing.
        unit->setPaced(false);

        ModelSession session;
        FileNode* file = nullptr;
        {
            ParamSysLocker locker(false);
            file = dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
        }
        if (!file)
            fail(QStringLiteral("No file can be made"));
        ConfigNode* config = file->config();
        buildConfiguration(config, setup, unitName);
        const ScanStreamSpec stream = onlyStream(config);
        const int laws = int(focalLaws(setup).size());
        if (stream.laws != laws || stream.sampleCount != quint32(setup.samples))
            fail(QStringLiteral("The scan gives %1 laws of %2 samples, the plate %3 of %4")
                     .arg(stream.laws)
                     .arg(stream.sampleCount)
                     .arg(laws)
                     .arg(setup.samples));
        file->saveAs(files.configuration, false);
        writeUnitFile(files.unitData, setup, seed);

        FileWorkerNode* worker = file->worker();
        const QDeadlineTimer deadline(runTimeoutMs);
        setRunState(worker, FileWorkerNode::Recording);
        const quint64 last = quint64(setup.positions);
        if (!waitFor([&] { return worker->currentFrame().id() >= last || worker->runState()->value() == 0; },
                     deadline))
            fail(QStringLiteral("The recording did not reach position %1").arg(setup.positions - 1));
        setRunState(worker, FileWorkerNode::Stopped);
        if (!waitFor([&] {
                return worker->recorder()->isUnprepared() && !file->scratchStore()->isOpen() && worker->isIdle();
            },
                     deadline))
            fail(QStringLiteral("The recording did not close"));
        // The sheet the recording opens on, kept with its data.
        {
            const QByteArray layout = acquisitionLayout(setup.scanType, *file, files.data);
            ParamSysLocker locker;
            file->setSecondBlock(layout);
        }
        file->saveAs(files.data, false);
        checkRecording(files.data, setup.positions);
    } catch (const hmi::Exception& e) {
        fail(e.message());
    }
}

} // namespace sampledata
