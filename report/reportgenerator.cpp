/*
 * Writes the PDF report of one open file, drawing with a QPainter on a QPrinter. generate() runs
 * the whole job: it lets drawPages() fill a hidden file beside the target and renames that file
 * into place once the painter has ended well. The blocks share m_y, the place where the next one
 * starts; newPage() sets it back to just below a fresh header and the drawing methods move it
 * down. Texts are read from the parameter tree into ReportTable or ReportColumns, and drawTable()
 * measures, shortens and breaks these over pages. beginOutput() has to come before any drawing,
 * and prepareScope() before the tables that depend on the scan names, probe names or kind flags.
 */
#include "report/reportgenerator.h"

#include "base/exception.h"
#include "base/valuestore.h"
#include "base/productcatalogue.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionlists.h"
#include "model/config/inspectionnode.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/rootsection.h"
#include "param/leaf.h"
#include "param/leafvaluetext.h"
#include "param/paramsys.h"
#include "param/prefsleaves.h"
#include "param/valueleaf.h"
#include "report/reportdesignations.h"
#include "report/reportgenerator_p.h"
#include "report/reportrows.h"
#include "report/reporttexts.h"
#include "ui/branding.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>

#include <exception>
#include <typeinfo>

namespace hmi::report {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The file block's dates: the recording time of a data file, the report's own time for
// the others.
constexpr char reportGeneratorRecordedDateFormat[] = "yyyy-MM-dd HH:mm:ss";
constexpr char reportGeneratorReportDateFormat[] = "yyyy-MM-dd HH:mm";

constexpr char reportGeneratorEllipsis[] = "...";
constexpr char reportGeneratorFontFamily[] = "Sans";
constexpr char reportGeneratorPictureSuffix[] = ".png";
constexpr char reportGeneratorPictureFormat[] = "PNG";
constexpr char reportGeneratorNameAttribute[] = "uiName";
constexpr char reportGeneratorModeName[] = "reportMode";
constexpr char reportGeneratorLogoSubfolder[] = "/logofile/";

// A value as the report shows it: the name of an enumerated value, else the value with
// its unit; empty for a node without a value.
QString reportGeneratorValueText(const Param* node)
{
    // A dynamic_cast of a null pointer gives null, so a null node ends here with an empty text,
    // just like a node that is no leaf.
    auto* leaf = dynamic_cast<const hmi::param::Leaf*>(node);
    if (!leaf)
        return QString();
    if (leaf->isDiscrete()) {
        // The test below is for a null text, not an empty one: a name that is empty but not null
        // is shown as it is.
        const QString text = hmi::param::labelText(leaf->values(true), leaf->toVariant());
        return text.isNull() ? QCoreApplication::translate("ReportValue", "-", "value without a name") : text;
    }
    return reportValueText(*leaf);
}

// Takes the names out of names in the order of their nodes' places in list; a name
// whose node is not in the list throws.
QStringList reportGeneratorInListOrder(QStringList names, const Param* list)
{
    QStringList ordered;
    // A selection sort that moves one name per round. With the list A, B, C and the names C, A,
    // the places are 2 and 0, so A is taken first and C follows.
    while (!names.isEmpty()) {
        int best = 0;
        uint bestIndex = 0;
        for (int candidate = 0; candidate < names.size(); ++candidate) {
            const uint index = uint(list->children().indexOf(list->child(names.at(candidate))));
            // Candidate 0 sets the starting value; the strict comparison keeps the earlier of two
            // names with the same place, so duplicates stay in the result and callers remove them
            // first.
            if (candidate == 0 || index < bestIndex) {
                best = candidate;
                bestIndex = index;
            }
        }
        ordered.append(names.takeAt(best));
    }
    return ordered;
}

// A hidden file beside path, in the same folder so that a rename replaces path at once.
QString reportGeneratorSidePath(const QString& path, const QString& suffix)
{
    const QFileInfo target(path);
    // For /out/report.pdf and the suffix .part this gives /out/.report.pdf.part.
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + suffix;
}

} // namespace

QString reportLogoFolder()
{
    // The subfolder text has a slash at both ends, so a file name can be appended to the result
    // directly.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QLatin1String(reportGeneratorLogoSubfolder);
}

QString reportLogoPathFor(const QString& preferenceValue)
{
    // fileName() drops everything up to the last slash: sub/logo.png becomes logo.png. A value
    // that ends in a slash has no file name and counts as no logo.
    const QString name = QFileInfo(preferenceValue).fileName();
    return name.isEmpty() ? QString() : reportLogoFolder() + name;
}

// Sets up the printer but opens nothing; the painter stays inactive until beginOutput(). Page
// size, orientation, full-page mode and resolution together fix the pixel size that every block is
// laid out in, so they are settled before the first page.
ReportGenerator::ReportGenerator(const QString& fileId, const QString& scanName)
    : m_painter(std::make_unique<QPainter>())
    , m_printer(std::make_unique<QPrinter>(QPrinter::ScreenResolution))
    , m_fileId(fileId)
    , m_scanName(scanName)
{
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setPageSize(QPageSize(QPageSize::Letter));
    m_printer->setPageOrientation(QPageLayout::Portrait);
    // Coordinates then count from the edge of the paper and not from the printer's margins; the
    // layout keeps its own margins instead.
    m_printer->setFullPage(true);
    // Report pixels are the same on every machine, whatever the screen's resolution.
    m_printer->setResolution(reportlayout::resolution);
    m_font.setFamily(QLatin1String(reportGeneratorFontFamily));
    m_font.setPointSize(reportlayout::pagePointSize);
    initMeasurementLayouts();
}

