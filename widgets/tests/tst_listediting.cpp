// Adding and deleting probes and scans: what the chooser offers, what an add makes, what
// the file's limits and kind refuse, the roll-back of an add that fails half way, and the
// questions of a delete. The chooser and the boxes are answered by the test.

#include "model/document/tests/documentfixture.h"

#include "base/appmessagebox.h"
#include "base/messagebox.h"
#include "base/productcatalogue.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/scankinds.h"
#include "model/config/scantypeleaf.h"
#include "param/enumnames.h"
#include "widgets/hinputdialog.h"
#include "widgets/listediting.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace documenttest;
using namespace hmi::widgets;

namespace {

// Takes the lock itself and returns a copy of the names, so callers can compare lists from before
// and after an edit. In these tests, blocks that only read use the default locker and blocks that
// change the tree pass false.
QStringList childNames(const Param* list)
{
    ParamSysLocker locker;
    QStringList names;
    for (const Param* child : list->children())
        names << child->objectName();
    return names;
}

// Builds the text under which the chooser lists a new scan type. Tests use it both to pick an
// entry and to check the offers, so its wording must match the labels made by the list editing. A
// code stands for a scan kind plus whether a second probe is used.
QString scanTypeLabel(int code)
{
    const QString kind = hmi::param::translatedEnumName(hmi::param::ScanKind(ScanTypeLeaf::kindOf(code)));
    return QStringLiteral("New scan: ")
        + (ScanTypeLeaf::secondProbeOf(code) ? QStringLiteral("%1 with second probe").arg(kind) : kind);
}

// Reads the type through the element's child at index 10. The cast is unchecked, so the type leaf
// has to stay at that position.
int scanTypeOf(Param* element)
{
    ParamSysLocker locker;
    return int(static_cast<ScanTypeLeaf*>(scanOf(element)->child(10))->value());
}

// The element's level-1 XML with its own name taken out.
QByteArray xmlWithoutName(Param* element)
{
    ParamSysLocker locker;
    QByteArray text = XmlContext(element, 1).bytes(1);
    // This replaces every occurrence of the name, wherever it stands in the text. Two elements
    // with equal values then give equal bytes although their names differ.
    text.replace(element->objectName().toUtf8(), "NAME");
    return text;
}

} // namespace

// Runs the add and delete calls on a fixture document with two hooks in place of the user: one
// answers the chooser, the other the message boxes. A test sets the answers, makes the call, then
// checks what was offered, which boxes came up and what the list holds afterwards.
class TestListEditing : public Fixture
{
    Q_OBJECT

    // What the chooser was shown, and how the test answers it.
    QStringList m_offered;
    // Separates a request refused before the chooser opened, which leaves this at 0, from one that
    // was cancelled in it.
    int m_chooserRuns = 0;
    ItemChoice m_answer;
    // Runs while the chooser counts as open, after the labels are recorded and before the answer
    // is returned, so a test can change the document in between.
    std::function<void()> m_whileChoosing;
    // The boxes shown (icon and text) and the button a question gets.
    QStringList m_boxes;
    int m_questionAnswer = int(QMessageBox::Yes);

private slots:
    // Qt Test calls this before each test function and each data row, so answers and records do
    // not carry over. It hides the base method, which is therefore called explicitly, and first.
    void init()
    {
        Fixture::init();
        m_offered.clear();
        m_chooserRuns = 0;
        m_answer = {};
        m_whileChoosing = nullptr;
        m_boxes.clear();
        m_questionAnswer = int(QMessageBox::Yes);
        setItemChooser([this](QWidget*, const QString&, const QStringList& labels) {
            ++m_chooserRuns;
            m_offered = labels;
            if (m_whileChoosing)
                m_whileChoosing();
            // The answer is read after m_whileChoosing has run, so that callback may still change
            // it.
            return m_answer;
        });
        setMessageBoxPresenter([this](AppMessageBox& box) {
            // Icon and text are kept as one string, for example "2:..." for QMessageBox::Warning
            // and "4:..." for QMessageBox::Question, so one comparison covers the kind of box, its
            // wording and the order.
            m_boxes << QStringLiteral("%1:%2").arg(int(box.icon())).arg(box.text());
            return box.icon() == QMessageBox::Question ? m_questionAnswer : int(QMessageBox::Ok);
        });
    }
    void cleanup()
    {
        // Both hooks capture this test object, so they are replaced by empty functions before the
        // fixture is taken down.
        setItemChooser({});
        setMessageBoxPresenter({});
        Fixture::cleanup();
    }

