// Whole program: an inspector puts a gate on the A-scan and an annotation box on the sector
// view of the sectorial recording and makes the sheet's report with the views, the
// configuration details and the annotations. The PDF's text names the plate, probe, wedge
// and sweep the recording was made with, the cursors' readings as numbers and the box as
// the annotation table shows it; no word runs past the page and no number carries more
// digits than its value shows.

#include "wholeprogram.h"

#include "app/reportdialog.h"
#include "modalanswering.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanlistnode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filessection.h"
#include "model/state/annotationcursornode.h"
#include "model/state/annotationtext.h"
#include "views2d/cursors/cursorkinds.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

using namespace wholeprogram;

namespace {

QString toolOutput(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A word of the PDF as pdftotext -bbox places it, in points; and the page's width.
struct PlacedWord
{
    double left = 0.0;
    double right = 0.0;
    double pageWidth = 0.0;
    QString text;
};

QList<PlacedWord> placedWords(const QString& pdf)
{
    const QString boxes = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QList<PlacedWord> words;
    const QRegularExpression tag(QStringLiteral("<page width=\"([^\"]*)\"|<word xMin=\"([^\"]*)\" yMin=\"[^\"]*\" "
                                                "xMax=\"([^\"]*)\" yMax=\"[^\"]*\">([^<]*)</word>"));
    double pageWidth = 0.0;
    for (auto match = tag.globalMatch(boxes); match.hasNext();) {
        const QRegularExpressionMatch next = match.next();
        if (!next.captured(1).isEmpty())
            pageWidth = next.captured(1).toDouble();
        else
            words << PlacedWord{next.captured(2).toDouble(), next.captured(3).toDouble(), pageWidth, next.captured(4)};
    }
    return words;
}

// The first number after the label on a line of the report's text laid out as the page
// shows it (a table's label and value cells stand on one line), with the unit after it:
// the number as written.
std::optional<QString> valueAfter(const QString& text, const QString& label, const QString& unit)
{
    const QRegularExpression row(QRegularExpression::escape(label) + QStringLiteral("\\s+(-?[0-9]+(?:\\.[0-9]+)?) ?")
                                 + QRegularExpression::escape(unit) + QStringLiteral("(?:\\s|$)"));
    const QRegularExpressionMatch match = row.match(text);
    return match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
}

// A cell that holds a reading: a number, its unit after it, or the placeholder.
bool isReading(const QString& cell)
{
    static const QRegularExpression reading(
        QStringLiteral("^(-|-?[0-9]+(?:\\.[0-9]+)?(?: ?(?:mm|%|°|µs|dB|mm²))?(?: \\(L[0-9]+\\))?)$"));
    return reading.match(cell).hasMatch();
}

} // namespace

class TestInspectorReport : public WholeProgramTest
{
    Q_OBJECT

private slots:
    void reportHoldsTheRecording()
    {
        const sampledata::PlateSetup plate = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, true);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = copyOfRun(QStringLiteral("sectorial"), folder.path());
        QVERIFY(!copy.isEmpty());
        VorlanMainWindow* window = openRecording(copy);
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, 4);
        QCOMPARE(frames.size(), 4);
        const auto frameOf = [&frames](int typeCode) {
            return *std::find_if(frames.cbegin(), frames.cend(), [typeCode](const ViewFrame& f) { return f.typeCode == typeCode; });
        };

        // A gate on the A-scan and an annotation box on the sector view, each made with the
        // window's command on the pane made current with a click.
        const struct
        {
            int typeCode;
            const char* command;
        } additions[] = {{1, "cursor_gate"}, {0, "annotation_rectbox"}};
        for (const auto& addition : additions)
            QVERIFY2(addByCommand(window, frameOf(addition.typeCode), addition.command), addition.command);