ReportGenerator::~ReportGenerator()
{
    // Members are destroyed in reverse order of declaration, so the printer goes before the
    // painter. A painter still active on it, for instance after a test of a single block, has to
    // end here first.
    if (m_painter->isActive())
        m_painter->end();
}

void ReportGenerator::readOptions(uint& flags)
{
    ParamSysLocker locker;
    auto* prefs = hmi::model::rootSectionNode();
    if (!prefs)
        return;
    // Kept because flags is changed on the next lines, while the test for the details flag needs
    // the word as it came in.
    const uint entry = flags;
    const uint mask = uint(prefs->reportContentMask());
    flags |= mask;
    // The details flag also follows flags the word held on entry, unless only the summary
    // is asked for.
    auto* mode = prefs->childAs<hmi::param::MigratedChoiceLeaf>(reportGeneratorModeName);
    const int summaryOnly = 1;
    // Details and summary are masked out because they choose no content of their own. Example:
    // entry 0 and mask 0x4000 (part) with a mode other than 1 give 0x4001; a mask of just 0x20000
    // (summary) adds no details flag. Without a mode node the flag is not added here either.
    if (((entry | mask) & ~(reportflags::details | reportflags::summary)) != 0 && mode
        && int(mode->value()) != summaryOnly)
        flags |= reportflags::details;
}

// The sheet and the two 3D pictures may be null: the methods that draw them skip a picture without
// width or height.
void ReportGenerator::setPixmaps(const QPixmap& layout, const QPixmap& sheet, const QPixmap& first3d,
                                 const QPixmap& second3d)
{
    m_layoutPixmap = layout;
    m_sheetPixmap = sheet;
    m_view3dPixmap1 = first3d;
    m_view3dPixmap2 = second3d;
}

void ReportGenerator::setContent(const QList<ViewEntry>& views, const QStringList* annotations, uint flags)
{
    m_views = views;
    // A null pointer leaves the annotation list as it was, while views and flags are replaced on
    // each call.
    if (annotations)
        m_annotations = *annotations;
    m_options = flags;
}

// The width in report pixels: Letter is 8.5 by 11 inches, which at 96 pixels per inch is 816 by
// 1056.
int ReportGenerator::pageWidth() const
{
    return m_printer->width();
}

int ReportGenerator::pageHeight() const
{
    return m_printer->height();
}

// Page number and position start afresh here, so the header that follows has to be drawn by the
// caller. Viewport and font are set after begin() because begin() resets the painter's state.
bool ReportGenerator::beginOutput(const QString& path)
{
    // The name has to be set before begin(), which opens the output.
    m_printer->setOutputFileName(path);
    if (!m_painter->begin(m_printer.get()))
        return false;
    m_pageNumber = 1;
    m_y = 0;
    // The painter's window stays the full page, so blocks still draw in coordinates from 0 to the
    // page width. Mapped to this viewport, 816 units take 806 device pixels beginning at 10, which
    // leaves a small margin at the left and the top.
    m_painter->setViewport(QRect(QPoint(10, 10), QPoint(pageWidth() - 1, pageHeight() - 1)));
    m_painter->setFont(m_font);
    return true;
}

bool ReportGenerator::endOutput()
{
    // An inactive painter counts as success: calling end() on it would fail, and generate() also
    // comes here when begin() did not succeed.
    return !m_painter->isActive() || m_painter->end();
}

// Walks the scans, or looks up the one scan named at construction, and collects the probes they
// refer to. Only hmi::Exception is turned into false; any other exception goes on to the caller.
bool ReportGenerator::prepareScope()
{
    ParamSysLocker locker;
    QStringList scans;
    QStringList probes;
    // A scan of one probe may leave its second reference empty: it names no probe.
    const auto addProbes = [&probes](hmi::model::ScanNode* scan) {
        for (const QString& name : {scan->probeRef().value(), scan->secondProbeRef().value()})
            if (!name.isEmpty())
                probes.append(name);
    };
    try {
        hmi::model::ConfigNode* config = reportConfig(m_fileId);
        hmi::model::ScanListNode* list = config->scans();
        if (m_scanName.isEmpty()) {
            for (Param* element : list->children()) {
                // An element of the list that holds no scan is passed over; the single scan of the
                // other branch throws instead, as the report would have no subject.
                hmi::model::ScanNode* scan = hmi::model::scanOf(element);
                if (!scan)
                    continue;
                if (scan->isKind0or1())
                    m_hasKind0or1Scan = true;
                else if (scan->isKind2or3())
                    m_hasKind2or3Scan = true;
                scans.append(element->objectName());
                addProbes(scan);
            }
        } else {
            scans.append(m_scanName);
            hmi::model::ScanNode* scan = hmi::model::scanOf(list->child(m_scanName));
            if (!scan)
                throw hmi::param::ParamNotFoundException(list, m_scanName);
            addProbes(scan);
        }
        // Two scans that share a probe have added its name twice. Duplicates go before the
        // sorting, which would keep them.
        scans.removeDuplicates();
        probes.removeDuplicates();
        // The members are set one after the other from here on, so an exception part of the way
        // leaves the later ones at their earlier values.
        m_probeNames = reportGeneratorInListOrder(probes, config->probes());
        m_scanNames = reportGeneratorInListOrder(scans, list);
        m_encoderMode1or2 = config->encoderSetup()->mode()->isValue1or2();
        m_configKind = int(config->configurationKind()->value());
        return true;
    } catch (const hmi::Exception& error) {
        qWarning("Report scope: %s", qPrintable(error.message()));
        return false;
    }
}