    // A product whose definition sets "allowAllListKinds" admits every kind whatever the
    // configuration's kind; the default product keeps to it. The catalogue reads only the
    // product folder beside the program, so the test runs again from a copy of itself
    // beside a folder it owns, which holds the program's products and one with the setting.
    void allKindsProductAdmitsEveryKind()
    {
        const QString allKinds = QStringLiteral("allkindstest");
        // The presence of the extra product file tells the two runs apart. The first run does not
        // find it, builds the copy and returns inside this block; the copy finds it and goes on to
        // the checks below, so it does not start a further copy.
        if (!productCatalogue().productFileExists(allKinds)) {
            // The folder is deleted when this object goes out of scope, so the copied program has
            // to finish within this block.
            QTemporaryDir copy;
            const QString bin = copy.filePath(QStringLiteral("bin"));
            const QString products = copy.filePath(QStringLiteral("share/vorlan/products"));
            QVERIFY(QDir().mkpath(bin) && QDir().mkpath(products));
            for (const QString& id : productCatalogue().listProductFiles()) {
                const QString file = productCatalogue().productFileName(id);
                QVERIFY(QFile::copy(file, products + QLatin1Char('/') + QFileInfo(file).fileName()));
            }
            // The new product is the default product's definition with one line put in front, so
            // the setting is what makes the two differ.
            QFile base(productCatalogue().productFileName(ProductCatalogue::defaultProductId()));
            QVERIFY(base.open(QIODevice::ReadOnly));
            QFile definition(products + QStringLiteral("/%1.ini").arg(allKinds));
            QVERIFY(definition.open(QIODevice::WriteOnly));
            // Before the first section header, so the key stays a plain one.
            definition.write(QByteArray(allKindsSettingKey) + "=true\n" + base.readAll());
            // Closing flushes the definition to disk before the copied program reads it.
            definition.close();
            const QString program = bin + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
            QProcess run;
            // Standard output and error arrive in one stream, so a failure message below shows
            // everything the copy printed.
            run.setProcessChannelMode(QProcess::MergedChannels);
            // Naming the function makes the copy run this test alone.
            run.start(program, {QStringLiteral("allKindsProductAdmitsEveryKind")});
            // The limit is in milliseconds: 300000 is five minutes.
            QVERIFY(run.waitForFinished(300000));
            const QByteArray output = run.readAll();
            // The copy's report decides; its exit code also counts leak reports of the
            // platform libraries, which the copy's environment may not suppress.
            QVERIFY2(run.exitStatus() == QProcess::NormalExit, output.constData());
            // Asking for the PASS line of this very function also catches a copy that ran nothing,
            // for which a count of 0 failures alone would not be enough.
            QVERIFY2(output.contains("PASS   : TestListEditing::allKindsProductAdmitsEveryKind()"), output.constData());
            // The leading space matters: without it, a total such as "10 failed," would match as
            // well.
            QVERIFY2(output.contains(" 0 failed,"), output.constData());
            return;
        }
        FileNode* file = addFile();
        const QString id = file->objectName();
        {
            // A phased-array configuration (kind 1): conventional kinds are refused.
            ParamSysLocker locker(false);
            ProbeList* probes = file->config()->probes();
            // Appending first and then removing from the front leaves just the new element,
            // without the list being empty in between.
            probes->appendElement(probeTypeClassName(hmi::param::ProbeKind(1)));
            while (probes->childCount() > 1)
                probes->removeElement(probes->childAt(0));
            ScanListNode* scans = file->config()->scans();
            scans->appendElement(scanClassNameForKind(hmi::param::ScanKind(0)));
            while (scans->childCount() > 1)
                scans->removeElement(scans->childAt(0));
        }
        {
            ParamSysLocker locker;
            QCOMPARE(int(file->config()->configurationKind()->value()), 1);
        }
        // Counts the scan types and probe kinds the file admits at the moment of the call, so the
        // same question can be put before and after the product changes.
        const auto admitted = [&id] {
            int scanTypes = 0;
            for (int code = 0; code < ScanTypeLeaf::codeCount; ++code)
                scanTypes += ScanListEditing::isScanTypeAllowed(id, code) ? 1 : 0;
            int probeKinds = 0;
            for (int kind = 0; kind < 5; ++kind)
                probeKinds += ProbeListEditing::isProbeCategoryAllowed(id, kind) ? 1 : 0;
            return QPair<int, int>(scanTypes, probeKinds);
        };
        // With the default product, the phased-array configuration admits scan types 0 to 3 and
        // probe kinds 0 and 1, hence 4 and 2.
        QCOMPARE(admitted(), (QPair<int, int>(4, 2)));
        {
            ParamSysLocker locker(false);
            // Nothing but the product id changes in the file, so the wider result below comes from
            // the product's setting.
            file->config()->productId()->setValue(allKinds);
        }
        QCOMPARE(admitted(), (QPair<int, int>(ScanTypeLeaf::codeCount, 5)));
    }

