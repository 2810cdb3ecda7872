/*
 * Holds the report's source texts in three constant tables and translates an entry each time it is
 * asked for. The enum type of the argument picks the reportText overload, and its value is the
 * index into the matching table. The first two tables share one translation context, while the
 * third stores a context with each text. Nothing is cached, so a text follows the translator
 * installed at the time of the call.
 */
#include "report/reporttexts.h"

#include <QCoreApplication>

namespace hmi::report {

namespace {

// Entries stand in the order of ReportText, so a new text goes to the same place in both.
// QT_TRANSLATE_NOOP only marks a string for extraction and leaves it unchanged. An entry too few
// would leave a null pointer at the end, while one too many does not compile.
const char* const reportTexts[ReportTextCount] = {
    QT_TRANSLATE_NOOP("ReportGenerator", "Inspection"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Layout"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Axis"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Meaning"),
    QT_TRANSLATE_NOOP("ReportGenerator", "U"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Ultrasound"),
    QT_TRANSLATE_NOOP("ReportGenerator", "S"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Scan"),
    QT_TRANSLATE_NOOP("ReportGenerator", "I"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Index"),
    QT_TRANSLATE_NOOP("ReportGenerator", "A"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Amplitude"),
    QT_TRANSLATE_NOOP("ReportGenerator", "T"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Time"),
    QT_TRANSLATE_NOOP("ReportGenerator", "D"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Depth"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Name"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Value"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Range"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Start, length"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Date"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Kind"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Inspection Report"),
    QT_TRANSLATE_NOOP("ReportGenerator", "%1Summary"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Encoder"),
    QT_TRANSLATE_NOOP("ReportGenerator", "-"),
    // The scan's sound-path window (its start and end), and the first and last beam angles.
    QT_TRANSLATE_NOOP("ReportGenerator", "Path window"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Beam angles"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Encoder settings"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Scan details"),
};

// Guards the numbers of three enumerators at compile time: an entry added to the enum before
// DateCaption breaks the build. It does not look at the strings, so their order has to be checked
// by hand.
static_assert(DateCaption == 20 && ReportTitle == 22 && Placeholder == 25, "the sections name these places");

// Indexed by ReportLiteral under the same rule of matching order. MessageSeparator needs care in
// translation: the closing table splits collected messages at ';', so its translation must keep
// that character.
const char* const reportLiterals[ReportLiteralCount] = {
    QT_TRANSLATE_NOOP("ReportGenerator", "Page %1"),
    QT_TRANSLATE_NOOP("ReportGenerator", " - "),
    QT_TRANSLATE_NOOP("ReportGenerator", "Last"),
    QT_TRANSLATE_NOOP("ReportGenerator", ", "),
    QT_TRANSLATE_NOOP("ReportGenerator", "Version %1"),
    QT_TRANSLATE_NOOP("ReportGenerator", " - recorded on %1"),
    QT_TRANSLATE_NOOP("ReportGenerator", "File identification unavailable"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Report file"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Format"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Data format"),
    QT_TRANSLATE_NOOP("ReportGenerator", "(not found)"),
    QT_TRANSLATE_NOOP("ReportGenerator", "; "),
    QT_TRANSLATE_NOOP("ReportGenerator", "Part"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Probe setup"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Failing checks"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Scan %1"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Probe %1"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Scan mode"),
    QT_TRANSLATE_NOOP("ReportGenerator", "("),
    QT_TRANSLATE_NOOP("ReportGenerator", ")"),
    QT_TRANSLATE_NOOP("ReportGenerator", "%1"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Annotation"),
    QT_TRANSLATE_NOOP("ReportGenerator", "File"),
    // A bound that no product setting and no timing sets: the largest number stands for it.
    QT_TRANSLATE_NOOP("ReportGenerator", "no limit"),
};

// The contexts of the labels that are not the report's own.
struct ReportTablesEntry
{
    // Passed to translate() at run time.
    const char* context;
    const char* text;
};
// The context is written twice because the macro yields only the text: the extraction tool reads
// the macro's copy, translate() the stored one. If they differ, the translation is not found and
// the source text is shown.
const ReportTablesEntry reportTablesTexts[ReportTablesTextCount] = {
    {"ReportTables", QT_TRANSLATE_NOOP("ReportTables", "Probe %1")},
    {"ReportTables", QT_TRANSLATE_NOOP("ReportTables", "Wedge %1")},
    {"ReportTables", QT_TRANSLATE_NOOP("ReportTables", "Velocities")},
    {"ReportWedge", QT_TRANSLATE_NOOP("ReportWedge", "Wedge %1")},
    {"ReportGenerator", QT_TRANSLATE_NOOP("ReportGenerator", "Extent")},
    {"ReportScanLabels", QT_TRANSLATE_NOOP("ReportScanLabels", "Extent text")},
    {"ReportScanPairLabels", QT_TRANSLATE_NOOP("ReportScanPairLabels", "Pair")},
    {"QuadFeature", QT_TRANSLATE_NOOP("QuadFeature", "Elem.")},
    {"ReportScanElementLabels", QT_TRANSLATE_NOOP("ReportScanElementLabels", "span, range")},
};

} // namespace

// The index is not checked, so the Count enumerators are not valid arguments.
QString reportText(ReportText text)
{
    return QCoreApplication::translate(reportTextContext, reportTexts[text]);
}

QString reportText(ReportLiteral text)
{
    return QCoreApplication::translate(reportTextContext, reportLiterals[text]);
}

QString reportText(ReportTablesText text)
{
    // The stored context lets "Wedge %1" be translated differently for its two entries.
    return QCoreApplication::translate(reportTablesTexts[text].context, reportTablesTexts[text].text);
}

} // namespace hmi::report