// Reads the kind flags and probe names that prepareScope() settled; without that call it yields
// just the first row.
ReportTable ReportGenerator::probeWedgeTable() const
{
    ParamSysLocker locker;
    hmi::model::ConfigNode* config = reportConfig(m_fileId);
    const hmi::model::InspectionNode& inspection = *config->inspection();
    ReportTable table;
    // With an empty label, rowTexts() later takes the long label of the row's first parameter.
    table.addRow(QString(), memberOf(inspection, InspectionMember::H13));
    if (m_hasKind0or1Scan)
        table.addRow(QString(), memberOf(inspection, InspectionMember::H9));
    if (m_hasKind2or3Scan)
        table.addRow(QString(), memberOf(inspection, InspectionMember::H10));
    const auto numbered = [](ReportTablesText format, hmi::model::ProbeNode* probe) {
        // The stored number counts from 0 and the report from 1: a probe stored as 0 appears as 1.
        return reportText(format).arg(probe->probeNumber()->value() + 1);
    };
    for (const QString& name : m_probeNames) {
        hmi::model::ProbeNode* probe = reportProbe(config, name);
        table.addRow(numbered(ProbeRowFormat, probe), memberOf(*probe, ProbeMember::D3),
                     memberOf(*probe, ProbeMember::D4));
    }
    // A second pass over the same names puts the wedge rows after the rows of all the probes
    // instead of between them.
    for (const QString& name : m_probeNames) {
        hmi::model::ProbeNode* probe = reportProbe(config, name);
        const hmi::model::WedgeNode& wedge = *probe->wedge();
        // Mode 0 gives one row under the parameter's own label; any other mode gives a numbered
        // row that joins two values in one cell.
        if (int(wedge.wedgeMode.value()) == 0)
            table.addRow(QString(), memberOf(wedge, WedgeMember::WT));
        else
            table.addRow(numbered(WedgeRowFormat, probe), memberOf(wedge, WedgeMember::E4),
                         memberOf(wedge, WedgeMember::E2));
    }
    return table;
}

ReportTable ReportGenerator::partTable() const
{
    ParamSysLocker locker;
    const hmi::model::PartNode& part = *reportConfig(m_fileId)->part();
    ReportTable table;
    table.addRow(QString(), memberOf(part, PartMember::P1));
    // Two parameters in one row: rowTexts() joins their values with the value separator, and the
    // row needs its own label because the first parameter's would name just one of them.
    table.addRow(reportText(VelocitiesLabel), memberOf(part, PartMember::P7), memberOf(part, PartMember::P8));
    table.addRow(QString(), memberOf(part, PartMember::P14));
    table.addRow(QString(), memberOf(part, PartMember::P16));
    table.addRow(QString(), memberOf(part, PartMember::P17));
    hmi::model::PartFeature* item = part.currentItem();
    table.addRow(QString(), item ? &item->kind : nullptr);
    return table;
}

