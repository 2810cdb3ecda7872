/*
 * Reads the focal laws of a configuration's first scan out of the document model and formats them
 * as a table. listLawsOfFile loads a file in a model session of its own and hands its
 * configuration to listLaws, which joins the scan's law table with the delays and apertures of its
 * path geometry; lawListingText turns the result into text. Failures found here, and an
 * hmi::Exception from loading, leave as std::runtime_error through lawListingFail.
 */
#include "tools/sampledata/lawlisting.h"

#include "tools/sampledata/samplerecorder.h"

#include "base/exception.h"
#include "model/config/pathgeometrynode.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"

#include <QFileInfo>

#include <stdexcept>

namespace sampledata {

namespace {

using namespace hmi::model;
using hmi::param::ParamSysLocker;

[[noreturn]] void lawListingFail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// The path geometry's delays are in nanoseconds.
constexpr double lawListingMicroseconds = 1.0e-3;

} // namespace

LawListing listLaws(ConfigNode& config)
{
    ParamSysLocker locker(false);
    ScanNode* scan = nullptr;
    QString name;
    // Elements that scanOf does not take for a scan are passed over; the loop stops at the first
    // it accepts, with that element's name kept for the messages.
    for (hmi::param::Param* element : config.scans()->children()) {
        scan = scanOf(element);
        name = element->objectName();
        if (scan)
            break;
    }
    if (!scan)
        lawListingFail(QStringLiteral("The configuration has no scan"));
    ProbeNode* probe = scan->probeRef().typedTarget();
    WedgeNode* wedge = probe ? probe->wedge() : nullptr;
    if (!wedge)
        lawListingFail(QStringLiteral("The scan %1 has no probe").arg(name));
    const WedgeContactGeometry* geometry = pathGeometryOf(*scan);
    const QVector<LawRecord> records = scan->lawTable().records();
    if (!geometry || geometry->status().code != hmi::geometry::focal::Success || records.isEmpty()) {
        QString reason = QStringLiteral("no path geometry");
        if (geometry)
            geometry->checkRange(reason);
        lawListingFail(QStringLiteral("The scan %1 has no computed laws: %2").arg(name, reason));
    }
    const PathRecord path = geometry->record();
    // The loop below indexes all three lists with the same i, so their lengths must agree first.
    if (path->laws.size() != records.size() || path->delays.size() != records.size())
        lawListingFail(QStringLiteral("The scan %1 holds %2 laws, its path geometry %3 with %4 delays")
                           .arg(name)
                           .arg(records.size())
                           .arg(path->laws.size())
                           .arg(path->delays.size()));

    // Exit points and aperture centres are both shifted by this value: an exit at 12.5 with the
    // reference at 10 is listed as 2.5.
    const double reference = wedge->referencePoint.value().x;
    LawListing listing;
    double apertures = 0.0;
    for (int i = 0; i < records.size(); ++i) {
        ListedLaw law;
        law.index = i;
        law.angle = records[i].beamAngle;
        law.exit = records[i].exitPoint[0] - reference;
        law.wedgeTime = path->delays[i].halves[0].wedgeTime * lawListingMicroseconds;
        listing.laws.push_back(law);
        apertures += path->laws[i].sides[0].apertureCentre.x();
    }
    // The division is sound because an empty law table was refused above.
    listing.arrayMiddle = apertures / records.size() - reference;
    return listing;
}

QString lawListingText(const LawListing& listing)
{
    QString text = QStringLiteral("law angle_deg exit_mm wedge_time_us\n");
    // Fixed decimals keep the columns uniform: law 0 at 45 degrees, exit 2.5 and 5.2 µs gives "0
    // 45.000000 2.5000 5.20000".
    for (const ListedLaw& law : listing.laws)
        text += QStringLiteral("%1 %2 %3 %4\n")
                    .arg(law.index)
                    .arg(law.angle, 0, 'f', 6)
                    .arg(law.exit, 0, 'f', 4)
                    .arg(law.wedgeTime, 0, 'f', 5);
    return text;
}

LawListing listLawsOfFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        lawListingFail(QStringLiteral("Cannot read %1").arg(path));
    try {
        ModelSession session;
        FileNode* file = nullptr;
        {
            // The lock ends with this block, before the load; listLaws takes its own.
            ParamSysLocker locker(false);
            file = dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
        }
        if (!file)
            lawListingFail(QStringLiteral("No file can be made"));
        file->load(info.absoluteFilePath(), true);
        // The listing is returned by value and holds plain numbers, so it outlives the session
        // that owns the model.
        return listLaws(*file->config());
    } catch (const hmi::Exception& e) {
        // Only hmi::Exception is reworded here; the std::runtime_error of listLaws passes through
        // with its own message.
        lawListingFail(QStringLiteral("Cannot load %1: %2").arg(path, e.message()));
    }
}

} // namespace sampledata
