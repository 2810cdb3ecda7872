// The generator's output, written once by the ctest fixture (small runs): the same seed
// gives the same bytes, another seed only other noise; the recording loads with a block
// per position and the configuration it was made with; the laws the program computes
// from that configuration are the generator's own, and `--laws` lists them; and the
// echoes are where the closed forms put them: per hole and law at the time of the law's
// own ray, the back wall of the 0° law at 2T/cL, a position far from the holes with
// nothing but the interface, the back wall and noise of the set spread; and each keeps the
// acquisition layout it opens on, views of its scan.

#include "tools/sampledata/lawlisting.h"
#include "tools/sampledata/platemodel.h"

#include "layout/hlayoutdoc.h"
#include "layout/layoutlibrary.h"
#include "layout/standardlayouts.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/document/valuerecord.h"
#include "model/worker/framelayout.h"
#include "model/document/tests/documentfixture.h"

#include <QProcess>
#include <QtEndian>

#include <cmath>
#include <complex>

using namespace documenttest;
using namespace sampledata;

namespace {

const double pi = 3.14159265358979323846;

QString runFolder(const char* run)
{
    return QStringLiteral(SAMPLE_DATA_DIR "/%1").arg(QLatin1String(run));
}

QString fileOf(const char* run, const char* suffix)
{
    return runFolder(run) + QStringLiteral("/plate-sdh.") + QLatin1String(suffix);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One recorded block: a 256-byte header, a 16-byte header per law, then each law's samples.
struct Block
{
    static const int headerSize = 256;
    QByteArray bytes;

    hmi::model::FrameBlockHeader header() const
    {
        return hmi::model::readBlockHeader(reinterpret_cast<const uchar*>(bytes.constData()));
    }
    int laws() const { return int(header().channelCount); }
    int samples() const { return int(header().points()); }
    qint32 scanCounts() const { return qFromLittleEndian<qint32>(bytes.constData() + 8); }
    int sampleStart() const { return headerSize + 16 * laws(); }
    std::vector<double> ascan(int law) const
    {
        std::vector<double> values(static_cast<size_t>(samples()));
        const char* at = bytes.constData() + sampleStart() + 2 * law * samples();
        for (int i = 0; i < samples(); ++i)
            values[size_t(i)] = qFromLittleEndian<qint16>(at + 2 * i);
        return values;
    }
};

// The envelope by quadrature at the probe frequency, averaged over one period by the
// trapezoid rule (which takes out the twice-frequency term exactly).
std::vector<double> envelope(const std::vector<double>& samples, const PlateSetup& setup)
{
    const int half = int(std::lround(setup.samplingRate / setup.frequency / 2.0));
    std::vector<double> result(samples.size(), 0.0);
    for (int i = half; i + half < int(samples.size()); ++i) {
        std::complex<double> sum;
        for (int j = -half; j <= half; ++j) {
            const double weight = (j == -half || j == half) ? 0.5 : 1.0;
            const double phase = 2.0 * pi * setup.frequency * (i + j) * setup.samplePeriod();
            sum += weight * samples[size_t(i + j)] * std::polar(1.0, -phase);
        }
        result[size_t(i)] = 2.0 * std::abs(sum) / (2 * half);
    }
    return result;
}

// Where the envelope peaks near an expected sample: the centroid of the envelope over the
// pulse around its largest value, centred twice.
double envelopePeak(const std::vector<double>& samples, const PlateSetup& setup, double expected)
{
    const std::vector<double> env = envelope(samples, setup);
    const int reach = int(std::lround(3.0 * setup.pulseWidth * setup.samplingRate));
    const int from = std::max(0, int(expected) - 2 * reach);
    const int to = std::min(int(env.size()) - 1, int(expected) + 2 * reach);
    double centre = double(std::max_element(env.begin() + from, env.begin() + to + 1) - env.begin());
    for (int pass = 0; pass < 2; ++pass) {
        double weight = 0.0;
        double moment = 0.0;
        for (int i = std::max(0, int(centre) - reach); i <= std::min(int(env.size()) - 1, int(centre) + reach); ++i) {
            weight += env[size_t(i)];
            moment += env[size_t(i)] * i;
        }
        centre = moment / weight;
    }
    return centre;
}

// The closed forms: the law's own ray enters at centre + h·tan α, sin α = (cw / c)·sin β;
// a hole at (x, d) echoes at 2·(h / (cw·cos α) + (|H − E| − r) / c), the back wall at
// 2·(h / (cw·cos α) + T / (c·cos β)), the interface at 2·h / (cw·cos α).
struct OwnRay
{
    double entry = 0.0;
    double wedgeTime = 0.0;
};

OwnRay ownRay(const PlateSetup& setup, const FocalLaw& law, double position)
{
    const double height = setup.inContact() ? 0.0 : setup.wedgeHeight;
    const double incidence = std::asin(setup.wedgeVelocity / setup.partVelocity() * std::sin(law.angle * pi / 180.0));
    return {position + law.centreX + height * std::tan(incidence), height / (setup.wedgeVelocity * std::cos(incidence))};
}

double holeTime(const PlateSetup& setup, const FocalLaw& law, double position, const SideDrilledHole& hole)
{
    const OwnRay ray = ownRay(setup, law, position);
    return 2.0 * (ray.wedgeTime + (std::hypot(hole.x - ray.entry, hole.depth) - setup.holeDiameter / 2.0) / setup.partVelocity());
}

double backWallTime(const PlateSetup& setup, const FocalLaw& law)
{
    return 2.0 * (ownRay(setup, law, 0.0).wedgeTime + setup.thickness / (setup.partVelocity() * std::cos(law.angle * pi / 180.0)));
}

// Each law's window starts windowStart into the part: its wedge's round trip later.
double windowStartOf(const PlateSetup& setup, const FocalLaw& law)
{
    return 2.0 * ownRay(setup, law, 0.0).wedgeTime + setup.windowStart;
}

double sampleOf(const PlateSetup& setup, const FocalLaw& law, double time)
{
    return (time - windowStartOf(setup, law)) * setup.samplingRate;
}

PlateSetup setupOf(const char* run)
{
    const QLatin1String name(run);
    const ScanType type = name == QLatin1String("linear") ? ScanType::Linear
        : name == QLatin1String("conventional")           ? ScanType::Conventional
        : name == QLatin1String("tofd")                   ? ScanType::Tofd
                                                          : ScanType::Sectorial;
    return PlateSetup::defaults(type, true);
}

} // namespace

class TestSampleFiles : public Fixture
{
    Q_OBJECT