// Builds two-cell columns, a caption over a value. The summary flag chooses between the part or
// the report's file name in front, and adds the counts and the two inspection settings.
ReportColumns ReportGenerator::fileBlockColumns() const
{
    ParamSysLocker locker;
    hmi::model::FileNode* file = reportFile(m_fileId);
    hmi::model::ConfigNode* config = reportConfig(m_fileId);
    const QStringList fileColumn{reportText(FileCaption), file->value().fileName()};
    const Param* partParam = memberOf(*config->part(), PartMember::P4);
    const QStringList partColumn{partParam->longLabel(), reportGeneratorValueText(partParam)};
    const Param* inspectionA = memberOf(*config->inspection(), InspectionMember::H3);
    const Param* inspectionB = memberOf(*config->inspection(), InspectionMember::H5);
    const bool hasData = file->hasData();

    QString countA;
    QString countB;
    try {
        const hmi::ValueStore* store = file->store();
        countA = QString::number(store->value(QLatin1String(hmi::model::FileNode::Keys::formatVersion), 1).toInt());
        if (hasData)
            countB = QString::number(
                store->value(QLatin1String(hmi::model::FileNode::Keys::dataFormatVersion), 1).toInt());
    } catch (const hmi::ValueStoreError&) {
        // A file never saved, or one whose container is closed, has no counts to show.
        countA = reportText(Placeholder);
        // The data count may have been the read that failed or may never have been reached; its
        // column still appears for a file with data, with an empty value.
        countB.clear();
    }

    ReportColumns columns;
    const bool summary = m_options & reportflags::summary;
    if (summary)
        columns.append(partColumn);
    else
        columns.append({reportText(ReportFileCaption), QFileInfo(m_reportPath).fileName()});
    // m_reportPath is filled in by drawPages(), so outside a run of generate() the report's file
    // name in the column before this one is empty.
    columns.append(fileColumn);
    if (summary) {
        columns.append({reportText(FormatCountCaption), countA});
        if (hasData)
            columns.append({reportText(DataFormatCountCaption), countB});
        columns.append({inspectionA->longLabel(), reportGeneratorValueText(inspectionA)});
        columns.append({inspectionB->longLabel(), reportGeneratorValueText(inspectionB)});
    }
    // The recorded time is converted to the time zone of this machine, so the same file can show
    // another hour elsewhere.
    const QString date = hasData ? file->acquisitionTime()->value().toLocalTime().toString(
                                       QLatin1String(reportGeneratorRecordedDateFormat))
                                 : QDateTime::currentDateTime().toString(QLatin1String(reportGeneratorReportDateFormat));
    columns.append({reportText(DateCaption), date});
    return columns;
}

bool ReportGenerator::drawFileBlock()
{
    ReportColumns columns = fileBlockColumns();
    int height = 0;
    // A copy, because drawTable() leaves its y at the top of the table; the position for the next
    // block reaches m_y inside drawTable() itself.
    int y = m_y;
    return drawTable(columns, pageWidth(), height, 0, y, true, true);
}

ReportColumns ReportGenerator::inspectionListColumns() const
{
    ParamSysLocker locker;
    const hmi::model::InspectionNode& inspection = *reportConfig(m_fileId)->inspection();
    ReportColumns columns;
    for (Param* element : inspection.sourceList()->children()) {
        auto* source = dynamic_cast<hmi::model::SourceElement*>(element);
        if (!source)
            continue;
        QString heading;
        // For the placeholder the heading stays empty, and in the drawn table the heading to its
        // left then stretches over this column.
        if (source->source()->value() != QLatin1String(hmi::model::SourceElement::placeholderName)) {
            try {
                // target() throws when the reference leads nowhere. Catching it here costs the
                // column its name but not the report.
                heading = source->source()->target()->label();
            } catch (const hmi::param::ParamNotFoundException&) {
                heading = reportText(UnresolvedSource);
            }
        }
        columns.append({heading, source->sourceLabel()->value()});
    }
    return columns;
}

bool ReportGenerator::drawInspectionListBlock()
{
    // An empty list leaves the page as it is.
    ReportColumns columns = inspectionListColumns();
    int height = 0;
    int y = m_y;
    return drawTable(columns, pageWidth(), height, 0, y, true, true);
}

bool ReportGenerator::generate(const QString& fileName)
{
    // One lock spans the whole run, and the methods called below take it again while it is held,
    // so ParamSysLocker has to allow nesting.
    ParamSysLocker locker;
    m_y = 0;
    if (fileName.isNull())
        return true;
    // Only a file is replaced: a folder of that name would be moved aside and lost from view.
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile()) {
        qWarning("Report not written: %s is no file", qPrintable(target.absoluteFilePath()));
        return false;
    }
    // The pages go to a file beside the target and take its name only when they are whole,
    // so that a failed run neither leaves a part of a report nor replaces an older one.
    const QString temporary = reportGeneratorSidePath(fileName, QStringLiteral(".part"));
    bool written = false;
    try {
        written = drawPages(fileName, temporary);
    } catch (const hmi::Exception& error) {
        qWarning("Report not written: %s", qPrintable(error.message()));
    } catch (const std::bad_cast&) {
        // std::bad_cast derives from std::exception, so its handler has to stand before the
        // general one to be reached.
        qWarning("Report not written: a node of an unexpected class");
    } catch (const std::exception& error) {
        qWarning("Report not written: %s", error.what());
    }
    // Runs after an exception too. The painter has to end before any renaming, because ending it
    // is what completes the PDF; a failure here makes the run count as failed.
    if (!endOutput())
        written = false;
    if (written) {
        // An older report of that name is kept aside until the new one has its place.
        const QString older = reportGeneratorSidePath(fileName, QStringLiteral(".old"));
        // QFile::rename() does not overwrite, so a leftover of that name would stop the next step.
        QFile::remove(older);
        const bool hadOlder = QFile::exists(fileName) && QFile::rename(fileName, older);
        // If the older report could not be moved aside, this rename fails as well, for the same
        // reason: the older report then stays in place and the new one is dropped.
        written = QFile::rename(temporary, fileName);
        // The new report in place makes the older one superfluous; otherwise the older one gets
        // its name back.
        if (hadOlder)
            written ? QFile::remove(older) : QFile::rename(older, fileName);
    }
    if (!written)
        QFile::remove(temporary);
    return written;
}