    // The configuration's kind decides which kinds are new entries; copies of every
    // element follow them in list order.
    void offersFollowTheConfigurationKind_data()
    {
        QTest::addColumn<QList<int>>("scanKinds");
        QTest::addColumn<int>("probeType");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("scanTypes");
        QTest::addColumn<QList<int>>("probeKinds");
        // Scan kinds 0 and 2 together give mode 0, where nothing is refused; kind 0 alone gives
        // mode 1 and kind 2 alone mode 2. The last two columns list the scan types and probe kinds
        // admitted in that mode.
        QTest::newRow("mixed: no restriction")
            << QList<int>{0, 2} << 1 << 0 << QList<int>{0, 1, 2, 3, 4, 5, 6} << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("phased array: mode 1") << QList<int>{0} << 1 << 1 << QList<int>{0, 1, 2, 3} << QList<int>{0, 1};
        QTest::newRow("conventional: mode 2") << QList<int>{2} << 3 << 2 << QList<int>{4, 5, 6} << QList<int>{2, 3, 4};
    }
    void offersFollowTheConfigurationKind()
    {
        QFETCH(QList<int>, scanKinds);
        QFETCH(int, probeType);
        QFETCH(int, mode);
        QFETCH(QList<int>, scanTypes);
        QFETCH(QList<int>, probeKinds);
        FileNode* file = addFile();
        const QString id = file->objectName();
        {
            // The configuration's kind follows its probes and scans.
            ParamSysLocker locker(false);
            ProbeList* probes = file->config()->probes();
            probes->appendElement(probeTypeClassName(hmi::param::ProbeKind(probeType)));
            while (probes->childCount() > 1)
                probes->removeElement(probes->childAt(0));
            ScanListNode* scans = file->config()->scans();
            for (int kind : scanKinds)
                scans->appendElement(scanClassNameForKind(hmi::param::ScanKind(kind)));
            // The new scans stand at the end, so removing from the front until their number is
            // left drops the ones the file came with. For {0, 2} the last two stay.
            while (scans->childCount() > scanKinds.size())
                scans->removeElement(scans->childAt(0));
        }
        {
            ParamSysLocker locker;
            QCOMPARE(int(file->config()->configurationKind()->value()), mode);
        }
        // Every code is checked in both directions: a listed one must be admitted and an unlisted
        // one refused.
        for (int code = 0; code < ScanTypeLeaf::codeCount; ++code)
            QCOMPARE(ScanListEditing::isScanTypeAllowed(id, code), scanTypes.contains(code));
        for (int kind = 0; kind < 5; ++kind)
            QCOMPARE(ProbeListEditing::isProbeCategoryAllowed(id, kind), probeKinds.contains(kind));

        // The scan chooser offers the admitted types the first scan's type leaf allows.
        QCOMPARE(ScanListEditing::addScan(nullptr, id), QString());
        // The answer is still the default one, so nothing was added, but the chooser must have
        // been shown once for its labels to be checked.
        QCOMPARE(m_chooserRuns, 1);
        QStringList copies;
        for (const QString& name : childNames(file->config()->scans())) {
            ParamSysLocker locker;
            copies << QStringLiteral("Copy of %1").arg(file->config()->scans()->child(name)->label());
        }
        QVERIFY(!copies.isEmpty());
        // Copies must fill the end of the offers in list order. With two scans, the last two
        // labels are compared and those before them are the new types.
        QCOMPARE(m_offered.mid(m_offered.size() - copies.size()), copies);
        const QStringList fresh = m_offered.mid(0, m_offered.size() - copies.size());
        // Without this check, an empty list of new types would pass the loop below unnoticed.
        QVERIFY(!fresh.isEmpty());
        for (const QString& label : fresh) {
            int code = 0;
            // Finds the code behind a label by building each code's label in turn. A label that
            // matches none ends the search at codeCount, past the last valid code. The offers need
            // not include every admitted type, since the first scan's leaf can narrow them.
            while (code < ScanTypeLeaf::codeCount && scanTypeLabel(code) != label)
                ++code;
            QVERIFY2(scanTypes.contains(code), qPrintable(label));
        }
    }

