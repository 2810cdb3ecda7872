// Probe and wedge files: what a saved file holds, a probe or wedge carried into another
// configuration, the wedge option and the wedge's kind after a probe load, and failures
// (missing and malformed files, a wedge file read as a probe, unknown names) reported and
// rolled back.

#include "model/document/tests/documentfixture.h"

#include "base/appmessagebox.h"
#include "base/messagebox.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/wedgenode.h"
#include "widgets/paramsetfiles.h"

#include <QtTest>

using namespace documenttest;
using namespace hmi::widgets;

namespace {

// Tests saving and loading of probe and wedge files through ParamSetFiles, on configurations that
// the fixture adds to the tree. A test sets up a source probe, saves it to a path, loads that file
// into another configuration and compares the two nodes as XML with their names taken out. Message
// boxes never open: init() puts in a presenter that records them in m_boxes, so a test can check
// what was reported. In the failure table the probe must come through as the same node with the
// same XML.
ProbeNode* firstProbe(FileNode* file)
{
    ParamSysLocker locker;
    return static_cast<ProbeNode*>(file->config()->probes()->childAt(0));
}

// The node's XML at the persistent level with its own and its probe's names taken out.
QByteArray persistentXml(Param* node, const QString& probeName)
{
    // Names differ between two configurations, so the comparison needs them gone. The node's own
    // name goes first: for a wedge, its name becomes NAME and the probe's name PROBE; for a probe
    // both names are the same, so NAME has already replaced them and the second call finds
    // nothing.
    ParamSysLocker locker;
    QByteArray text = XmlContext(node, XmlContext::Persistent).bytes(1);
    text.replace(node->objectName().toUtf8(), "NAME");
    text.replace(probeName.toUtf8(), "PROBE");
    return text;
}

// A file that cannot be opened reads as empty text, the same as a file with no content.
QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes take the lock with false; the helpers that only read take it with the default argument.
void setWedgeOption(ProbeNode* probe, bool on)
{
    ParamSysLocker locker(false);
    probe->childAs<hmi::param::BooleanLeaf>(ProbeDefinitions::WedgeOption)->setValue(on);
}

bool wedgeOption(ProbeNode* probe)
{
    return probe->boolValue(ProbeDefinitions::WedgeOption);
}

// Answers the kind as a plain number, so it can be compared with the 1 that the tests set and the
// 0 expected after a load without a wedge.
int wedgeKind(ProbeNode* probe)
{
    ParamSysLocker locker;
    return int(probe->wedge()->wedgeMode.value());
}

void setText(ProbeNode* probe, const QString& text)
{
    ParamSysLocker locker(false);
    probe->childAs<hmi::param::StringLeaf>(ProbeDefinitions::InfoText1)->setValue(text);
}

} // namespace

class TestParamSetFiles : public Fixture
{
    Q_OBJECT

    QStringList m_boxes;

private slots:
    // Runs before each test function and each data row. It hides the fixture's slot of the same
    // name, so Fixture::init() must be called here.
    void init()
    {
        Fixture::init();
        m_boxes.clear();
        // Stands in for the user and answers Ok. Icon 3 with the text "The probe was not saved."
        // is kept as "3:The probe was not saved.", the form used in the failure table. The text is
        // filled in last, so a percent sign in it is not taken for a place marker.
        setMessageBoxPresenter([this](AppMessageBox& box) {
            m_boxes << QStringLiteral("%1:%2").arg(int(box.icon())).arg(box.text());
            return int(QMessageBox::Ok);
        });
    }
    void cleanup()
    {
        // The presenter holds a pointer to this object, so it is taken out before the fixture is
        // cleaned up.
        setMessageBoxPresenter({});
        Fixture::cleanup();
    }

    // Stored in every file: never to change.
    void tagsAreFixed()
    {
        // The expected tags are spelled out, so changing a constant fails here; files already
        // saved still carry the old spelling.
        QCOMPARE(QLatin1String(ParamSetFiles::probeRootTag), QLatin1String("vlProbe"));
        QCOMPARE(QLatin1String(ParamSetFiles::wedgeRootTag), QLatin1String("vlWedge"));
        QCOMPARE(QLatin1String(ParamSetFiles::wedgeListTag), QLatin1String("wedges"));
        QCOMPARE(QLatin1String(ParamSetFiles::firstDroppedTag), QLatin1String("geometry"));
        QCOMPARE(QLatin1String(ParamSetFiles::secondDroppedTag), QLatin1String("assignedSlot"));
    }