// Draws the pages in their fixed order and returns false as soon as the output cannot begin or one
// of the two opening tables fails. Other failures arrive in generate() as exceptions.
bool ReportGenerator::drawPages(const QString& fileName, const QString& outputPath)
{
    // The footer and the saved picture name the report as the user chose it.
    m_reportPath = fileName;
    if (!beginOutput(outputPath))
        return false;
    // Has to run before the blocks: m_configKind is tested below, and the tables of scans and
    // probes read the names it collects.
    prepareScope();
    drawPageHeader();
    if (!drawFileBlock())
        return false;
    m_y += 5;
    if (m_configKind == 1 || m_configKind == 2) {
        if (!drawInspectionListBlock())
            return false;
        m_y += 5;
    }
    // For report.pdf the picture is saved as report.pdf.png. It is written under that name
    // directly, and the result of saving does not affect the report's.
    if (!m_sheetPixmap.isNull())
        m_sheetPixmap.save(fileName + QLatin1String(reportGeneratorPictureSuffix), reportGeneratorPictureFormat, 100);
    drawFullWidthPixmap(m_sheetPixmap);
    m_y += 5;

    drawFirstPageBlocks();
    // The views flag is tested inside this block, so it has no effect without the details flag.
    if (m_options & reportflags::details) {
        drawDetailPictures();
        drawDetailSections();
        if (m_options & reportflags::views)
            drawMeasurementTables(m_views);
    }
    if (m_options & reportflags::annotations) {
        int height = 0;
        // The position is passed by value; the section moves m_y itself, so the closing section
        // below starts from the new place.
        drawAnnotationSection(&m_annotations, pageWidth(), height, 0, m_y + 5);
    }
    if (m_options & reportflags::closing)
        drawClosingSection(0, m_y + 5);
    // newPage() draws the footer of each page it leaves, so just the last page is still without
    // one.
    drawFooter(true);
    return true;
}

void ReportGenerator::drawDetailPictures()
{
    const bool first = m_options & reportflags::firstPicture3d;
    const bool second = m_options & reportflags::secondPicture3d;
    // Both pictures share one row at half the page width each; a single one is drawn centred at
    // its own fixed width.
    if (first && second)
        drawPixmapPair(m_view3dPixmap1, m_view3dPixmap2);
    else if (first)
        drawCenteredPixmap(m_view3dPixmap1);
    else if (second)
        drawCenteredPixmap(m_view3dPixmap2);
}

// The order matters: the footer belongs to the page being left and uses its number, so it comes
// before the page change and the count. m_y has to be 0 before the header, which adds its height
// to it.
void ReportGenerator::newPage()
{
    drawFooter(false);
    m_printer->newPage();
    ++m_pageNumber;
    m_y = 0;
    drawPageHeader();
}

void ReportGenerator::drawPageHeader()
{
    static const QString fixedLogoPath = QString::fromLatin1(hmi::ui::vendorLogoPath);
    ParamSysLocker locker;
    QString customLogo;
    QString titlePrefix;
    QString identification;
    try {
        auto* prefs = hmi::model::rootSectionNode();
        auto* logoLeaf = prefs ? dynamic_cast<hmi::param::TextLeaf*>(prefs->childNamed(QStringLiteral("reportLogo")))
                               : nullptr;
        customLogo = reportLogoPathFor(logoLeaf ? logoLeaf->value() : QString());
        hmi::model::FileNode* file = reportFile(m_fileId);
        QString productName;
        // A file without a configuration gets a title without a product name.
        if (file->config()) {
            const hmi::ProductDefinition& product =
                hmi::productCatalogue().productDefinition(file->config()->productId()->value());
            productName = product.value(QLatin1String(reportGeneratorNameAttribute)).toString();
        }
        titlePrefix = productName + reportText(CaptionSeparator);
        if (file->hasData()) {
            identification = reportText(VersionFormat).arg(QCoreApplication::applicationVersion());
            const QString recorded = file->acquisitionHostText()->value();
            if (!recorded.isEmpty())
                identification += reportText(RecordedFormat).arg(recorded);
        }
    } catch (const hmi::Exception&) {
        // The failure costs the identification line only; the logo path and title prefix keep what
        // was set before it, and the page is drawn.
        identification = reportText(HeaderFailed);
    }
    const int width = pageWidth();
    // An empty path, a missing file and an unreadable one all give a null pixmap, which is then
    // left out.
    const QPixmap custom(customLogo.isEmpty() ? QString() : customLogo);
    if (!custom.isNull())
        drawFittedPixmap(custom, QRect(QPoint(width - reportlayout::logoSize, 0), QPoint(width - 1, reportlayout::logoSize - 1)));
    const QPixmap fixed(fixedLogoPath);
    if (!fixed.isNull())
        drawFittedPixmap(fixed, QRect(0, 0, reportlayout::logoSize, reportlayout::logoSize));

    // Remembered because the title and the identification line use other sizes; the blocks that
    // follow measure their rows with the painter's current font.
    const int pointSize = m_font.pointSize();
    m_font.setPointSize(reportlayout::titlePointSize);
    m_font.setWeight(reportlayout::titleWeight);
    m_painter->setFont(m_font);
    // The y of drawText() is the baseline: 18 / 2 + 32 = 41, beside the 64-pixel logo box. The x
    // of 80 keeps the title clear of that box.
    m_painter->drawText(QPointF(reportlayout::titleX, m_font.pointSize() / 2 + 32),
                        titlePrefix + reportText(ReportTitle));
    m_font.setPointSize(reportlayout::identificationPointSize);
    m_painter->setFont(m_font);
    m_painter->drawText(QPointF(0, reportlayout::identificationY), identification);
    m_font.setPointSize(pointSize);
    m_painter->setFont(m_font);
    // Added, not assigned: callers start with m_y at 0, which makes 76 the first free line of a
    // page.
    m_y += reportlayout::headerHeight;
}