    // The phased-array runs, and with single beams the conventional one, and with the
    // pitch-catch pair the TOFD one, as a test's rows.
    static void runs(bool singleBeams = true, bool pitchCatch = false)
    {
        QTest::addColumn<QString>("run");
        QTest::newRow("sectorial") << "sectorial";
        QTest::newRow("linear") << "linear";
        if (singleBeams)
            QTest::newRow("conventional") << "conventional";
        if (pitchCatch)
            QTest::newRow("tofd") << "tofd";
    }

    // The recorded blocks of a run, by cell.
    QVector<Block> blocksOf(const char* run)
    {
        ValueStore store(fileOf(run, "vldata"), ValueStore::ReadOnly);
        QList<qint64> ids = store.blockIds();
        std::sort(ids.begin(), ids.end());
        QVector<Block> blocks;
        for (qint64 id : ids)
            blocks.append(Block{store.readBlock(id)});
        return blocks;
    }

private slots:
    void sameSeedGivesTheSameBytes()
    {
        const QByteArray unitData = fileBytes(fileOf("sectorial", "kdu"));
        QVERIFY(!unitData.isEmpty());
        QCOMPARE(fileBytes(fileOf("repeat", "kdu")), unitData);
        const QVector<Block> first = blocksOf("sectorial");
        const QVector<Block> second = blocksOf("repeat");
        QCOMPARE(second.size(), first.size());
        for (int k = 0; k < first.size(); ++k) {
            QCOMPARE(second[k].scanCounts(), first[k].scanCounts());
            QVERIFY2(second[k].bytes.mid(first[k].sampleStart()) == first[k].bytes.mid(first[k].sampleStart()),
                     qPrintable(QStringLiteral("block %1").arg(k)));
        }
    }

