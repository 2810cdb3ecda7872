// The sheet's report and CSV commands: the views a report is given, what the report asks
// and in which steps it goes, where it writes, and the CSV dialog, its stored choice and
// what the exporters are handed; writes that fail are reported.

#include "windowtesting.h"

#include "modalanswering.h"
#include "widgets/tests/layouttreetesting.h"

#include "app/csvexportdialog.h"
#include "app/layoutframe.h"
#include "app/layoutitemlists.h"
#include "app/maintabwidget.h"
#include "app/reportdialog.h"
#include "app/sheet.h"
#include "layout/layoutitemrecord.h"
#include "layout/stlayoutcontext.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursornode.h"
#include "model/state/viewnode.h"
#include "ui/csvdataexporter.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace windowtest;
using namespace hmi::app;
using hmi::layout::LayoutItemRecord;
using hmi::layout::StLayoutContext;
using hmi::model::CursorNode;
using hmi::model::ViewNode;

namespace {

hmi::model::FileWorkerNode* workerOf(const QString& fileId)
{
    ParamSysLocker locker;
    return qobject_cast<FileNode*>(FilesSection::instance()->tryChild(fileId))->worker();
}

void addViewWithCursors(const QString& fileId, const QString& viewId, const QStringList& cursors)
{
    hmi::model::FileWorkerNode* worker = workerOf(fileId);
    ParamSysLocker locker;
    if (!worker->itemsC->tryChild(viewId))
        new ViewNode(worker->itemsC, viewId);
    for (const QString& cursor : cursors)
        new CursorNode(worker->itemsA, cursor, -1, 1, hmi::model::defaultStylePair(), viewId);
}

// A measurement list of the file in a pane, standing for a view of that type and number.
void showItem(hmi::layout::ChildSheet* pane, const QString& fileId, const QString& viewId, int type, int number)
{
    auto* list = new LayoutItemMeasurement(nullptr);
    LayoutItemRecord record(1);
    record.fileId = fileId;
    list->restore(record, StLayoutContext());
    list->setViewId(viewId);
    list->setContentId(type);
    list->viewNumber() = number;
    pane->setContent(list);
}

QVector<hmi::layout::ChildSheet*> panesOf(Sheet* sheet, int count)
{
    while (sheet->paneCount() < count)
        sheet->slotHorizontalSplitter();
    QVector<hmi::layout::ChildSheet*> panes;
    for (hmi::layout::LayoutTree<VLChildSheet>::LeafIterator leaf(&sheet->tree().root()); !leaf.atEnd(); ++leaf)
        panes << *leaf;
    return panes;
}

QString pdfText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pictures of a PDF, as pdfimages extracts them into the folder.
QList<QImage> pdfImages(const QString& pdf, const QString& folder)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, folder + QStringLiteral("/picture")});
    process.waitForFinished(30000);
    QList<QImage> images;
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("picture*.png")}, QDir::Files, QDir::Name))
        images << QImage(file.absoluteFilePath());
    return images;
}

QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The report options: the views only (details on, no 3D pictures), or with the 3D pictures.
void setReportOptions(bool pictures3d)
{
    setPreference(QStringLiteral("reportMode"), 0);
    for (int number = 1; number <= 10; ++number)
        setPreference(QStringLiteral("reportSection%1").arg(number), number == 1 || (pictures3d && number == 9));
}

} // namespace

class TestSheetOutputs : public WindowFixture
{
    Q_OBJECT

    // The file questions asked, and the progress values of the report seen from the
    // first question on.
    QList<hmi::ui::FileQuestion> m_questions;
    QList<int> m_progress;