void ReportGenerator::drawFooter(bool lastPage)
{
    const QFontMetrics metrics = m_painter->fontMetrics();
    QString label = reportText(PageLabel).arg(m_pageNumber);
    if (lastPage)
        label += reportText(CaptionSeparator) + reportText(LastPageWord);
    // One line height above the end of the page, so that the parts of letters below the baseline
    // still fit. Tables stop bottomMargin (30) pixels above the end.
    const int baseline = pageHeight() - metrics.height() - 1;
    m_painter->drawText(pageWidth() - metrics.horizontalAdvance(label) - 1, baseline, label);
    m_painter->drawText(0, baseline, QFileInfo(m_reportPath).fileName());
}

// Scales the picture to the page width, then shrinks it in proportion if it exceeds the height
// limit. A 1000 by 800 picture on an 816-pixel page would be about 653 high; with the limit of 500
// it is drawn about 625 wide, with the spare width split evenly at both sides.
void ReportGenerator::drawFullWidthPixmap(const QPixmap& picture)
{
    // Also keeps the division below from a width of 0.
    if (picture.width() <= 0 || picture.height() <= 0)
        return;
    const int width = pageWidth();
    const float ratio = float(picture.height()) / float(picture.width());
    float height = float(width) * ratio;
    const float limit = float((m_options & reportflags::summary) ? reportlayout::pictureLimitSummary
                                                                 : reportlayout::pictureLimitDetails);
    float drawnWidth = float(width);
    if (height > limit) {
        drawnWidth = float(width) * limit / height;
        height = limit;
    }
    const int x = int((float(width) - drawnWidth) * reportlayout::pictureCentring);
    m_painter->drawPixmap(QRect(x, m_y, int(drawnWidth), int(height)), picture);
    m_y = int(float(m_y) + height);
}

void ReportGenerator::drawFittedPixmap(const QPixmap& picture, const QRect& box)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return;
    // Small pictures are enlarged too. A 200 by 100 picture in a 64 by 64 box becomes 64 by 32 and
    // starts 16 pixels below the top of the box.
    const QSize scaled = picture.size().scaled(box.size(), Qt::KeepAspectRatio);
    const int x = box.left() + (box.width() - scaled.width()) / 2;
    const int y = box.top() + (box.height() - scaled.height()) / 2;
    m_painter->drawPixmap(QRect(QPoint(x, y), scaled), picture);
}

void ReportGenerator::drawPixmapPair(const QPixmap& first, const QPixmap& second)
{
    const int half = pageWidth() / 2;
    const auto drawnHeight = [half](const QPixmap& picture) {
        // A picture without width counts as 0 high, so the other one is still drawn in its own
        // half.
        return picture.width() > 0 ? int(float(half) * (float(picture.height()) / float(picture.width()))) : 0;
    };
    const int heightA = drawnHeight(first);
    const int heightB = drawnHeight(second);
    const int rowHeight = qMax(heightA, heightB);
    if (rowHeight <= 0)
        return;
    m_y += 5;
    // The free space has to exceed the row by more than 4 pixels. After a page change m_y is the
    // line below the header, and the gap added above is gone.
    if (pageHeight() - m_y - reportlayout::bottomMargin <= rowHeight + 4)
        newPage();
    if (heightA > 0)
        m_painter->drawPixmap(QRect(0, m_y, half, heightA), first);
    if (heightB > 0)
        m_painter->drawPixmap(QRect(half, m_y, half, heightB), second);
    m_y += rowHeight + 5;
}

void ReportGenerator::drawCenteredPixmap(const QPixmap& picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return;
    const int width = reportlayout::centeredPictureWidth;
    // An 800 by 600 picture becomes 400 by 300.
    const int height = int(float(picture.height()) / float(picture.width()) * float(width));
    m_y += 5;
    if (pageHeight() - m_y - reportlayout::bottomMargin <= height + 4)
        newPage();
    m_painter->drawPixmap(QRect((pageWidth() - width) / 2, m_y, width, height), picture);
    m_y += height + 5;
}