    // The difference of two seeds' samples is the difference of two noises: its spread is
    // √2 times the noise's everywhere, and no echo stands out of it.
    void otherSeedChangesOnlyTheNoise()
    {
        const PlateSetup setup = setupOf("sectorial");
        const QByteArray first = fileBytes(fileOf("sectorial", "kdu"));
        const QByteArray other = fileBytes(fileOf("seed", "kdu"));
        QCOMPARE(other.size(), first.size());
        QVERIFY(other != first);
        QCOMPARE(other.left(12), first.left(12));
        const double sigma = setup.noise * fullScaleCounts * std::sqrt(2.0);
        const int laws = int(focalLaws(setup).size());
        for (int position = 0; position < setup.positions; ++position) {
            double sum = 0.0;
            double largest = 0.0;
            for (int law = 0; law < laws; ++law) {
                const qint64 at = unitDataOffset(setup, position, law);
                for (int i = 0; i < setup.samples; ++i) {
                    const double difference = double(qFromLittleEndian<qint16>(other.constData() + at + 2 * i))
                        - qFromLittleEndian<qint16>(first.constData() + at + 2 * i);
                    sum += difference * difference;
                    largest = std::max(largest, std::fabs(difference));
                }
            }
            const double rms = std::sqrt(sum / (double(laws) * setup.samples));
            QVERIFY2(std::fabs(rms / sigma - 1.0) < 0.1, qPrintable(QStringLiteral("position %1: %2").arg(position).arg(rms)));
            QVERIFY2(largest < 7.0 * sigma, qPrintable(QStringLiteral("position %1: %2").arg(position).arg(largest)));
        }
    }

    // The data file loads; it holds a block per position at cells 0 to P − 1, each stamped
    // with its position and carrying that position's samples of the unit data file; its
    // configuration is the one saved before the run.
    void recordingLoads_data()
    {
        runs(true, true);
    }
    void recordingLoads()
    {
        QFETCH(QString, run);
        const QByteArray name = run.toLatin1();
        const PlateSetup setup = setupOf(name.constData());
        const QString path = fileOf(name.constData(), "vldata");
        FileNode* file = addFile();
        file->load(path, true);
        QVERIFY(file->hasData());
        {
            // The check the main window makes before it offers the data for analysis.
            ParamSysLocker locker(false);
            QString reason = QStringLiteral("");
            QVERIFY2(file->config()->checkConfiguration(reason) != 0, qPrintable(reason));
        }
        QList<qint64> ids = file->store()->blockIds();
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids.size(), setup.positions);
        QCOMPARE(ids.first(), qint64(0));
        QCOMPARE(ids.last(), qint64(setup.positions - 1));

        const QByteArray unitData = fileBytes(fileOf(name.constData(), "kdu"));
        const int laws = int(focalLaws(setup).size());
        for (int k = 0; k < setup.positions; ++k) {
            const Block block{file->store()->readBlock(k)};
            QCOMPARE(block.scanCounts(), qint32(std::lround(setup.positionOf(k) * 1000.0)));
            QCOMPARE(block.laws(), laws);
            QCOMPARE(block.samples(), setup.samples);
            for (int law = 0; law < laws; ++law) {
                const QByteArray recorded = block.bytes.mid(block.sampleStart() + 2 * law * setup.samples, 2 * setup.samples);
                QVERIFY2(recorded == unitData.mid(int(unitDataOffset(setup, k, law)), 2 * setup.samples),
                         qPrintable(QStringLiteral("position %1, law %2").arg(k).arg(law)));
            }
        }

        const QString config = ValueStore(fileOf(name.constData(), "vlcfg"), ValueStore::ReadOnly)
                                   .value(QLatin1String(FileNode::Keys::config))
                                   .toString();
        QVERIFY(!config.isEmpty());
        QCOMPARE(ValueStore(path, ValueStore::ReadOnly).value(QLatin1String(FileNode::Keys::config)).toString(), config);
    }