    // Answers every file question with answer, and follows the report's progress.
    void answerFiles(const QString& answer)
    {
        m_questions.clear();
        m_progress.clear();
        hmi::ui::setFileDialogProvider([this, answer](const hmi::ui::FileQuestion& question) {
            m_questions << question;
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(widget);
                if (!progress || progress->objectName() != QLatin1String("ReportProgress"))
                    continue;
                m_progress << progress->value();
                connect(progress->findChild<QProgressBar*>(), &QProgressBar::valueChanged, this,
                        [this](int value) { m_progress << value; });
            }
            return answer;
        });
    }

    // Runs the report command of the window's sheet, the options dialog accepted or not.
    void createReport(VorlanMainWindow* window, bool accept = true)
    {
        modaltest::ModalAnswerer answerer([&](QDialog* dialog) {
            if (accept && qobject_cast<ReportDialog*>(dialog))
                dialog->accept();
            else
                dialog->reject();
        });
        window->tabWidget()->currentSheet()->slotCreateReport();
        QCOMPARE(answerer.count(), 1);
    }

    // Runs the CSV command, handing its dialog to answer.
    void createCsv(VorlanMainWindow* window, const std::function<void(CsvExportDialog*)>& answer)
    {
        int asked = 0;
        modaltest::ModalAnswerer answerer([&](QDialog* dialog) {
            auto* csv = qobject_cast<CsvExportDialog*>(dialog);
            if (!csv) {
                dialog->reject();
                return;
            }
            ++asked;
            answer(csv);
        });
        window->tabWidget()->currentSheet()->slotCreateCSV();
        QCOMPARE(asked, 1);
    }

    using CsvChoiceLeaf = hmi::param::ValueLeaf<hmi::param::CsvExportContent>;
    int csvChoice()
    {
        ParamSysLocker locker;
        return int(dynamic_cast<CsvChoiceLeaf*>(preference(QStringLiteral("selectorC")))->value());
    }
    void setCsvChoice(int choice)
    {
        ParamSysLocker locker;
        dynamic_cast<CsvChoiceLeaf*>(preference(QStringLiteral("selectorC")))
            ->setValue(hmi::param::CsvExportContent(choice));
    }

    // A data file of the given name, open in a new window.
    VorlanMainWindow* windowWithData(const QString& name)
    {
        const QString path = writeData(name);
        VorlanMainWindow* window = newWindow();
        if (!window->openFile(path))
            return nullptr;
        return window;
    }