// Measures the widest cell of each column, heading included, and adds 5 pixels. For a width other
// than 0 the columns are then stretched or squeezed in proportion so that they and the gaps fill
// it exactly.
QVector<int> ReportGenerator::columnWidths(const ReportColumns& columns, const QFontMetrics& metrics, int width)
{
    QVector<int> widths;
    widths.reserve(columns.size());
    for (const QStringList& column : columns) {
        int natural = 0;
        for (int cell = 1; cell < column.size(); ++cell)
            if (!column.at(cell).isEmpty())
                natural = qMax(natural, metrics.horizontalAdvance(column.at(cell)));
        if (!column.isEmpty())
            natural = qMax(natural, metrics.horizontalAdvance(column.first()));
        widths.append(natural + 5);
    }
    if (width == 0 || widths.isEmpty())
        return widths;
    // One very long cell must not squeeze its neighbours to nothing: it is elided instead.
    if (widths.size() > 1)
        for (int& natural : widths)
            natural = std::min(natural, std::max(1, width * 2 / 3));
    // One pixel separates neighbouring columns, so n columns lose n - 1 pixels. Natural widths 105
    // and 55 in a width of 321 share 320 pixels and become 210 and 110.
    const long long available = width - widths.size() + 1;
    long long sum = 0;
    for (int natural : widths)
        sum += natural;
    long long scaledSum = 0;
    for (int& column : widths) {
        // The product is formed in long long so that it cannot overflow an int. The sum is not 0,
        // as each natural width is at least 1.
        column = int(column * available / sum);
        scaledSum += column;
    }
    // The divisions round down, and the last column takes the rest: three columns of 10 in a width
    // of 102 share 100 pixels as 33, 33 and 34.
    widths.last() += int(available - scaledSum);
    return widths;
}

// Widths 50, 30 and 40 under the headings A, empty and B give 81, 0 and 40: A also covers the
// second column and the gap before it. value(0) reads a column without cells as an empty heading.
QVector<int> ReportGenerator::headingWidths(const ReportColumns& columns, const QVector<int>& widths)
{
    QVector<int> headings(columns.size(), 0);
    for (int column = 0; column < columns.size(); ++column) {
        if (columns.at(column).value(0).isEmpty())
            continue;
        int width = widths.at(column);
        for (int next = column + 1; next < columns.size() && columns.at(next).value(0).isEmpty(); ++next)
            width += widths.at(next) + 1;
        headings[column] = width;
    }
    return headings;
}