    // A chosen new scan is made with the chosen type; a copy takes every value of its source.
    void addScanMakesWhatWasChosen()
    {
        FileNode* file = addFile();
        const QString id = file->objectName();
        ScanListNode* scans = file->config()->scans();
        const QStringList before = childNames(scans);

        m_answer = {true, scanTypeLabel(2)};
        const QString added = ScanListEditing::addScan(nullptr, id);
        QVERIFY(!added.isEmpty());
        QCOMPARE(childNames(scans).size(), before.size() + 1);
        QCOMPARE(childNames(scans).last(), added);
        // The name returned by the add is used to look the scan up, which ties the returned name
        // to the element that was really made.
        QCOMPARE(scanTypeOf(scans->child(added)), 2);

        Param* source = nullptr;
        {
            ParamSysLocker locker;
            source = scans->child(added);
            // A copy is chosen by the label of its source, so the label is read from the tree,
            // under the lock, after the first add.
            m_answer = {true, QStringLiteral("Copy of %1").arg(source->label())};
        }
        const QString copied = ScanListEditing::addScan(nullptr, id);
        // The names must differ, or the XML comparison below would compare the scan with itself.
        QVERIFY(!copied.isEmpty() && copied != added);
        QCOMPARE(childNames(scans).last(), copied);
        QCOMPARE(xmlWithoutName(scans->child(copied)), xmlWithoutName(source));
    }

    void addProbeMakesWhatWasChosen()
    {
        FileNode* file = addFile();
        const QString id = file->objectName();
        ProbeList* probes = file->config()->probes();
        const int before = childNames(probes).size();

        m_answer = {true, QStringLiteral("New probe: %1")
                              .arg(hmi::param::translatedEnumName(hmi::param::ProbeKind(1)))};
        const QString added = ProbeListEditing::addProbe(nullptr, id);
        QVERIFY(!added.isEmpty());
        QCOMPARE(childNames(probes).size(), before + 1);
        {
            ParamSysLocker locker;
            // The cast is unchecked and relies on the probe list holding ProbeNode elements.
            QCOMPARE(static_cast<ProbeNode*>(probes->child(added))->typeCode(), 1);
        }
        Param* source = nullptr;
        {
            ParamSysLocker locker;
            source = probes->child(added);
            m_answer = {true, QStringLiteral("Copy of %1").arg(source->label())};
        }
        const QString copied = ProbeListEditing::addProbe(nullptr, id);
        QVERIFY(!copied.isEmpty() && copied != added);
        {
            ParamSysLocker locker;
            // For probes the copy is checked by its type code alone, not by its whole XML as for
            // scans.
            QCOMPARE(static_cast<ProbeNode*>(probes->child(copied))->typeCode(), 1);
        }
    }