    // A probe carried into another configuration reads there as it was written.
    void probeCarriesIntoAnotherFile()
    {
        FileNode* from = addFile();
        FileNode* to = addFile();
        ProbeNode* source = firstProbe(from);
        // Both settings make the source differ from an untouched probe, which the check before the
        // load relies on.
        setText(source, QStringLiteral("carried"));
        setWedgeOption(source, true);
        const QString path = pathOf(QStringLiteral("one.vlprobe"));
        QVERIFY(ParamSetFiles::saveProbe(path, from->objectName(), source->objectName()));

        const QByteArray text = fileText(path);
        QVERIFY(text.contains("<vlProbe"));
        QVERIFY(text.contains("<wedges"));
        QVERIFY(!text.contains("<geometry"));
        QVERIFY(!text.contains("<assignedSlot"));

        ProbeNode* target = firstProbe(to);
        const QString targetName = target->objectName();
        // Without this difference the equality after the load would hold even if nothing had been
        // read.
        QVERIFY(persistentXml(target, targetName) != persistentXml(source, source->objectName()));
        QVERIFY(ParamSetFiles::loadProbe(path, to->objectName(), targetName));
        // Looked up again by position: a load need not leave the old node in place, so target is
        // not used after it.
        ProbeNode* loaded = firstProbe(to);
        // The target keeps its own name; the source's name does not come with the file.
        QCOMPARE(loaded->objectName(), targetName);
        QCOMPARE(persistentXml(loaded, targetName), persistentXml(source, source->objectName()));
        QVERIFY(m_boxes.isEmpty());
    }

    // Only the wedge travels here, so the target probe node is still used after the load, unlike
    // in the probe test.
    void wedgeCarriesIntoAnotherFile()
    {
        FileNode* from = addFile();
        FileNode* to = addFile();
        ProbeNode* source = firstProbe(from);
        {
            ParamSysLocker locker(false);
            source->wedge()->wedgeMode.setValue(hmi::param::WedgeKind(1));
        }
        const QString path = pathOf(QStringLiteral("one.vlwedge"));
        QVERIFY(ParamSetFiles::saveWedge(path, from->objectName(), source->objectName()));
        const QByteArray text = fileText(path);
        QVERIFY(text.contains("<vlWedge"));
        // The closing tag starts with "</" and does not match, so a count of 1 means a single
        // opening tag.
        QCOMPARE(text.count("<vlWedge"), 1);

        ProbeNode* target = firstProbe(to);
        QVERIFY(ParamSetFiles::loadWedge(path, to->objectName(), target->objectName()));
        // persistentXml() takes its own lock under this one, so read locks have to nest.
        ParamSysLocker locker;
        QCOMPARE(persistentXml(target->wedge(), target->objectName()),
                 persistentXml(source->wedge(), source->objectName()));
        // The loaded wedge takes the place of the old one and is not added beside it.
        QCOMPARE(target->wedgeList()->childCount(), 1);
    }

    // A file without a wedge clears the option; loaded into a probe whose option was on,
    // its wedge goes back to the kind sized by the probe.
    void probeWithoutWedge()
    {
        FileNode* from = addFile();
        FileNode* to = addFile();
        ProbeNode* source = firstProbe(from);
        setWedgeOption(source, false);
        const QString path = pathOf(QStringLiteral("bare.vlprobe"));
        QVERIFY(ParamSetFiles::saveProbe(path, from->objectName(), source->objectName()));
        QVERIFY(!fileText(path).contains("<wedges"));

        ProbeNode* target = firstProbe(to);
        // Option on and kind 1 are the opposite of what is expected after the load, so both
        // results must come from the file.
        setWedgeOption(target, true);
        {
            ParamSysLocker locker(false);
            target->wedge()->wedgeMode.setValue(hmi::param::WedgeKind(1));
        }
        QCOMPARE(wedgeKind(target), 1);
        QVERIFY(ParamSetFiles::loadProbe(path, to->objectName(), target->objectName()));
        ProbeNode* loaded = firstProbe(to);
        QVERIFY(!wedgeOption(loaded));
        QCOMPARE(wedgeKind(loaded), 0);
    }