void ReportGenerator::drawTableRow(const ReportColumns& columns, int row, const QVector<int>& widths,
                                   const QVector<int>& headings, int x, int top, int lineHeight, bool centred,
                                   bool shadedHeading)
{
    const QFontMetrics metrics = m_painter->fontMetrics();
    const int flags = (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    // x moves on in the loop header, so the cells skipped by continue still take up their column's
    // width.
    for (int column = 0; column < columns.size(); x += widths.at(column) + 1, ++column) {
        if (row >= columns.at(column).size())
            continue;
        const int cellWidth = row == 0 ? headings.at(column) : widths.at(column);
        // A width of 0 marks an empty heading; its place is either covered by the heading to its
        // left or stays blank.
        if (cellWidth == 0)
            continue;
        // The box is one pixel lower than the row pitch of lineHeight + 5, which leaves a thin
        // line between rows like the one between columns.
        const QRect box(x, top, cellWidth, lineHeight + 4);
        m_painter->fillRect(box, row == 0 && shadedHeading ? reportbrushes::midGrey() : reportbrushes::lightGrey());
        QString text = columns.at(column).at(row);
        elideToWidth(text, reportTextRoom(box), metrics);
        m_painter->drawText(box, flags, text);
    }
}

bool ReportGenerator::drawTable(ReportColumns& columns, int width, int& height, int x, int& y, bool centred,
                                bool shadedHeading)
{
    height = 0;
    if (columns.isEmpty() || columns.first().isEmpty())
        return true;
    const QFontMetrics metrics = m_painter->fontMetrics();
    const int lineHeight = metrics.height();
    const int pitch = lineHeight + 5;
    // The first column sets the number of rows: longer columns are cut off there, and shorter ones
    // leave blanks.
    const int rows = columns.first().size();
    const QVector<int> widths = columnWidths(columns, metrics, width);
    const QVector<int> headings = headingWidths(columns, widths);

    // The texts are shortened in the caller's lists, as the cells show them.
    int columnX = x;
    for (int column = 0; column < columns.size(); columnX += widths.at(column) + 1, ++column) {
        QStringList& cells = columns[column];
        for (int row = 0; row < cells.size(); ++row) {
            // Must match the width that drawTableRow() uses, so that the shortened text is the one
            // that fits its cell.
            const int cellWidth = row == 0 ? headings.at(column) : widths.at(column);
            if (cellWidth > 0)
                elideToWidth(cells[row], reportTextRoom(QRect(columnX, 0, cellWidth, lineHeight + 4)), metrics);
        }
    }

    const int bottom = pageHeight() - reportlayout::bottomMargin;
    // The table moves to the next page if it does not fit whole. With 1026 as the bottom, a pitch
    // of 16 and y at 900, 7 rows (112) fit but 8 (128) do not. The second test leaves a table that
    // already starts right below the header where it is, since a new page would give it no more
    // room.
    if (bottom - y < pitch * rows && y > reportlayout::headerHeight) {
        newPage();
        y = m_y;
    }
    int top = y;
    int next = top;
    for (int row = 0; row < rows; ++row) {
        // A row past the margin goes on the next page under a repeat of the heading row,
        // as long as the page holds something of the table besides that heading.
        if (next + pitch > bottom && next > top + pitch && row > 0) {
            if (next > m_y)
                m_y = next;
            newPage();
            // From here top belongs to the part on the new page, so the height and y handed back
            // describe the last part.
            top = m_y;
            drawTableRow(columns, 0, widths, headings, x, top, lineHeight, centred, shadedHeading);
            next = top + pitch;
        }
        drawTableRow(columns, row, widths, headings, x, next, lineHeight, centred, shadedHeading);
        next += pitch;
    }
    height = next - top;
    // m_y only moves down here, so after tables drawn side by side it lies below the tallest.
    if (next > m_y)
        m_y = next;
    y = top;
    return true;
}

// Shortens text until it fits with an ellipsis: Report is tried as Repor..., then Repo..., and so
// on. True means that the text fits; false means that it has at most one character, or that no
// shortened form fits, and it is then left unchanged.
bool ReportGenerator::elideToWidth(QString& text, const QRect& box, const QFontMetrics& metrics)
{
    if (text.size() <= 1)
        return false;
    const QString original = text;
    if (metrics.boundingRect(text).width() <= box.width())
        return true;
    const QString ellipsis = QLatin1String(reportGeneratorEllipsis);
    while (true) {
        if (text.size() == 1) {
            text = original;
            return false;
        }
        text.chop(1);
        text += ellipsis;
        if (metrics.boundingRect(text).width() <= box.width())
            return true;
        // The ellipsis comes off again before the next round, so that the next chop removes a
        // character of the text itself.
        text.chop(ellipsis.size());
    }
}

// Expects at most blocks * rowsPerBlock rows, as the blocks are laid out for that many. The two
// heading lists are first the title and then serve as buffers for each block's labels and values,
// so the caller gets them back empty.
bool ReportGenerator::drawBlockTable(int width, int& height, int x, int& y, int blocks, int rowsPerBlock, int gap,
                                     const ReportTable& table, QStringList& headingsA, QStringList& headingsB)
{
    height = 0;
    if (table.isEmpty() || blocks <= 0 || rowsPerBlock <= 0) {
        headingsA.clear();
        headingsB.clear();
        return true;
    }
    const int pitch = m_painter->fontMetrics().height() + 5;
    // A width of 610 with 3 blocks and a gap of 5 gives 610 / 3 + 1 - 5 = 199 per block. The title
    // row is then 2 * 5 + 3 * 199 = 607 wide, exactly the blocks and the gaps between them.
    const int blockWidth = width / blocks + 1 - gap;
    if (pageHeight() - y - reportlayout::bottomMargin < pitch * rowsPerBlock) {
        newPage();
        y = m_y;
    }
    ReportColumns title{headingsA, headingsB};
    drawTable(title, (blocks - 1) * gap + blocks * blockWidth, height, x, y, true, true);
    headingsA.clear();
    headingsB.clear();
    // drawTable() has left y at the title's top, so the blocks begin one row further down.
    y += pitch;

    int drawn = 0;
    const auto drawBlock = [&]() {
        ReportColumns block{headingsA, headingsB};
        // A block's first row takes the place of the heading row; without the shading it looks
        // like the others.
        drawTable(block, blockWidth, height, x, y, true, false);
        headingsA.clear();
        headingsB.clear();
        x += blockWidth + gap;
        ++drawn;
    };
    int count = 0;
    for (const ReportRow& row : table) {
        QString value;
        QString label;
        rowTexts(row, value, label);
        headingsA.append(label);
        headingsB.append(value);
        if (++count % rowsPerBlock == 0)
            drawBlock();
    }
    // Fills up the last block and adds blank ones until all are drawn. With 5 rows in 2 blocks of
    // 3, the second block gets one blank row. The isEmpty() test is needed because 0 is a multiple
    // of rowsPerBlock, and an empty block would otherwise get no rows.
    while (drawn < blocks) {
        while (headingsA.isEmpty() || headingsA.size() % rowsPerBlock != 0) {
            headingsA.append(QString());
            headingsB.append(QString());
        }
        drawBlock();
    }
    return true;
}

// Gives the two cell texts of a row. Without parameters the row is its label with the placeholder
// as value, or blank if the label is empty too; the result is true in either case.
bool ReportGenerator::rowTexts(const ReportRow& row, QString& value, QString& label)
{
    value.clear();
    const QString placeholder = reportText(Placeholder);
    if (row.params.isEmpty()) {
        label = row.label;
        if (!label.isEmpty())
            value = placeholder;
        return true;
    }
    QString separator;
    for (Param* node : row.params) {
        value += separator + reportGeneratorValueText(node);
        // Set after the first value, so the separator stands between values and not in front of
        // them.
        separator = reportText(ValueSeparator);
    }
    // The row's own label goes before the long label of its first parameter.
    label = row.label.isEmpty() ? row.params.first()->longLabel() : row.label;
    if (!label.isEmpty() && value.isEmpty())
        value = placeholder;
    return true;
}

} // namespace hmi::report