    // The configuration describes the recording: the laws the program computes from it
    // are the generator's, per law the refracted angle, the exit point (from the probe's
    // reference point, the probe's position; the array's middle where the plate's
    // description puts it) and the one-way time in the wedge, to within a sample period.
    void computedLawsAreTheGenerators_data()
    {
        runs(false);
    }
    void computedLawsAreTheGenerators()
    {
        QFETCH(QString, run);
        const QByteArray name = run.toLatin1();
        const PlateSetup setup = setupOf(name.constData());
        FileNode* file = addFile();
        file->load(fileOf(name.constData(), "vldata"), true);
        LawListing listing;
        try {
            listing = listLaws(*file->config());
        } catch (const std::runtime_error& e) {
            QFAIL(e.what());
        }
        const std::vector<FocalLaw> laws = focalLaws(setup);
        QCOMPARE(int(listing.laws.size()), int(laws.size()));
        const double middle = setup.inContact() ? 0.0 : setup.arrayCentreX;
        QVERIFY2(std::fabs(listing.arrayMiddle - middle) <= 1e-6,
                 qPrintable(QStringLiteral("the array's middle at %1 mm, not %2 mm").arg(listing.arrayMiddle).arg(middle)));
        for (size_t l = 0; l < laws.size(); ++l) {
            const ListedLaw& computed = listing.laws[l];
            const LawRay ray = lawRay(setup, laws[l]);
            const QString where = QStringLiteral("law %1: angle %2, exit %3, wedge time %4")
                                      .arg(l)
                                      .arg(computed.angle, 0, 'f', 9)
                                      .arg(computed.exit, 0, 'f', 4)
                                      .arg(computed.wedgeTime, 0, 'f', 5);
            QCOMPARE(computed.index, int(l));
            QVERIFY2(std::fabs(computed.angle - laws[l].angle) <= 1e-6, qPrintable(where));
            QVERIFY2(std::fabs(computed.exit - ray.entryX) <= 0.05, qPrintable(where));
            QVERIFY2(std::fabs(computed.wedgeTime - ray.wedgeTime) <= setup.samplePeriod(), qPrintable(where));
        }
    }