        // The report with the preferences' defaults: views, configuration details and
        // annotations; its options accepted, its file named.
        const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
        answerFileDialogs({pdf});
        {
            modaltest::ModalAnswerer answerer([](QDialog* dialog) {
                if (qobject_cast<hmi::app::ReportDialog*>(dialog))
                    dialog->accept();
                else
                    dialog->reject();
            });
            QAction* report = command(window, "report_createreport");
            QVERIFY(report && report->isEnabled());
            report->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf), stepTimeoutMs);
            QCOMPARE(answerer.count(), 1);
        }
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1String(" | "))));
        const QString kept = qEnvironmentVariable("VORLAN_WHOLE_PROGRAM_ARTEFACTS");
        if (!kept.isEmpty()) {
            QDir().mkpath(kept);
            QFile::remove(QDir(kept).filePath(QStringLiteral("report.pdf")));
            QFile::copy(pdf, QDir(kept).filePath(QStringLiteral("report.pdf")));
        }
        const QString text = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(!text.isEmpty(), "pdftotext (poppler-utils) read nothing");
        const QStringList lines = text.split(QLatin1Char('\n'));

        // The plate, the probe, the wedge and the sweep the recording was made with.
        // Each with no more decimals than its leaf shows the user.
        hmi::model::FileNode* file = nullptr;
        {
            hmi::param::ParamSysLocker locker;
            file = dynamic_cast<hmi::model::FileNode*>(hmi::model::FilesSection::instance()->tryChild(window->currentFileId()));
        }
        QVERIFY(file && file->config());
        const auto shownDecimals = [file](const std::function<hmi::param::Param*(hmi::model::ConfigNode&)>& member) {
            hmi::param::ParamSysLocker locker;
            auto* leaf = dynamic_cast<hmi::param::Leaf*>(member(*file->config()));
            auto* holder = leaf ? dynamic_cast<hmi::param::Leaf*>(leaf->holder()) : nullptr;
            return holder ? holder->decimals() : -1;
        };
        const auto firstProbe = [](hmi::model::ConfigNode& config) {
            return dynamic_cast<hmi::model::ProbeNode*>(config.probes()->children().value(0));
        };
        const struct
        {
            const char* label;
            const char* unit;
            double truth;
            std::function<hmi::param::Param*(hmi::model::ConfigNode&)> member;
        } settings[] = {
            {"Thickness", "mm", plate.thickness, [](hmi::model::ConfigNode& c) { return c.part()->child(QStringLiteral("thickness")); }},
            {"Elements (primary)", "", double(plate.elements),
             [&](hmi::model::ConfigNode& c) { return firstProbe(c)->child(QStringLiteral("elementCountPrimary")); }},
            {"Frequency", "MHz", plate.frequency, [&](hmi::model::ConfigNode& c) { return firstProbe(c)->child(QStringLiteral("frequency")); }},
            {"Wedge angle", "°", plate.wedgeAngle,
             [&](hmi::model::ConfigNode& c) { return firstProbe(c)->wedge()->child(QStringLiteral("wedgeAngle")); }},
            {"Beam start", "", plate.firstAngle,
             [](hmi::model::ConfigNode& c) { return c.scans()->children().value(0)->child(QStringLiteral("beamStart")); }},
        };
        for (const auto& setting : settings) {
            const std::optional<QString> shown = valueAfter(text, QLatin1String(setting.label), QString::fromUtf8(setting.unit));
            QVERIFY2(shown, setting.label);
            QCOMPARE(shown->toDouble(), setting.truth);
            const int decimals = shownDecimals(setting.member);
            QVERIFY2(decimals >= 0, setting.label);
            const int written = shown->contains(QLatin1Char('.')) ? int(shown->size() - shown->indexOf(QLatin1Char('.')) - 1) : 0;
            QVERIFY2(written <= decimals, qPrintable(QStringLiteral("%1: %2 for %3 decimals").arg(QLatin1String(setting.label), *shown).arg(decimals)));
        }
        // The first page's summary of the sweep and its probe row.
        const QRegularExpressionMatch sweep =
            QRegularExpression(QStringLiteral("Beam angles\\s+([0-9.]+)°?, ([0-9.]+)")).match(text);
        QVERIFY2(sweep.hasMatch(), "no sweep on the first page");
        QCOMPARE(sweep.captured(1).toDouble(), plate.firstAngle);
        QCOMPARE(sweep.captured(2).toDouble(), plate.lastAngle);
        QVERIFY2(QRegularExpression(QStringLiteral("Probe 1\\s+[^\\n]*, ") + QString::number(plate.frequency, 'f', 2)
                                    + QStringLiteral(" MHz"))
                     .match(text)
                     .hasMatch(),
                 "the first page's probe row names no frequency");

        // The cursors' readings: each line of a cursor of the A-scan or the sector view in
        // the measurement tables holds numbers, its depth within the plate.
        int readings = 0;
        for (const int typeCode : {0, 1}) {
            hmi::views2d::CursorList& list = frameOf(typeCode).view->cursors();
            for (int i = 0; i < list.count(); ++i) {
                QString name;
                {
                    hmi::param::ParamSysLocker locker;
                    hmi::model::CursorNode* node = list.at(i)->node();
                    // The cursor by the name its views show it by.
                    name = node && node->kindValue() != hmi::views2d::RectBoxKind ? node->primaryTextLeaf.value() : QString();
                }
                if (name.isEmpty())
                    continue;
                for (const QString& line : lines.filter(QStringLiteral("(") + name + QStringLiteral(")"))) {
                    const QStringList cells = line.mid(line.indexOf(QStringLiteral("(") + name + QStringLiteral(")")) + name.size() + 2)
                                                  .split(QRegularExpression(QStringLiteral("\\s{2,}")), Qt::SkipEmptyParts);
                    QVERIFY2(!cells.isEmpty(), qPrintable(line));
                    for (const QString& cell : cells)
                        QVERIFY2(isReading(cell), qPrintable(QStringLiteral("%1: \"%2\"").arg(line, cell)));
                    for (const QString& cell : cells.filter(QStringLiteral(" mm"))) {
                        const double value = cell.section(QLatin1Char(' '), 0, 0).toDouble();
                        QVERIFY2(value > -plate.length && value < plate.length, qPrintable(line));
                    }
                    ++readings;
                }
            }
        }
        QVERIFY2(readings >= 3, qPrintable(QStringLiteral("%1 cursor lines").arg(readings)));
        // The first page's cursor table: its value cells end with a reading.
        const int table = text.indexOf(QStringLiteral("Name / Kind"));
        QVERIFY(table >= 0);
        for (const QString& line : text.mid(table).split(QLatin1Char('\n')).mid(1, 3)) {
            QVERIFY2(QRegularExpression(QStringLiteral("[0-9] ?(mm|%|°)")).match(line).hasMatch(), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("pathDis")) && !line.contains(QStringLiteral("(mm)")), qPrintable(line));
        }

        // The box as the annotation table shows it: its amplitude and where it lies.
        hmi::views2d::CursorList& sectorCursors = frameOf(0).view->cursors();
        const hmi::model::AnnotationCursorNode* box = nullptr;
        for (int i = 0; i < sectorCursors.count() && !box; ++i)
            box = dynamic_cast<const hmi::model::AnnotationCursorNode*>(sectorCursors.at(i)->node());
        QVERIFY(box);
        using Text = hmi::model::AnnotationText;
        QString boxName;
        QStringList shown;
        {
            hmi::param::ParamSysLocker locker;
            boxName = box->label();
            for (const Text::Attribute attribute : {Text::EvalAmplitude1, Text::EvalPosition1, Text::EvalPosition2, Text::BoundStart1,
                                                    Text::BoundEnd1, Text::BoundStart2, Text::BoundEnd2})
                if (Text::isApplicable(attribute, *box))
                    shown << Text::text(attribute, *box);
        }
        QVERIFY2(shown.size() >= 5, qPrintable(shown.join(QLatin1String(", "))));
        const QStringList boxLines = lines.filter(QRegularExpression(QStringLiteral("^\\s*") + QRegularExpression::escape(boxName) + QStringLiteral("\\s")));
        QVERIFY(!boxLines.isEmpty());
        for (const QString& cell : shown) {
            const bool found = std::any_of(boxLines.cbegin(), boxLines.cend(),
                                           [&cell](const QString& line) { return line.contains(QStringLiteral("  ") + cell); });
            QVERIFY2(found, qPrintable(QStringLiteral("\"%1\" is not in the annotation table").arg(cell)));
        }
        const QRegularExpression percent(QStringLiteral("^([0-9.]+)%$"));
        QVERIFY2(percent.match(shown.first()).hasMatch(), qPrintable(shown.first()));
        QVERIFY(percent.match(shown.first()).captured(1).toDouble() > 0.0);

        // No word past the page's edges; no number longer than its leaf shows (at most four
        // decimals, never the largest number in full).
        const QList<PlacedWord> words = placedWords(pdf);
        QVERIFY(!words.isEmpty());
        for (const PlacedWord& word : words) {
            QVERIFY2(word.left >= 0.0 && word.right <= word.pageWidth,
                     qPrintable(QStringLiteral("\"%1\" spans %2 to %3 of %4").arg(word.text).arg(word.left).arg(word.right).arg(word.pageWidth)));
        }
        const QRegularExpression number(QStringLiteral("[0-9]+(?:\\.([0-9]+))?"));
        for (auto match = number.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch next = match.next();
            QVERIFY2(next.captured(1).size() <= 4 && next.captured(0).size() <= 16, qPrintable(next.captured(0)));
        }
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorReport)
#include "tst_inspectorreport.moc"
