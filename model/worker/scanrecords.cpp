/*
 * Turns a scan's configuration values into the packed numbers a unit reads. Values come in through
 * the record helpers, are scaled, and go out through integerPart() or roundedHalfUp(). The
 * ScanTiming from scanTimingOf() feeds fillScanSettingsRecord(), while one acquisition record
 * starts at initialAcquisitionRecord() and passes through fillScanAcquisitionRecord() scan by
 * scan, so the order of the scans matters there. scanLawRecords() builds the channel tables from
 * the law table for kinds 0 and 1 and a single fixed record for other scans; lawRecordBytes() then
 * lays such records out as bytes.
 */
#include "model/worker/scanrecords.h"

#include "base/logger.h"
#include "model/config/inspectionnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "param/paramsys.h"

#include <cmath>
#include <limits>

namespace hmi::model {

namespace {

// The scan children the records read, by their numbers in the scan's child table.
struct ScanRecordField
{
    // The enum is unscoped so that its names convert to the int that child() takes. A number that
    // no longer matches the child table would read another child without any error.
    enum : int {
    SamplingRate = 12,
    Velocity = 14,
    Averaging = 15,
    ScanModeSetting = 16,
    Rectification = 17,
    ReferenceLevel = 24,
    FilterMode = 25,
    ScaleFactor = 28,
    SwitchFlag = 29,
    SwitchValue = 30,
    DisplayFlag = 31,
    Range = 34,
    DelayValue = 36,
    LowerLimit = 37,
    UpperValueMode = 39,
    EffectiveCount = 43,
    DelayBase = 44,
    DisplayOffset = 48,
    SamplePoints = 49,
    FirstElement = 52,
    SecondFirstElement = 54,
    LawCount = 61,
    TimeOffset = 68,
    TimeOffsetCopy = 69,
    PulseRate = 80,
    ModeFlag = 6,
    };
};

double recordNumber(const ScanNode& scan, int field)
{
    // A NaN or an infinity becomes 0 here, so the callers only have to guard against zero before
    // they divide.
    const double value = scan.child(field)->toVariant().toDouble();
    return std::isfinite(value) ? value : 0.0;
}

qint32 recordInt(const ScanNode& scan, int field)
{
    return scan.child(field)->toVariant().toInt();
}

bool recordFlag(const ScanNode& scan, int field)
{
    return scan.child(field)->toVariant().toBool();
}

// The probe the scan's first reference names; null when it names none.
ProbeNode* recordProbe(const ScanNode& scan)
{
    try {
        // A reference that cannot be resolved throws; the callers test for null instead and fall
        // back to zeros or false.
        return scan.probeRef().typedTarget();
    } catch (const Exception&) {
        return nullptr;
    }
}

// The acquisition record's mode codes by the scan's rectification setting.
const qint32 acquisitionModeCodes[6] = {2, 3, 0, 1, 4, 5};

quint16 lawChannelEntry(double counts, int elementNumber, int channelCount)
{
    // The delay is held to 0..4095 so that it cannot spill into the bank bits. Element 37 on 32
    // channels with 12.5 counts gives delay 12 and bank 1, so the entry is 0x8000 + 0x1000 + 0x00C
    // = 0x900C.
    const qint32 delay = qBound(0, integerPart(counts), int(LawChannelRecord::delayMask));
    const int bank = (elementNumber / channelCount) % 8;
    return quint16(delay) | quint16(bank << LawChannelRecord::bankShift) | LawChannelRecord::usedBit;
}

// One element list into a channel table; answers the active elements.
int fillLawChannels(std::array<quint16, LawChannelRecord::channels>& table, const QVector<FocalLawInput::Element>& elements,
                 int firstElement, int channelCount, double countsPerDelay, const char* direction)
{
    // Counts active elements, not filled channels: an element that replaces another on the same
    // channel still counts. channelCount must be 1 to 32, which buildLawRecords() checks before it
    // calls.
    int active = 0;
    for (int j = 0; j < elements.size(); ++j) {
        if (!elements[j].active)
            continue;
        ++active;
        const int element = firstElement + j;
        const int channel = element % channelCount;
        // A negative remainder would index outside the table.
        if (channel < 0)
            continue;
        if (table[size_t(channel)] & LawChannelRecord::usedBit)
            logError(QStringLiteral("Law records: %1 channel %2 is used twice; the later element replaces the earlier")
                         .arg(QLatin1String(direction))
                         .arg(channel));
        // The 0.5 makes the cut in integerPart() round to the nearest count: a transmit delay of
        // 120 gives 120 / 1000 * 100 + 0.5 = 12.5, stored as 12.
        table[size_t(channel)] =
            lawChannelEntry(elements[j].delay / UnitRecordConstants::elementDelayScale * countsPerDelay + 0.5, element, channelCount);
    }
    return active;
}

} // namespace

// The floor comes before the cut, so negative values round like positive ones: -2.6 gives
// floor(-2.1) = -3, where integerPart(-2.6 + 0.5) would give -2. A half goes up: 2.5 gives 3 and
// -2.5 gives -2.
qint32 roundedHalfUp(double value)
{
    return integerPart(std::floor(value + 0.5));
}

qint32 integerPart(double value)
{
    // Converting a double that does not fit into qint32 is undefined in C++, so the cases outside
    // the range are answered before the cast. An infinity gives 0, not the limit. What remains is
    // cut toward zero: -2.7 gives -2.
    if (!std::isfinite(value))
        return 0;
    if (value >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (value <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(value);
}

qint32 scanSampleCount(const ScanNode& scan)
{
    hmi::param::ParamSysLocker locker;
    const double velocity = recordNumber(scan, ScanRecordField::Velocity);
    // Also taken when the velocity was not finite, since recordNumber() reads that as 0.
    if (velocity == 0.0)
        return 0;
    // The delay is at most zero: the recording starts that much before the range, so it
    // lengthens the recorded time; added as it stands it would shorten it, down to a
    // negative count once it exceeds the range's time.
    const double time =
        2.0 * recordNumber(scan, ScanRecordField::Range) / velocity - recordNumber(scan, ScanRecordField::DelayValue);
    // With range 30, velocity 6 and delay -2 the time is 10 + 2 = 12 before scaling by the
    // sampling rate.
    return integerPart(time / UnitRecordConstants::sampleTimeScale * recordNumber(scan, ScanRecordField::SamplingRate) + 0.5);
}

bool passesSingleScanTest(const ScanNode& scan)
{
    hmi::param::ParamSysLocker locker;
    return recordInt(scan, ScanRecordField::EffectiveCount) == 1 && recordInt(scan, ScanRecordField::ScanModeSetting) == 0;
}

double scanTimingValue(const ScanNode& scan)
{
    hmi::param::ParamSysLocker locker;
    return recordNumber(scan, ScanRecordField::PulseRate);
}

ScanTiming scanTimingOf(const ConfigNode& config, int mode, double period)
{
    // The lock spans the whole read, so the scan count and the inspection's values belong to the
    // same state of the tree.
    hmi::param::ParamSysLocker locker;
    ScanTiming timing;
    timing.mode = mode;
    timing.period = period;
    for (hmi::param::Param* element : config.scans()->children()) {
        if (scanOf(element))
            ++timing.scanCount;
    }
    const InspectionNode* inspection = config.inspection();
    const double listed = inspection->listedValue()->value();
    // NaN marks a list that does not count: it fails the test for a value above 0 in
    // fillScanSettingsRecord(), so only the step value is used there. It also stays when the list
    // is selected but empty.
    timing.listedLast = std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(listed - UnitRecordConstants::listedTimingValue) <= UnitRecordConstants::listedTimingTolerance) {
        const hmi::param::NamedValueList values = inspection->listedValue()->values(false);
        if (!values.isEmpty())
            timing.listedLast = values.last().second.toDouble();
    }
    timing.stepValue = inspection->scanValue()->value();
    return timing;
}

double fillScanSettingsRecord(ScanSettingsRecord& record, const ScanNode& scan, int index, const ScanTiming& timing)
{
    // scanSampleCount() and passesSingleScanTest() take the lock again while it is held here, so
    // the locker has to allow nesting on one thread.
    hmi::param::ParamSysLocker locker;
    // Clears what an earlier scan left, so unlike the acquisition record nothing carries over.
    record = ScanSettingsRecord();
    const double rate = recordNumber(scan, ScanRecordField::SamplingRate);
    record.put<qint32>(0, scanSampleCount(scan));
    record.put<quint32>(4, quint32(index + 1));
    record.put<qint32>(8, recordInt(scan, ScanRecordField::Averaging));
    record.put<qint32>(12, recordInt(scan, ScanRecordField::ScanModeSetting));
    record.put<qint32>(16, recordInt(scan, ScanRecordField::Rectification));
    record.put<qint32>(20, recordInt(scan, ScanRecordField::FilterMode));
    record.put<qint32>(24, roundedHalfUp(recordNumber(scan, ScanRecordField::ReferenceLevel) * UnitRecordConstants::levelScale));
    // Stored inverted, unlike the two flags after it: a set ModeFlag gives 0.
    record.put<quint8>(28, recordFlag(scan, ScanRecordField::ModeFlag) ? 0 : 1);
    record.put<quint8>(29, recordFlag(scan, ScanRecordField::SwitchFlag) ? 1 : 0);
    record.put<quint8>(30, recordFlag(scan, ScanRecordField::DisplayFlag) ? 1 : 0);
    record.put<qint32>(31, roundedHalfUp(recordNumber(scan, ScanRecordField::SwitchValue) * UnitRecordConstants::levelScale));
    // From here on the fields are not aligned: the three single bytes at 28 to 30 shift everything
    // after them, so the offsets must be kept as written.
    record.put<qint32>(35, integerPart(recordNumber(scan, ScanRecordField::ScaleFactor) * UnitRecordConstants::factorScale + 0.5));
    double probeTime = 0.0;
    double probeFrequency = 0.0;
    if (const ProbeNode* probe = recordProbe(scan)) {
        // The pulse width goes out only for a probe with a conventional mode other than 0. The
        // frequency is taken from whatever probe there is, and without a probe both stay 0.
        if (probe->intValue(ProbeDefinitions::ConventionalMode) != 0)
            probeTime = probe->doubleValue(ProbeDefinitions::PulseWidth) / UnitRecordConstants::timeUnit;
        probeFrequency = probe->doubleValue(ProbeDefinitions::Frequency);
    }
    record.putReal<double>(39, probeTime);

    double rateFactor = 1.0;
    if (timing.mode == 5 && passesSingleScanTest(scan)) {
        const double p = timing.period;
        // q is the longest period the step value or the listed value asks for. A step value of 50
        // gives 1000 / 50 = 20; a listed value of 20 gives 50 and wins. With a period of 5 the
        // divisor is then 50 / 5 = 10. A period longer than q gives 1.
        double q = timing.stepValue > 0.0 ? UnitRecordConstants::timeUnit / timing.stepValue : 0.0;
        if (timing.listedLast > 0.0)
            q = std::max(q, UnitRecordConstants::timeUnit / timing.listedLast);
        // A period that is not positive cannot divide the rate: the unit runs every frame.
        const qint32 divisor = p > 0.0 && p <= q ? std::max(1, integerPart(q / p)) : 1;
        record.putReal<double>(47, p / UnitRecordConstants::timeUnit);
        // Offsets 12 and 16 already hold the scan mode and the rectification; for this kind of run
        // they are replaced by 1 and the divisor, so these writes must stay after the general
        // ones.
        record.put<qint32>(12, 1);
        record.put<qint32>(16, divisor);
        // With more than one scan the divisor is still recorded, but the answered factor stays 1.
        if (timing.scanCount == 1)
            rateFactor = double(divisor);
    } else {
        const double t = recordNumber(scan, ScanRecordField::PulseRate);
        // A pulse rate of 0 gives a period of 0 instead of a division by zero.
        record.putReal<double>(47, t != 0.0 ? (UnitRecordConstants::timeUnit / t) / UnitRecordConstants::timeUnit : 0.0);
    }
    // The offset as a number of samples: 50 at rate 100 gives 5.5, stored as 5. The field at 59
    // adds the second offset's samples to this one, so it counts from the same origin and is not a
    // length.
    const qint32 first = integerPart(recordNumber(scan, ScanRecordField::TimeOffset) / UnitRecordConstants::timeUnit * rate + 0.5);
    record.put<qint32>(55, first);
    record.put<qint32>(59, first + integerPart(recordNumber(scan, ScanRecordField::TimeOffsetCopy) / UnitRecordConstants::timeUnit * rate + 0.5));
    record.putReal<double>(63, recordNumber(scan, ScanRecordField::DelayBase) / UnitRecordConstants::secondOffsetDivisor);
    record.put<quint8>(71, quint8(recordInt(scan, ScanRecordField::UpperValueMode)));
    record.putReal<double>(72, probeFrequency);
    return rateFactor;
}

ScanAcquisitionRecord initialAcquisitionRecord()
{
    // These values last until a scan overwrites them. Only scans of kind 0 or 1 write offsets 14
    // and 18, so a list without any ends with 30 and 0.5 there; the 3 stays while no scan has a
    // rectification setting within 0 to 5.
    ScanAcquisitionRecord record;
    record.put<qint32>(0, 3);
    record.putReal<float>(14, 30.0f);
    record.putReal<float>(18, 0.5f);
    return record;
}

void fillScanAcquisitionRecord(ScanAcquisitionRecord& record, const ScanNode& scan, int index, double stepValue)
{
    hmi::param::ParamSysLocker locker;
    const qint32 setting = recordInt(scan, ScanRecordField::Rectification);
    // The range test also protects the table lookup. Setting 0 stores code 2 and setting 3 stores
    // code 1.
    if (setting >= 0 && setting <= 5)
        record.put<qint32>(0, acquisitionModeCodes[setting]);
    const bool phasedArray = scan.isKind0or1();
    record.put<quint8>(4, phasedArray ? 1 : 0);
    const qint32 filter = recordInt(scan, ScanRecordField::FilterMode);
    if (filter >= 0 && filter <= 3)
        record.put<qint32>(5, filter);
    // Stored less one in a byte: 16 becomes 15, and 0 wraps to 255.
    record.put<quint8>(9, quint8(quint8(recordInt(scan, ScanRecordField::EffectiveCount)) - 1));
    record.put<qint32>(10, recordInt(scan, ScanRecordField::SamplePoints));
    if (phasedArray) {
        record.putReal<float>(14, float(recordNumber(scan, ScanRecordField::LowerLimit)));
        record.putReal<float>(18, float(recordNumber(scan, ScanRecordField::DisplayOffset)));
    }
    record.put<quint32>(22, quint32(index + 1));
    record.put<qint32>(26, integerPart(stepValue));
}

QVector<LawChannelRecord> buildLawRecords(const QVector<FocalLawInput>& laws, int channelCount, bool bankCheck,
                                          double samplingRate)
{
    QVector<LawChannelRecord> records;
    // The channel count divides the element numbers and bounds the index into tables of 32
    // entries, so a count outside that range gives no records at all.
    if (channelCount < 1 || channelCount > LawChannelRecord::channels)
        return records;
    records.reserve(laws.size());
    for (const FocalLawInput& law : laws) {
        LawChannelRecord record;
        if (law.hasDelay) {
            const double d = law.delay;
            // The size is rounded first and the sign put back afterwards, so delays of opposite
            // sign stay symmetric: -17 gives (17 + 5) / 10 = 2.2, cut to 2 and stored as -2. A law
            // without a delay keeps 0.
            const qint32 steps = integerPart((std::fabs(d) + UnitRecordConstants::lawDelayHalf) / UnitRecordConstants::lawDelayStep);
            record.delay = (d < 0 ? -steps : steps) * UnitRecordConstants::lawDelayUnit;
        }
        // The two integer timings are widened to double before they are added, so their sum cannot
        // overflow. Timings that add up to 50 at rate 100 give 5.5, stored as 5.
        record.sampleOffset = integerPart((double(law.timingA) + double(law.timingB) + law.timingC + law.timingD)
                                              / UnitRecordConstants::sampleOffsetScale * samplingRate
                                          + 0.5);
        fillLawChannels(record.transmit, law.transmit, law.firstTransmit, channelCount, UnitRecordConstants::transmitCounts, "transmit");
        // The active count comes from reception alone; the count of the transmit elements is
        // dropped, and the bank step below does not change it.
        record.activeCount = fillLawChannels(record.receive, law.receive, law.firstReceive, channelCount,
                                          samplingRate * UnitRecordConstants::receiveCounts, "receive");
        // Runs only when bankCheck is false. It leaves each channel in use with one bank for both
        // directions, which is why both tables must be filled first.
        if (!bankCheck) {
            for (int channel = 0; channel < channelCount; ++channel) {
                quint16& sent = record.transmit[size_t(channel)];
                quint16& received = record.receive[size_t(channel)];
                const bool sends = sent & LawChannelRecord::usedBit;
                const bool receives = received & LawChannelRecord::usedBit;
                if (sends && receives && (sent & LawChannelRecord::bankMask) != (received & LawChannelRecord::bankMask)) {
                    logError(QStringLiteral("Law records: channel %1 sends and receives on different banks; "
                                            "it does not send")
                                 .arg(channel));
                    // Only the in-use bit is cleared; the delay and the bank stay in the entry.
                    sent = quint16(sent & ~LawChannelRecord::usedBit);
                } else if (sends && !receives) {
                    // The receive entry takes the sender's bank but stays marked as unused, so the
                    // two tables agree on the bank without the channel receiving.
                    received = quint16((received & ~LawChannelRecord::bankMask) | (sent & LawChannelRecord::bankMask));
                }
            }
        }
        records.append(record);
    }
    return records;
}

LawChannelRecord singleElementLawRecord(bool delaySwitch, double delayValue, bool bankTwo, bool probeModeOne)
{
    LawChannelRecord record;
    record.delay = delaySwitch ? integerPart(delayValue * UnitRecordConstants::singleDelayScale) : 0;
    record.transmit[0] = LawChannelRecord::usedBit;
    // The two flags make a bank from 0 to 3: with both set it is 3, and the receive entry is
    // 0x8000 + 0x3000 = 0xB000. Transmission stays on channel 0, bank 0, without a delay.
    const int bank = (bankTwo ? 2 : 0) + (probeModeOne ? 1 : 0);
    record.receive[0] = quint16(LawChannelRecord::usedBit | (bank << LawChannelRecord::bankShift));
    record.activeCount = 1;
    return record;
}

QVector<double> scanLawDelays(ScanNode& scan)
{
    hmi::param::ParamSysLocker locker;
    QVector<double> delays;
    if (!scan.collectLawCorrections(delays)) {
        // Corrections captured for another set of laws would shift the wrong beams.
        logError(QStringLiteral("Law records: the law corrections of %1 do not match its laws; no law is delayed")
                     .arg(scan.entry()->objectName()));
        delays.clear();
    }
    return delays;
}

QVector<LawChannelRecord> scanLawRecords(ScanNode& scan, int channelCount, bool bankCheck)
{
    // Held until the records are built, so the law table, the corrections and the scan's values
    // come from one state of the tree.
    hmi::param::ParamSysLocker locker;
    const int lawCount = qMax(0, recordInt(scan, ScanRecordField::LawCount));
    QVector<LawChannelRecord> records;
    if (scan.isKind0or1()) {
        // The law table gives each law's element lists (an element fires when its entry
        // is not zero; the entry is its delay); the scan's law corrections give the laws'
        // delays. The scan keeps no per-law timing values yet: the timing is the scan's.
        const QVector<LawRecord> table = scan.childAs<LawTableNode>(59)->records();
        const QVector<double> delays = scanLawDelays(scan);
        const bool second = scan.usesSecondProbe();
        QVector<FocalLawInput> laws;
        for (const LawRecord& law : table) {
            FocalLawInput input;
            // The number of laws gathered so far is the index of the current one. A law beyond the
            // end of the delay list keeps hasDelay false, so an empty list delays none.
            if (laws.size() < delays.size()) {
                input.hasDelay = true;
                input.delay = delays[laws.size()];
            }
            input.timingC = recordNumber(scan, ScanRecordField::DelayValue);
            input.timingD = recordNumber(scan, ScanRecordField::TimeOffset);
            input.firstTransmit = recordInt(scan, ScanRecordField::FirstElement);
            input.firstReceive = second ? recordInt(scan, ScanRecordField::SecondFirstElement) : input.firstTransmit;
            for (double value : law.firstElements)
                input.transmit.append({value, value != 0.0});
            // With a second probe, reception uses the law's second list and falls back to the
            // first when that is empty. As for transmission, an element with the value 0 is
            // inactive but keeps its place, since the position in the list determines the channel.
            for (double value : second && !law.secondElements.isEmpty() ? law.secondElements : law.firstElements)
                input.receive.append({value, value != 0.0});
            laws.append(input);
        }
        records = buildLawRecords(laws, channelCount, bankCheck, recordNumber(scan, ScanRecordField::SamplingRate));
    } else {
        const ProbeNode* probe = recordProbe(scan);
        // Either a second probe or a probe with paired slots selects the upper pair of receive
        // banks. Without a probe the mode counts as not 1.
        const bool bankTwo =
            scan.usesSecondProbe() || (probe && probe->boolValue(ProbeDefinitions::PairedSlots));
        const bool modeOne = probe && probe->intValue(ProbeDefinitions::ConventionalMode) == 1;
        records.append(singleElementLawRecord(recordFlag(scan, ScanRecordField::SwitchFlag), recordNumber(scan, ScanRecordField::SwitchValue), bankTwo, modeOne));
    }
    // The law count decides the length, whatever was built. With 3 laws and a count of 4 the last
    // record is all zero and uses no channel; surplus records are cut off, and a count of 0 leaves
    // none, even for a single-element scan.
    records.resize(lawCount);
    return records;
}

QByteArray lawRecordBytes(const QVector<LawChannelRecord>& laws)
{
    // Must equal the bytes the loop writes for a law, 4 + 4 + 128 + 4 = 140, or the pointer would
    // run past the buffer or leave zeros at its end. Three laws take 420 bytes. The order of the
    // fields is part of the result, so moving one changes a hash taken over the bytes.
    const int perLaw = 4 + 4 + 2 * LawChannelRecord::channels * 2 + 4;
    QByteArray bytes(laws.size() * perLaw, '\0');
    auto* at = reinterpret_cast<uchar*>(bytes.data());
    for (const LawChannelRecord& law : laws) {
        qToLittleEndian<qint32>(law.delay, at);
        qToLittleEndian<qint32>(law.sampleOffset, at + 4);
        at += 8;
        for (quint16 entry : law.transmit) {
            qToLittleEndian<quint16>(entry, at);
            at += 2;
        }
        for (quint16 entry : law.receive) {
            qToLittleEndian<quint16>(entry, at);
            at += 2;
        }
        qToLittleEndian<qint32>(law.activeCount, at);
        at += 4;
    }
    return bytes;
}

} // namespace hmi::model