    // A file that carries the probe's slot (the node XML of a probe, as another program
    // might write it): the slot is not read, the target keeps its own.
    void slotInAFileIsNotRead()
    {
        FileNode* from = addFile();
        FileNode* to = addFile();
        ProbeNode* source = firstProbe(from);
        ProbeNode* target = firstProbe(to);
        {
            ParamSysLocker locker(false);
            // The slots must differ, or the last comparison could not tell a kept slot from one
            // that was read; the check below makes sure of it.
            source->assignedSlot()->setValue(hmi::param::ProbeScanCheckEnum(2));
        }
        int kept = 0;
        QByteArray text;
        {
            ParamSysLocker locker;
            kept = int(target->assignedSlot()->value());
            QVERIFY(int(source->assignedSlot()->value()) != kept);
            // saveProbe() leaves the slot out, so the file is written by hand from the Plain XML,
            // which still has it.
            text = XmlContext(source, XmlContext::Plain).bytes(1);
        }
        QVERIFY(text.contains("<assignedSlot"));
        const QString path = pathOf(QStringLiteral("slot.vlprobe"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Closing writes out the buffered bytes before the load opens the same path.
        file.close();
        QVERIFY(ParamSetFiles::loadProbe(path, to->objectName(), target->objectName()));
        ParamSysLocker locker;
        QCOMPARE(int(firstProbe(to)->assignedSlot()->value()), kept);
    }

    // Every failure is reported, answers false and leaves the tree as it was.
    void failuresAreReportedAndChangeNothing_data()
    {
        QTest::addColumn<QString>("operation");
        // Empty content means that no file is written, and the word "wedge" asks for a real wedge
        // file; other content is written as it stands.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("box");
        QTest::newRow("missing probe file") << "loadProbe" << QByteArray() << "3:The probe file could not be loaded.";
        QTest::newRow("malformed probe file") << "loadProbe" << QByteArray("<vlProbe><wedges>")
                                              << "3:The probe file could not be loaded.";
        QTest::newRow("wedge file as probe") << "loadProbe" << QByteArray("wedge")
                                             << "3:The probe file could not be loaded.";
        QTest::newRow("missing wedge file") << "loadWedge" << QByteArray() << "3:The wedge file could not be loaded.";
        QTest::newRow("malformed wedge file") << "loadWedge" << QByteArray("<vlWedge")
                                              << "3:The wedge file could not be loaded.";
        QTest::newRow("unknown probe, save") << "saveProbe" << QByteArray() << "3:The probe was not saved.";
        QTest::newRow("unknown probe, wedge") << "saveWedge" << QByteArray() << "3:The wedge was not saved.";
    }
    void failuresAreReportedAndChangeNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, content);
        QFETCH(QString, box);
        FileNode* file = addFile();
        ProbeNode* probe = firstProbe(file);
        const QString name = probe->objectName();
        const QString path = pathOf(QStringLiteral("input"));
        // A wedge file saved from a second configuration is well formed, so only its kind can make
        // loadProbe() refuse it.
        if (content == "wedge") {
            FileNode* other = addFile();
            QVERIFY(ParamSetFiles::saveWedge(path, other->objectName(), firstProbe(other)->objectName()));
        } else if (!content.isEmpty()) {
            QFile input(path);
            QVERIFY(input.open(QIODevice::WriteOnly));
            input.write(content);
        }
        const QByteArray before = persistentXml(probe, name);
        bool done = true;
        // The two save rows fail at different lookups: saveProbe gets a known file and an unknown
        // probe, saveWedge an unknown file and a known probe name.
        if (operation == QLatin1String("loadProbe"))
            done = ParamSetFiles::loadProbe(path, file->objectName(), name);
        else if (operation == QLatin1String("loadWedge"))
            done = ParamSetFiles::loadWedge(path, file->objectName(), name);
        else if (operation == QLatin1String("saveProbe"))
            done = ParamSetFiles::saveProbe(path, file->objectName(), QStringLiteral("noprobe"));
        else
            done = ParamSetFiles::saveWedge(path, QStringLiteral("nofile"), name);
        QVERIFY(!done);
        // Comparing the whole list also catches a second box or none.
        QCOMPARE(m_boxes, QStringList{box});
        // The same pointer shows that the probe node itself is still there, and the XML that its
        // content is unchanged.
        QCOMPARE(firstProbe(file), probe);
        QCOMPARE(persistentXml(firstProbe(file), name), before);
    }
};

QTEST_MAIN(TestParamSetFiles)
#include "tst_paramsetfiles.moc"