private slots:
    void cleanup()
    {
        hmi::ui::setFileDialogProvider({});
        WindowFixture::cleanup();
    }

    // The report's views: the panes' items left to right, those of the current file only
    // (or all for no file), each with its file's cursors on its view in list order; a
    // frame without an item gives none.
    void reportViews_data()
    {
        QTest::addColumn<bool>("allFiles");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("current file") << false << QStringList{"view2 3 #2 c3 c1", "view1 1 #0 c2"};
        QTest::newRow("every file") << true << QStringList{"view2 3 #2 c3 c1", "other 4 #1 d1", "view1 1 #0 c2"};
    }
    void reportViews()
    {
        QFETCH(bool, allFiles);
        QFETCH(QStringList, expected);
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        const QString fileId = window->currentFileId();
        const QString otherId = addFile()->objectName();
        addViewWithCursors(fileId, QStringLiteral("view2"), {"c3"});
        addViewWithCursors(fileId, QStringLiteral("view1"), {"c2"});
        addViewWithCursors(fileId, QStringLiteral("view2"), {"c1"});
        addViewWithCursors(otherId, QStringLiteral("other"), {"d1"});
        // A cursor of the other file on a view named as one of this file's is not this view's.
        addViewWithCursors(otherId, QStringLiteral("view1"), {"d2"});
        Sheet* sheet = window->tabWidget()->currentSheet();
        const QVector<hmi::layout::ChildSheet*> panes = panesOf(sheet, 4);
        showItem(panes.at(0), fileId, QStringLiteral("view2"), 3, 2);
        showItem(panes.at(1), otherId, QStringLiteral("other"), 4, 1);
        panes.at(2)->setContent(new LayoutFrame(nullptr));
        showItem(panes.at(3), fileId, QStringLiteral("view1"), 1, 0);
        QStringList entries;
        for (const hmi::report::ViewEntry& entry : sheet->reportViews(allFiles ? QString() : fileId))
            entries << QStringLiteral("%1 %2 #%3 %4")
                           .arg(entry.viewName)
                           .arg(entry.kind)
                           .arg(entry.number)
                           .arg(entry.cursorNames.join(QLatin1Char(' ')));
        QCOMPARE(entries, expected);
    }

    // The command reaches the sheet; a rejected options dialog asks nothing more and
    // writes nothing.
    void rejectedOptionsWriteNothing()
    {
        VorlanMainWindow* window = windowWithData(QStringLiteral("plate17.vldata"));
        QVERIFY(window);
        answerFiles(pathOf(QStringLiteral("never.pdf")));
        QAction* command = window->actionRegistry()->action(QStringLiteral("report_createreport"));
        QVERIFY(command->isEnabled());
        modaltest::ModalAnswerer answerer([](QDialog* dialog) { dialog->reject(); });
        command->trigger();
        QTRY_COMPARE(answerer.count(), 1);
        QCOMPARE(m_questions.size(), 0);
        QVERIFY(!QFile::exists(pathOf(QStringLiteral("never.pdf"))));
        QVERIFY(shownBoxes().isEmpty());
    }

    // The report asks for its file under the file's name, appends ".pdf" unless the name
    // ends with it in any case, goes through its progress steps (the 3D pictures' two
    // only when the options want them) and writes a PDF that names the file.
    void reportWritten_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("pictures3d");
        QTest::addColumn<QList<int>>("progress");
        const QList<int> plain{1, 20, 40, 90, 100};
        const QList<int> with3d{1, 20, 40, 60, 80, 90, 100};
        QTest::newRow("no suffix") << "weld" << "weld.pdf" << false << plain;
        QTest::newRow("suffix") << "weld.pdf" << "weld.pdf" << false << plain;
        QTest::newRow("upper-case suffix") << "weld.PDF" << "weld.PDF" << false << plain;
        QTest::newRow("mixed-case suffix") << "weld.Pdf" << "weld.Pdf" << false << plain;
        QTest::newRow("other suffix") << "weld.txt" << "weld.txt.pdf" << false << plain;
        QTest::newRow("3D pictures") << "weld" << "weld.pdf" << true << with3d;
    }
    void reportWritten()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QFETCH(bool, pictures3d);
        QFETCH(QList<int>, progress);
        VorlanMainWindow* window = windowWithData(QStringLiteral("plate17.vldata"));
        QVERIFY(window);
        setReportOptions(pictures3d);
        answerFiles(pathOf(answer));
        createReport(window);
        QCOMPARE(m_questions.size(), 1);
        QCOMPARE(m_questions.first().caption, QStringLiteral("Save report as..."));
        QCOMPARE(QFileInfo(m_questions.first().startPath).fileName(), QStringLiteral("plate17.pdf"));
        QCOMPARE(m_questions.first().filter, QStringLiteral("Report files (*.pdf)"));
        QCOMPARE(m_progress, progress);
        QVERIFY2(shownBoxes().isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        QVERIFY(QFile::exists(pathOf(written)));
        QVERIFY(pdfText(pathOf(written)).contains(QLatin1String("plate17")));
        // The 3D pictures are drawn: 400 x 400 on white, with the model in them.
        QTemporaryDir pictures;
        int drawnPictures = 0;
        for (const QImage& image : pdfImages(pathOf(written), pictures.path())) {
            if (image.size() != QSize(400, 400))
                continue;
            ++drawnPictures;
            QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
            int drawn = 0;
            for (int y = 100; y < 300; ++y)
                for (int x = 100; x < 300; ++x)
                    drawn += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
            QVERIFY2(drawn > 200, qPrintable(QString::number(drawn)));
        }
        QCOMPARE(drawnPictures, pictures3d ? 2 : 0);
        // The folder is the next report's start.
        answerFiles(QString());
        createReport(window);
        QCOMPARE(QFileInfo(m_questions.first().startPath).absolutePath(), QFileInfo(pathOf(written)).absolutePath());
        QCOMPARE(m_progress, (QList<int>{1, 20}));
    }

    // A report that cannot be written says so; the progress still ends.
    void failedReportIsReported()
    {
        VorlanMainWindow* window = windowWithData(QStringLiteral("plate17.vldata"));
        QVERIFY(window);
        setReportOptions(false);
        const QString target = pathOf(QStringLiteral("missing/folder/weld.pdf"));
        answerFiles(target);
        createReport(window);
        QCOMPARE(shownBoxes(), QStringList{QStringLiteral("Error creating report file.")});
        QCOMPARE(m_progress.last(), 100);
        QVERIFY(!QFile::exists(target));
    }

    // The CSV dialog: the scans offered and the focal-law row, by the configuration.
    void csvDialogByScans_data()
    {
        QTest::addColumn<QList<int>>("scanKinds");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("lawRow");
        QTest::newRow("no scans") << QList<int>{} << QStringList{"All scan(s)"} << false;
        QTest::newRow("two scans") << QList<int>{0, 0} << QStringList{"All scan(s)", "-", "-"} << true;
    }
    void csvDialogByScans()
    {
        QFETCH(QList<int>, scanKinds);
        QFETCH(QStringList, offered);
        QFETCH(bool, lawRow);
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        FileNode* file = nullptr;
        {
            ParamSysLocker locker;
            file = FilesSection::openFile(window->currentFileId());
        }
        layouttreetest::setScanKinds(file, scanKinds);
        QStringList texts;
        QStringList data;
        bool hasLawRow = !lawRow;
        createCsv(window, [&](CsvExportDialog* dialog) {
            for (int i = 0; i < dialog->scanCombo()->count(); ++i) {
                texts << dialog->scanCombo()->itemText(i);
                data << dialog->scanCombo()->itemData(i).toString();
            }
            hasLawRow = dialog->lawFrom() && dialog->lawTo();
            dialog->reject();
        });
        QCOMPARE(texts.size(), offered.size());
        QCOMPARE(texts.first(), offered.first());
        QCOMPARE(data.first(), QStringLiteral("-1"));
        // Each scan by its caption and its place.
        for (int i = 1; i < texts.size(); ++i) {
            ParamSysLocker locker;
            QCOMPARE(texts.at(i), file->config()->scans()->childAt(uint(i - 1))->label());
            QCOMPARE(data.at(i), QString::number(i - 1));
        }
        QCOMPARE(hasLawRow, lawRow);
    }

    // The stored choice: a file without data opens with "Data" checked but off; Export
    // then stores the data choice and asks for no file. Choosing the configuration
    // details stores it, and the next dialog starts there.
    void csvChoiceIsStored()
    {
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        setCsvChoice(1);
        QCOMPARE(csvChoice(), 1);
        answerFiles(QString());
        // Checked, enabled: of "Configuration details", of "Data" and of the options.
        QList<bool> shown;
        createCsv(window, [&](CsvExportDialog* dialog) {
            shown = {dialog->configurationButton()->isChecked(), dialog->dataButton()->isChecked(),
                     dialog->dataButton()->isEnabled(), dialog->dataOptions()->isEnabled()};
            dialog->exportButton()->click();
        });
        QCOMPARE(shown, (QList<bool>{false, true, false, false}));
        QCOMPARE(csvChoice(), 1);
        QCOMPARE(m_questions.size(), 0);

        createCsv(window, [&](CsvExportDialog* dialog) {
            dialog->configurationButton()->setChecked(true);
            dialog->exportButton()->click();
        });
        QCOMPARE(csvChoice(), 0);
        QCOMPARE(m_questions.size(), 1);
        QCOMPARE(m_questions.first().caption, QStringLiteral("Export CSV to..."));
        QCOMPARE(m_questions.first().filter, QStringLiteral("CSV (*.csv)"));
        createCsv(window, [&](CsvExportDialog* dialog) {
            shown = {dialog->configurationButton()->isChecked(), dialog->dataButton()->isChecked(),
                     dialog->dataButton()->isEnabled(), dialog->dataOptions()->isEnabled()};
            dialog->reject();
        });
        QCOMPARE(shown, (QList<bool>{true, false, false, false}));
    }

    // The configuration details are written where asked, no suffix added; a rejected
    // dialog asks nothing.
    void csvConfigurationWritten()
    {
        VorlanMainWindow* window = windowWithData(QStringLiteral("plate17.vldata"));
        QVERIFY(window);
        answerFiles(pathOf(QStringLiteral("details")));
        createCsv(window, [](CsvExportDialog* dialog) { dialog->reject(); });
        QCOMPARE(m_questions.size(), 0);
        createCsv(window, [](CsvExportDialog* dialog) {
            dialog->configurationButton()->setChecked(true);
            dialog->exportButton()->click();
        });
        QCOMPARE(m_questions.size(), 1);
        QCOMPARE(QFileInfo(m_questions.first().startPath).fileName(), QStringLiteral("plate17.csv"));
        QVERIFY2(shownBoxes().isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        QVERIFY(!linesOf(pathOf(QStringLiteral("details"))).isEmpty());
        QVERIFY(!QFile::exists(pathOf(QStringLiteral("details.csv"))));
    }

    // The data of frames 1 to 10 of the dialog: the exporter writes frames 1 to 10, of
    // the scan chosen, in the format chosen.
    void csvDataRange()
    {
        VorlanMainWindow* window = newWindow();
        QVERIFY(window->openFile(QStringLiteral(SAMPLE_DATA_DIR "/sectorial/plate-sdh.vldata")));
        const QString target = pathOf(QStringLiteral("data.csv"));
        answerFiles(target);
        int frames = 0;
        createCsv(window, [&](CsvExportDialog* dialog) {
            frames = dialog->frameTo()->value();
            dialog->dataButton()->setChecked(true);
            dialog->formatCombo()->setCurrentIndex(1);
            dialog->scanCombo()->setCurrentIndex(1);
            dialog->frameFrom()->setValue(1);
            dialog->frameTo()->setValue(10);
            dialog->exportButton()->click();
        });
        QVERIFY(frames >= 10);
        QVERIFY2(shownBoxes().isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        QStringList frameRows;
        bool raw = false;
        for (const QString& line : linesOf(target)) {
            if (line.startsWith(QLatin1String(hmi::ui::CsvDataExporter::Keys::frame) + QLatin1Char(',')))
                frameRows << line.section(QLatin1Char(','), 1, 1);
            raw = raw || line.contains(QLatin1String(hmi::ui::CsvDataExporter::Keys::rawToken));
        }
        QCOMPARE(frameRows, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
        QVERIFY(raw);
    }

    // An export that cannot be written says so, for either content.
    void failedCsvIsReported_data()
    {
        QTest::addColumn<bool>("configuration");
        QTest::newRow("configuration details") << true;
        QTest::newRow("data") << false;
    }
    void failedCsvIsReported()
    {
        QFETCH(bool, configuration);
        VorlanMainWindow* window = windowWithData(QStringLiteral("plate17.vldata"));
        QVERIFY(window);
        const QString target = pathOf(QStringLiteral("missing/folder/out.csv"));
        answerFiles(target);
        createCsv(window, [&](CsvExportDialog* dialog) {
            if (configuration)
                dialog->configurationButton()->setChecked(true);
            else
                dialog->dataButton()->setChecked(true);
            dialog->exportButton()->click();
        });
        QCOMPARE(m_questions.size(), 1);
        QCOMPARE(shownBoxes(), QStringList{QStringLiteral("The file %1 could not be written.")
                                               .arg(QDir::toNativeSeparators(target))});
        QVERIFY(!QFile::exists(target));
    }
};

QTEST_MAIN(TestSheetOutputs)
#include "tst_sheetoutputs.moc"