    // An empty list has no element to ask and none to copy: the admitted kinds alone.
    void emptyListOffersTheAdmittedKinds()
    {
        FileNode* file = addFile();
        ScanListNode* scans = file->config()->scans();
        {
            ParamSysLocker locker(false);
            // The list is emptied directly, because deleteScan refuses to remove the last scan.
            while (scans->childCount() > 0)
                scans->removeElement(scans->childAt(0));
        }
        QCOMPARE(childNames(scans), QStringList());
        m_answer = {true, scanTypeLabel(1)};
        const QString added = ScanListEditing::addScan(nullptr, file->objectName());
        // The expected labels are worked out after the add, when the list already holds the new
        // scan, so this relies on a scan of type 1 leaving the admitted types as they were.
        QStringList expected;
        for (int code = 0; code < ScanTypeLeaf::codeCount; ++code) {
            if (ScanListEditing::isScanTypeAllowed(file->objectName(), code))
                expected << scanTypeLabel(code);
        }
        // Comparing the whole list fixes the order by code and rules out any "Copy of" entry.
        QCOMPARE(m_offered, expected);
        QCOMPARE(childNames(scans), QStringList{added});
        QCOMPARE(scanTypeOf(scans->child(added)), 1);
    }

    void cancelledOrEmptyChoiceAddsNothing_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("text");
        // The text is a label for a new scan, so the cancelled flag is what has to stop the add.
        QTest::newRow("cancelled") << false << scanTypeLabel(0);
        QTest::newRow("empty text") << true << QString();
        // An accepted text that matches no offered label must be dropped like a cancelled choice.
        QTest::newRow("unknown text") << true << QStringLiteral("typed in");
    }
    void cancelledOrEmptyChoiceAddsNothing()
    {
        QFETCH(bool, accepted);
        QFETCH(QString, text);
        FileNode* file = addFile();
        const QStringList before = childNames(file->config()->scans());
        m_answer = {accepted, text};
        QVERIFY(ScanListEditing::addScan(nullptr, file->objectName()).isNull());
        QCOMPARE(childNames(file->config()->scans()), before);
    }

    // The source of a copy went while the chooser was open: the scan already appended for
    // the copy goes again, and nothing is reported as added.
    void failedAddRollsBack()
    {
        FileNode* file = addFile();
        const QString id = file->objectName();
        ScanListNode* scans = file->config()->scans();
        m_answer = {true, scanTypeLabel(0)};
        // Adds a second scan to serve as the source, so that one remains when it is removed.
        QVERIFY(!ScanListEditing::addScan(nullptr, id).isEmpty());
        QString doomed;
        {
            ParamSysLocker locker;
            // Name and label are both read now: the name is needed to remove the scan, the label
            // to choose its copy, and neither can be read once it is gone.
            doomed = scans->childAt(1)->objectName();
            m_answer = {true, QStringLiteral("Copy of %1").arg(scans->childAt(1)->label())};
        }
        m_whileChoosing = [scans, doomed] {
            ParamSysLocker locker(false);
            scans->removeElement(scans->child(doomed));
        };
        // Taken before the add. From scans A and B, the callback removes B, the scan appended for
        // the copy is taken away again, and A alone must be left.
        const QStringList left = QStringList{childNames(scans).first()};
        QVERIFY(ScanListEditing::addScan(nullptr, id).isNull());
        QCOMPARE(childNames(scans), left);
    }

    // A file with data may take no further element: refused before the chooser, with a warning.
    void fileThatTakesNoMoreRefuses()
    {
        FileNode* file = addFile();
        {
            ParamSysLocker locker(false);
            file->config()->hasData()->setValue(true);
        }
        const QStringList probes = childNames(file->config()->probes());
        const QStringList scans = childNames(file->config()->scans());
        QVERIFY(ProbeListEditing::addProbe(nullptr, file->objectName()).isNull());
        QVERIFY(ScanListEditing::addScan(nullptr, file->objectName()).isNull());
        // The refusal has to come before any choice is asked for, so the chooser must not have run
        // for either call.
        QCOMPARE(m_chooserRuns, 0);
        QCOMPARE(m_boxes, (QStringList{"2:No further probe can be added to this file.",
                                       "2:No further scan can be added to this file."}));
        QCOMPARE(childNames(file->config()->probes()), probes);
        QCOMPARE(childNames(file->config()->scans()), scans);
    }

    void deleteAsksAndKeepsTheLast_data()
    {
        QTest::addColumn<int>("extraScans");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("box");
        // The prepared answer is Yes, yet the scan must stay: a single scan brings up the warning
        // and no question.
        QTest::newRow("last one") << 0 << int(QMessageBox::Yes) << false
                                  << QStringLiteral("2:The last scan cannot be deleted.");
        // The %1 is filled in by the test, because the scan's label is known only once the file
        // exists.
        QTest::newRow("answered no") << 1 << int(QMessageBox::No) << false << QStringLiteral("4:Delete the scan %1?");
        QTest::newRow("answered yes") << 1 << int(QMessageBox::Yes) << true << QStringLiteral("4:Delete the scan %1?");
    }
    void deleteAsksAndKeepsTheLast()
    {
        QFETCH(int, extraScans);
        QFETCH(int, answer);
        QFETCH(bool, removed);
        QFETCH(QString, box);
        FileNode* file = addFile();
        ScanListNode* scans = file->config()->scans();
        {
            ParamSysLocker locker(false);
            // Removing from the end keeps the first scan, which is the one the test goes on to
            // delete.
            while (scans->childCount() > 1)
                scans->removeElement(scans->childAt(uint(scans->childCount() - 1)));
            for (int i = 0; i < extraScans; ++i)
                scans->appendElement();
        }
        const QStringList before = childNames(scans);
        QString label;
        {
            ParamSysLocker locker;
            // The label is read before the delete, since the scan may be gone when the box text is
            // compared.
            label = scans->childAt(0)->label();
        }
        m_questionAnswer = answer;
        QCOMPARE(ScanListEditing::deleteScan(nullptr, file->objectName(), before.first()), removed);
        // Comparing with a list of one entry also proves that no second box followed the first.
        QCOMPARE(m_boxes, QStringList{box.contains(QLatin1String("%1")) ? box.arg(label) : box});
        // After a Yes the first name is missing and the others keep their order; otherwise the
        // list is unchanged.
        QCOMPARE(childNames(scans), removed ? QStringList(before.mid(1)) : before);
    }

    void unknownElementIsLoggedNotThrown()
    {
        FileNode* file = addFile();
        // Here the file exists and the scan does not, while the two calls below name a file that
        // does not exist. All three must return a plain failure value and show no box.
        QVERIFY(!ScanListEditing::deleteScan(nullptr, file->objectName(), QStringLiteral("nothing")));
        QVERIFY(!ProbeListEditing::deleteProbe(nullptr, QStringLiteral("nofile"), QStringLiteral("x")));
        QVERIFY(ProbeListEditing::addProbe(nullptr, QStringLiteral("nofile")).isNull());
        QVERIFY(m_boxes.isEmpty());
    }
};

QTEST_MAIN(TestListEditing)
#include "tst_listediting.moc"