    // `--laws` prints the program's law table of any sample file; a file it cannot list
    // ends it with a message and a non-zero status, and nothing on its output.
    void lawsOption_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("message");
        QTest::newRow("sectorial recording") << "sectorial/plate-sdh.vldata" << true << "";
        QTest::newRow("linear configuration") << "linear/plate-sdh.vlcfg" << true << "";
        QTest::newRow("missing file") << "sectorial/none.vldata" << false << "Cannot read";
        QTest::newRow("not a configuration") << "<garbage>" << false << "Cannot load";
        QTest::newRow("configuration without a scan") << "<no scan>" << false << "no scan";
    }
    void lawsOption()
    {
        QFETCH(QString, file);
        QFETCH(bool, listed);
        QFETCH(QString, message);
        QString path = runFolder("") + file;
        if (file == QLatin1String("<garbage>")) {
            path = pathOf(QStringLiteral("garbage.vlcfg"));
            QFile garbage(path);
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            QVERIFY(garbage.write("not a configuration\n") > 0);
        } else if (file == QLatin1String("<no scan>")) {
            path = pathOf(QStringLiteral("noscan.vlcfg"));
            FileNode* source = addFile();
            source->load(fileOf("sectorial", "vlcfg"), false);
            {
                ParamSysLocker locker(false);
                for (Param* scan : source->config()->scans()->children())
                    source->config()->scans()->removeElement(scan);
            }
            source->saveAs(path, false);
        }

        QProcess tool;
        tool.start(QStringLiteral(SAMPLE_DATA_TOOL), {QStringLiteral("--laws"), path});
        QVERIFY(tool.waitForFinished(60000));
        const QString output = QString::fromUtf8(tool.readAllStandardOutput());
        const QString errors = QString::fromUtf8(tool.readAllStandardError());
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        if (!listed) {
            QVERIFY(tool.exitCode() != 0);
            QVERIFY(output.isEmpty());
            QVERIFY2(errors.contains(message), qPrintable(errors));
            return;
        }
        QVERIFY2(tool.exitCode() == 0, qPrintable(errors));
        FileNode* loaded = addFile();
        loaded->load(path, true);
        const LawListing expected = listLaws(*loaded->config());
        QVERIFY(!expected.laws.empty());
        QCOMPARE(output, lawListingText(expected));
        // A header, then one line of four numbers per law.
        const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), int(expected.laws.size()) + 1);
        for (int l = 1; l < lines.size(); ++l) {
            const QStringList fields = lines[l].split(QLatin1Char(' '));
            QCOMPARE(fields.size(), 4);
            QCOMPARE(fields[0].toInt(), l - 1);
        }
    }

    // Per hole and law, at the position where the law's own ray crosses the hole's centre
    // (within half a step), the envelope peaks within one sample of that ray's time.
    void holeEchoesFollowSnellsLaw_data()
    {
        runs();
    }
    void holeEchoesFollowSnellsLaw()
    {
        QFETCH(QString, run);
        const QByteArray name = run.toLatin1();
        const PlateSetup setup = setupOf(name.constData());
        const QVector<Block> blocks = blocksOf(name.constData());
        QCOMPARE(blocks.size(), setup.positions);
        const std::vector<FocalLaw> laws = focalLaws(setup);
        const double pulse = 5.0 * setup.pulseWidth;
        int checked = 0;
        for (size_t h = 0; h < setup.holes.size(); ++h) {
            const SideDrilledHole& hole = setup.holes[h];
            for (size_t l = 0; l < laws.size(); ++l) {
                const FocalLaw& law = laws[l];
                // The ray crosses the hole's depth at entry + d·tan β.
                const double crossing = ownRay(setup, law, 0.0).entry + hole.depth * std::tan(law.angle * pi / 180.0);
                const int position = int(std::lround((hole.x - crossing) / setup.positionStep));
                if (position < 0 || position >= setup.positions)
                    continue;
                const double time = holeTime(setup, law, setup.positionOf(position), hole);
                const double windowStart = windowStartOf(setup, law);
                if (time - pulse < windowStart || time + pulse > windowStart + setup.samples * setup.samplePeriod())
                    continue;
                const double expected = sampleOf(setup, law, time);
                const double found = envelopePeak(blocks[position].ascan(int(l)), setup, expected);
                qInfo("hole %d (depth %4.1f) law %5.1f° position %3d: expected %8.2f, found %8.2f", int(h), hole.depth,
                      law.angle, position, expected, found);
                QVERIFY2(std::fabs(found - expected) <= 1.0,
                         qPrintable(QStringLiteral("hole %1, law %2: %3 for %4").arg(h).arg(l).arg(found).arg(expected)));
                ++checked;
            }
        }
        // Every hole is seen by some law, by two where there are more than one.
        QVERIFY2(checked >= int(setup.holes.size()) * std::min(int(laws.size()), 2), qPrintable(QString::number(checked)));
    }

    // Far from the holes: the interface (through a wedge), the back wall where the model
    // sees it (the 0° laws in contact, at 2T/cL) and noise of the set spread, nothing else.
    void farPositionShowsOnlyInterfaceBackWallAndNoise_data()
    {
        runs();
    }
    void farPositionShowsOnlyInterfaceBackWallAndNoise()
    {
        QFETCH(QString, run);
        const QByteArray name = run.toLatin1();
        const PlateSetup setup = setupOf(name.constData());
        const QVector<Block> blocks = blocksOf(name.constData());
        const Block& far = blocks.last();
        const std::vector<FocalLaw> laws = focalLaws(setup);
        const double sigma = setup.noise * fullScaleCounts;
        const double reach = 5.0 * setup.pulseWidth * setup.samplingRate;
        double sum = 0.0;
        int count = 0;
        for (size_t l = 0; l < laws.size(); ++l) {
            const FocalLaw& law = laws[l];
            const std::vector<double> ascan = far.ascan(int(l));
            const double wall = sampleOf(setup, law, backWallTime(setup, law));
            const double interface = sampleOf(setup, law, 2.0 * ownRay(setup, law, 0.0).wedgeTime);
            if (setup.inContact()) {
                QCOMPARE(backWallTime(setup, law), 2.0 * setup.thickness / setup.longitudinalVelocity);
                const double found = envelopePeak(ascan, setup, wall);
                QVERIFY2(std::fabs(found - wall) <= 1.0, qPrintable(QStringLiteral("law %1: %2 for %3").arg(l).arg(found).arg(wall)));
                QVERIFY(*std::max_element(ascan.begin(), ascan.end()) > 10.0 * sigma);
            } else {
                // Through the wedge the interface echoes, the back wall does not. Each law's
                // window starts at the part's surface, so the interface's pulse is cut at its
                // middle: its second half opens the trace, strongest within a period.
                QVERIFY2(std::fabs(interface) < 1e-6, qPrintable(QStringLiteral("law %1: %2").arg(l).arg(interface)));
                const auto strongest = std::max_element(ascan.begin(), ascan.end(),
                                                        [](double a, double b) { return std::fabs(a) < std::fabs(b); });
                const double period = setup.samplingRate / setup.frequency;
                QVERIFY2(std::distance(ascan.begin(), strongest) <= period && std::fabs(*strongest) > 10.0 * sigma,
                         qPrintable(QStringLiteral("law %1: %2 at %3").arg(l).arg(*strongest).arg(std::distance(ascan.begin(), strongest))));
            }
            for (int i = 0; i < int(ascan.size()); ++i) {
                if (std::fabs(i - (setup.inContact() ? wall : interface)) < reach)
                    continue;
                QVERIFY2(std::fabs(ascan[size_t(i)]) < 6.0 * sigma,
                         qPrintable(QStringLiteral("law %1, sample %2: %3").arg(l).arg(i).arg(ascan[size_t(i)])));
                sum += ascan[size_t(i)] * ascan[size_t(i)];
                ++count;
            }
        }
        const double rms = std::sqrt(sum / count);
        QVERIFY2(std::fabs(rms / sigma - 1.0) < 0.1, qPrintable(QStringLiteral("%1 for %2").arg(rms).arg(sigma)));
    }

    // The TOFD recording read back: a pitch-catch scan of the two probes, the transmitter
    // half the separation behind the probe's position and the receiver half of it ahead
    // facing it,
    // which the scan sees the plate's separation apart; its depth source reads the back
    // wall's time from the pulse (the pair's straight ray to the wall under its middle)
    // as the plate's thickness.
    void tofdConfigurationReadsBackTheSeparation()
    {
        const PlateSetup setup = setupOf("tofd");
        FileNode* file = addFile();
        file->load(fileOf("tofd", "vldata"), true);
        ParamSysLocker locker;
        const QList<Param*> scans = file->config()->scans()->children();
        QCOMPARE(scans.size(), 1);
        auto* pair = dynamic_cast<hmi::model::ScanNodeVariantC*>(scanOf(scans.first()));
        QVERIFY(pair);
        QCOMPARE(int(pair->kind().value()), 3);
        const auto* transmitter = dynamic_cast<ProbeNode*>(pair->probeRef().target());
        const auto* receiver = dynamic_cast<ProbeNode*>(pair->secondProbeRef().target());
        QVERIFY(transmitter && receiver && transmitter != receiver);
        QVERIFY(std::fabs(transmitter->beam()->positionX.value() + setup.probeSeparation / 2.0) < 1e-6);
        QVERIFY(std::fabs(receiver->beam()->positionX.value() - setup.probeSeparation / 2.0) < 1e-6);
        // Facing each other along the plate: skews a half turn apart.
        const double turn = std::fmod(receiver->beam()->skew.value() - transmitter->beam()->skew.value() + 360.0, 360.0);
        QVERIFY2(std::fabs(turn - 180.0) < 1e-6, qPrintable(QString::number(turn)));
        QVERIFY2(std::fabs(pair->probeSeparation.value() - setup.probeSeparation) < 1e-4,
                 qPrintable(QString::number(pair->probeSeparation.value())));

        const double wallTime = 2.0 * std::hypot(setup.probeSeparation / 2.0, setup.thickness) / setup.longitudinalVelocity;
        const double trace = (wallTime - setup.windowStart) * setup.samplingRate / (setup.samples - 1);
        hmi::model::ValueRecordPtr source = hmi::model::makeValueRecord();
        hmi::model::makeFileValueSource2(source, file->objectName(), scans.first()->objectName(), false);
        QVERIFY(!source->isEmpty());
        const double depth = source->valueAt(trace);
        hmi::model::releaseValueSourcePtr(source);
        QVERIFY2(std::fabs(depth - setup.thickness) < 0.01, qPrintable(QString::number(depth)));
    }

    // The TOFD pair at every position, by straight rays from the transmitter at p − S/2 to
    // the receiver at p + S/2: the lateral wave at S / cL, the back wall at
    // 2·√((S/2)² + T²) / cL, each where no hole's tip arrives near it; the wall's pulse in
    // the opposite phase to the lateral wave's.
    void tofdArrivalsFollowStraightRays()
    {
        const PlateSetup setup = setupOf("tofd");
        const QVector<Block> blocks = blocksOf("tofd");
        QCOMPARE(blocks.size(), setup.positions);
        const double c = setup.longitudinalVelocity;
        const double half = setup.probeSeparation / 2.0;
        const auto path = [half](double p, double x, double depth) {
            return std::hypot(x - (p - half), depth) + std::hypot((p + half) - x, depth);
        };
        const double lateral = setup.probeSeparation / c;
        const double wall = 2.0 * std::hypot(half, setup.thickness) / c;
        const double clear = 6.0 * setup.pulseWidth;
        // A hole's top and bottom.
        const double tipSides[] = {-1.0, 1.0};
        // The pulse's phase at its time: its correlation with the sine it is made of.
        const auto phase = [&setup](const std::vector<double>& ascan, double time) {
            double sum = 0.0;
            for (size_t i = 0; i < ascan.size(); ++i) {
                const double t = setup.windowStart + double(i) * setup.samplePeriod() - time;
                if (std::fabs(t) < 2.0 * setup.pulseWidth)
                    sum += ascan[i] * std::sin(2.0 * pi * setup.frequency * t);
            }
            return sum;
        };
        // The lateral wave in phase with the pulse sent, the wall's reflection reversed.
        const struct Arrival
        {
            const char* name;
            double time;
            double sign;
        } arrivals[] = {{"lateral wave", lateral, 1.0}, {"back wall", wall, -1.0}};
        for (const Arrival& arrival : arrivals) {
            int checked = 0;
            for (int k = 0; k < setup.positions; ++k) {
                const double p = setup.positionOf(k);
                const auto tipNear = [&](const SideDrilledHole& hole) {
                    return std::any_of(std::begin(tipSides), std::end(tipSides), [&](double sign) {
                        const double tip = path(p, hole.x, hole.depth + sign * setup.holeDiameter / 2.0) / c;
                        return std::fabs(tip - arrival.time) <= clear;
                    });
                };
                if (std::any_of(setup.holes.begin(), setup.holes.end(), tipNear))
                    continue;
                const std::vector<double> ascan = blocks[k].ascan(0);
                const double expected = (arrival.time - setup.windowStart) * setup.samplingRate;
                const double found = envelopePeak(ascan, setup, expected);
                QVERIFY2(std::fabs(found - expected) <= 1.0, qPrintable(QStringLiteral("%1 at position %2: %3 for %4")
                                                                            .arg(QLatin1String(arrival.name))
                                                                            .arg(k)
                                                                            .arg(found)
                                                                            .arg(expected)));
                QVERIFY2(arrival.sign * phase(ascan, arrival.time) > 0.0,
                         qPrintable(QStringLiteral("%1 at position %2").arg(QLatin1String(arrival.name)).arg(k)));
                ++checked;
            }
            qInfo("%s at %.3f µs, checked at %d positions", arrival.name, arrival.time, checked);
            QVERIFY2(checked >= setup.positions / 8, qPrintable(QString::number(checked)));
        }
    }

    // Every built-in layout the library offers a recording (as the views tree lists them,
    // read back as the program reads its resources) fits the recording's scans: its scan
    // ids map onto the file's one scan, so that dropping it loads its views.
    void offeredLayoutsFitTheRecording_data()
    {
        runs(true, true);
    }
    void offeredLayoutsFitTheRecording()
    {
        using namespace hmi::layout;
        QFETCH(QString, run);
        const QByteArray name = run.toLatin1();
        FileNode* file = addFile();
        file->load(fileOf(name.constData(), "vldata"), true);
        const LayoutProfile profile = LayoutLibrary::fileProfile(file->objectName());
        QStringList offered;
        for (const StandardLayout& layout : standardLayouts()) {
            HLayoutDoc doc;
            try {
                doc.loadXml(layout.document.toXml());
            } catch (const hmi::Exception& e) {
                QFAIL(qPrintable(layout.resourcePath + QStringLiteral(": ") + e.message()));
            }
            if (!LayoutLibrary::fits({LayoutLibrary::layoutProfile(doc), doc}, profile))
                continue;
            offered << layout.resourcePath;
            QVERIFY2(doc.reorderScanIds(0, file->config()), qPrintable(layout.resourcePath));
            for (const LayoutItemRecord& item : doc.windows.first().first().items)
                QCOMPARE(item.scanIndex, 0);
        }
        qInfo("%s is offered %s", name.constData(), qPrintable(offered.join(QStringLiteral(", "))));
        QVERIFY(!offered.isEmpty());
    }

    // The data file keeps the sheet the recording opens on, as the program keeps a file's
    // sheets: a session layout of the one file (this file) whose views are those of the
    // scan type, each of the file's only scan, bound to the file once it is open.
    void acquisitionLayoutIsStored_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QList<int>>("viewTypes");
        // 0 sector view, 1 A-scan, 2 B-scan, 7 C-scan, 8 B-scan along the scan.
        QTest::newRow("sectorial") << "sectorial" << QList<int>{0, 1, 2, 7};
        QTest::newRow("linear") << "linear" << QList<int>{1, 2, 7};
        QTest::newRow("conventional") << "conventional" << QList<int>{1, 8};
        // 31 the TOFD view.
        QTest::newRow("tofd") << "tofd" << QList<int>{1, 31};
    }
    void acquisitionLayoutIsStored()
    {
        using namespace hmi::layout;
        QFETCH(QString, run);
        QFETCH(QList<int>, viewTypes);
        const QByteArray name = run.toLatin1();
        const QString path = fileOf(name.constData(), "vldata");
        const QByteArray stored = ValueStore(path, ValueStore::ReadOnly)
                                      .value(QLatin1String(FileNode::Names::secondBlock))
                                      .toByteArray();
        QVERIFY(!stored.isEmpty());
        HLayoutDoc doc;
        try {
            doc.loadXml(stored);
        } catch (const hmi::Exception& e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(doc.kind, int(HLayoutDoc::SessionLayout));
        QCOMPARE(doc.files.size(), 1);
        QCOMPARE(QFileInfo(doc.files.first().filePath).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
        QCOMPARE(doc.windows.size(), 1);
        QCOMPARE(doc.windows.first().size(), 1);
        QList<int> found;
        for (const LayoutItemRecord& item : doc.windows.first().first().items) {
            QCOMPARE(item.itemKind, QString::fromLatin1(viewItemKind));
            QCOMPARE(item.scanIndex, 0);
            QCOMPARE(item.fileIndex, 0);
            found << item.contentId;
        }
        std::sort(found.begin(), found.end());
        QCOMPARE(found, viewTypes);

        // Opened, the file binds the views.
        FileNode* file = addFile();
        file->load(path, true);
        doc.bindOpenFiles();
        for (const LayoutItemRecord& item : doc.windows.first().first().items)
            QCOMPARE(item.fileId, file->objectName());
    }
};

QTEST_GUILESS_MAIN(TestSampleFiles)
#include "tst_samplefiles.moc"
