// The preferences section: its children, a document saved and read back, older
// documents, the report flags, the linked selectors, the snapped length, the language
// and the marker file.

#include "model/config/partnode.h"
#include "model/document/annotationcolumnorder.h"
#include "model/document/rootsection.h"
#include "param/devsection.h"
#include "param/paramsys.h"
#include "param/rootparam.h"
#include "param/startup.h"
#include "param/xmlcontext.h"

#include "base/appmessagebox.h"
#include "base/filestore.h"
#include "base/logger.h"
#include "base/messagebox.h"

#include <QApplication>
#include <QtTest>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// The section as the running program has it, under a root of its own, after the
// start-up list.
struct Section
{
    // Sections are built as children of this root. It is a member, so it is destroyed only after
    // the destructor body has taken the sections down.
    Param root{nullptr, QStringLiteral("System")};
    RootSection* prefs;
    // A second section at the same time mirrors the first one's list.
    const bool ownsStartupList = !devSection();
    // The order matters. The root node is set first, then the start-up list is made, because
    // createRootSection throws NotFoundError when there is no list. Pending notifications are
    // delivered last, so a test starts with none left over from construction.
    Section()
    {
        ParamSys::setRootNode(&root);
        if (ownsStartupList)
            createDevSection(&root, QLatin1String(devSectionName));
        prefs = static_cast<RootSection*>(createRootSection(&root, QLatin1String(prefsSectionName)));
        ParamSys::deliverNotifications();
    }
    // Undoes the constructor. A Section that found a list already present leaves it alone, because
    // the Section that made it is still using it.
    ~Section()
    {
        // The start-up list goes first, as at shut-down.
        if (ownsStartupList)
            destroyDevSection();
        destroyRootSection();
        ParamSys::setRootNode(nullptr);
    }
    // Gives the whole section as XML text, indented by one space, in the form that load() and
    // documentWith() take.
    QByteArray save() const
    {
        ParamSysLocker locker(true);
        return XmlContext(prefs, XmlContext::Plain, 0).document().toByteArray(1);
    }
    // Restores over the section as it stands instead of building a new one. A child that the
    // document doesn't contain keeps the value it had, and olderDocument() relies on this. The
    // restored values are committed before the lock is released at the end of the scope.
    void load(const QByteArray& document)
    {
        ParamSysLocker locker(false);
        XmlContext context;
        context.setContent(document);
        context.restore(prefs);
        ParamSys::commitPending();
    }
    // Gives null when the child is not a Leaf. set() and get() use the result without a check, so
    // the name must be that of an existing leaf.
    Leaf* leaf(const QString& name) const { return dynamic_cast<Leaf*>(prefs->childNamed(name)); }
    // The leaf's present value decides the form in which the new one is handed over. For
    // uiPalette, an enumeration, an int 1 is passed as an unsigned 1, while for partRepeatCount an
    // int 3 is passed unchanged. The lock is held for this one write only.
    void set(const QString& name, const QVariant& value)
    {
        ParamSysLocker locker;
        // Enumerations take their values as unsigned numbers.
        const bool enumerated = leaf(name)->toVariant().userType() >= QMetaType::User;
        // False for an equal value: the caller reads back what it needs.
        leaf(name)->setFromVariant(enumerated ? QVariant(value.toUInt()) : value);
    }
    // Enumerations as their numbers.
    QVariant get(const QString& name) const
    {
        ParamSysLocker locker(true);
        return plain(leaf(name)->toVariant());
    }
    // Types numbered from QMetaType::User upwards are custom ones, here the enumerations. Their
    // number is read straight from the variant's storage, which works only for a type held in 32
    // bits. A custom type of another kind must not reach this cast.
    static QVariant plain(const QVariant& value)
    {
        if (value.userType() >= QMetaType::User)
            return QVariant(*static_cast<const qint32*>(value.constData()));
        return value;
    }
};

// The section's saved document with some values replaced by the texts given.
QByteArray documentWith(const QByteArray& saved, const QMap<QString, QString>& values)
{
    QDomDocument document;
    document.setContent(saved);
    for (auto value = values.begin(); value != values.end(); ++value) {
        // Only direct children of the section are looked up. A name that isn't there gives a null
        // element, on which setAttribute does nothing, so a misspelt name leaves the document
        // unchanged without an error.
        QDomElement element = document.documentElement().firstChildElement(value.key());
        element.setAttribute(QStringLiteral("value"), value.value());
    }
    return document.toByteArray(1);
}

// A missing element and a missing attribute both give an empty text, so an empty result does not
// tell the two apart.
QString storedText(const QByteArray& document, const QString& name)
{
    QDomDocument dom;
    dom.setContent(document);
    return dom.documentElement().firstChildElement(name).attribute(QStringLiteral("value"));
}

// Splits at the first equals sign only, so "unitSystem=-1" becomes the key unitSystem with the
// text "-1", and later equals signs stay in the text. A name given twice keeps its last text. The
// map iterates in name order, not in the order of the list.
QMap<QString, QString> textMap(const QStringList& pairs)
{
    QMap<QString, QString> map;
    for (const QString& pair : pairs)
        map.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return map;
}

// Makes the folder first, since it need not exist yet in test mode. Empty content still leaves a
// file, of length zero, where init() leaves none. The file is closed on return, so its size can be
// read at once. A failing QVERIFY returns from this helper only, and the calling test goes on.
void writeMarker(const QByteArray& content)
{
    QDir().mkpath(QFileInfo(MarkerFileLeaf::markerFilePath()).path());
    QFile file(MarkerFileLeaf::markerFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

// One object runs all the tests, so the message boxes, prepared answers and count of questions are
// shared between them and reset by init(). Each slot with a matching _data slot runs once per row,
// and init() runs again before each row.
class TestRootSection : public QObject
{
    Q_OBJECT

    QStringList m_boxes;
    // Answers are used up from the front. Once the list is empty the asker returns a null text,
    // which is how the rows express a cancelled question.
    QStringList m_answers;
    int m_asked = 0;

private slots:
    void initTestCase()
    {
        // Must come before a path is worked out. From here on QStandardPaths gives test locations,
        // so the marker file that the tests write and delete is not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        setLogLevel(LogCritical);
        registerParamCore();
        installRootSection();
        // Records the text and answers Ok at once. No window is shown, so a test never waits for a
        // user and can count the boxes afterwards.
        setMessageBoxPresenter([this](AppMessageBox& box) {
            m_boxes << box.text();
            return int(QMessageBox::Ok);
        });
        // Stands in for the user's typing. It counts the questions as well, so a test can require
        // that none was asked.
        setMarkerTextAsker([this](const QString&, const QString&) {
            ++m_asked;
            return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        });
    }

    // Leaves no marker file, stored document or preferences file from an earlier row. Without this
    // a section could start from values that the previous row had written, and the default values
    // checked in children() would depend on the order of the tests.
    void init()
    {
        m_boxes.clear();
        m_answers.clear();
        m_asked = 0;
        QFile::remove(MarkerFileLeaf::markerFilePath());
        QSettings().clear();
        QFile::remove(PrefsSectionBase::preferencesFilePath());
    }

    void cleanupTestCase() { QFile::remove(MarkerFileLeaf::markerFilePath()); }

    void children_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("defaultText");
        // The row's tag is the child's name, so a failure names the child directly.
        const auto row = [](const char* name, const char* className, const char* value) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className)
                                << QString::fromLatin1(value);
        };
        // Defaults are written as the text of the plain value: enumerations by their number, flags
        // as true or false.
        row("unitSystem", "param::ValueLeaf<int>", "0");
        row("uiPalette", "RootSection::BackgroundModeLeaf", "0");
        row("language", "RootSection::Language", "0");
        // True because init() has removed the marker file, and a section built without one starts
        // with this value.
        row("markerFileEmpty", "RootSection::MarkerFileEmpty", "true");
        row("dateFormat", "RootSection::DateFormat", "0");
        row("optionFlag1", "RootSection::OptionFlag1", "false");
        row("defaultPalette", "RootSection::DefaultPalette", "Rainbow");
        row("defaultDepthPalette", "RootSection::DefaultDepthPalette", "Depth");
        row("optionText1", "RootSection::OptionText1", "");
        row("optionFlag2", "RootSection::OptionFlag2", "true");
        row("selectorA", "RootSection::SelectorA", "0");
        row("selectorB", "RootSection::SelectorB", "1");
        row("optionFlag3", "RootSection::OptionFlag3", "false");
        row("reportMode", "RootSection::ReportMode", "0");
        for (int n = 1; n <= 9; ++n) {
            // The flags are numbered without a gap, but the tenth stands apart, after reportLogo,
            // so it has a row of its own below. The class name is a temporary that lives until the
            // row call ends, by which time the row has copied it into a QString.
            const QByteArray name = "reportSection" + QByteArray::number(n);
            row(name.constData(), ("RootSection::ReportSection" + QByteArray::number(n)).constData(), "true");
        }
        row("reportLogo", "RootSection::ReportLogo", "");
        row("reportSection10", "RootSection::ReportSection10", "true");
        row("selectorC", "RootSection::SelectorC", "0");
        row("partRepeatCount", "RootSection::PartRepeatCount", "1");
        row("sceneDetailLevel", "RootSection::SceneDetailLevel", "30");
        row("analysisReplayFrameRate", "RootSection::AnalysisReplayFrameRate", "10");
        row("unitScale", "RootSection::UnitScale", "0");
        row("annotationColumns", "RootSection::AnnotationColumnsNode", "");
        row("unitRoundedValue", "RootSection::UnitRoundedValue", "1");
        // The start-up entry has no number to mirror.
        row("startupReference", "RootSection::StartupReference", "0");
        row("partMeshDisplay", "RootSection::PartMeshDisplay", "1");
        row("annotationTrueDepthMode", "param::BooleanLeaf", "false");
    }

    // Every child in place order, its class and its default.
    void children()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, defaultText);
        Section section;
        ParamSysLocker locker(true);
        QStringList names;
        for (Param* child : section.prefs->children())
            names << child->objectName();
        // Built on the first row and kept for the following ones. It repeats the names of the data
        // rows on purpose: the rows check one child each, while this list checks that no child is
        // missing, added or moved.
        static QStringList order;
        if (order.isEmpty()) {
            for (const char* n : {"unitSystem", "uiPalette", "language", "markerFileEmpty", "dateFormat",
                                  "optionFlag1", "defaultPalette", "defaultDepthPalette", "optionText1",
                                  "optionFlag2", "selectorA", "selectorB", "optionFlag3", "reportMode"})
                order << QLatin1String(n);
            for (int n = 1; n <= 9; ++n)
                order << QStringLiteral("reportSection%1").arg(n);
            for (const char* n : {"reportLogo", "reportSection10", "selectorC", "partRepeatCount",
                                  "sceneDetailLevel", "analysisReplayFrameRate", "unitScale", "annotationColumns",
                                  "unitRoundedValue", "startupReference", "partMeshDisplay",
                                  "annotationTrueDepthMode"})
                order << QLatin1String(n);
        }
        QCOMPARE(names, order);
        // The comparison above has passed, so a position in the expected list is also the position
        // in the section. The name must be in that list, or the index would be -1.
        Param* child = section.prefs->children().at(order.indexOf(name));
        QCOMPARE(child->className(), className);
        QCOMPARE(Section::plain(child->toVariant()).toString(), defaultText);
    }

    // The start-up reference mirrors the first entry of the start-up list and outlives it
    // at shut-down; without the list the section is not built.
    void startupReference()
    {
        {
            Section section;
            auto* reference =
                dynamic_cast<prefs::StartupReference*>(section.prefs->childNamed(QStringLiteral("startupReference")));
            QVERIFY(reference);
            {
                // The lock is given up at the end of this block, before the list is destroyed. The
                // next check takes a lock of its own.
                ParamSysLocker locker;
                Param* entry = devSection()->childAt(0);
                QCOMPARE(reference->source(), entry);
                // The reference registers itself with the entry exactly once; a second
                // registration would show here as two paths.
                QVERIFY(entry->observerPaths().filter(QStringLiteral("startupReference")).size() == 1);
            }
            // Removes the list while the reference still exists. The reference has to let go of
            // its source and fall back to 0.0 instead of keeping a pointer to a destroyed entry.
            destroyDevSection();
            {
                ParamSysLocker locker;
                QVERIFY(!reference->source());
                QCOMPARE(reference->value(), 0.0);
            }
            // Put back because this Section made the first list, so its destructor will destroy a
            // list again.
            createDevSection(&section.root, QLatin1String(devSectionName));
        }
        // The Section above has gone and taken its list with it, so this bare root has nothing for
        // the reference to mirror.
        Param root(nullptr, QStringLiteral("System"));
        ParamSys::setRootNode(&root);
        try {
            createRootSection(&root, QLatin1String(prefsSectionName));
            QFAIL("built without a start-up list");
        } catch (const Exception& error) {
            QCOMPARE(error.code(), int(NotFoundError));
        }
        // The failed construction must not leave a section registered behind it.
        QVERIFY(!rootSection());
        ParamSys::setRootNode(nullptr);
    }

    // The part's display node takes the mesh display setting from its preference.
    void partDisplayFollowsThePreference()
    {
        Section section;
        // Declared after the section and therefore destroyed before it, while the parent root
        // still exists.
        PartNode part(&section.root, QStringLiteral("part"));
        // The preference starts at 1. Going 0, 2, 1 makes each step a real change, and the last
        // one shows that the starting value can be reached again.
        for (int setting : {0, 2, 1}) {
            section.set(QStringLiteral("partMeshDisplay"), setting);
            ParamSysLocker locker;
            part.display()->refresh();
            QCOMPARE(part.geometry()->tracer().mode, setting);
        }
    }

    // A document saved, changed and read back gives the saved values.
    void savedAndLoaded()
    {
        Section section;
        // Each value differs from its default, so one lost on saving or loading would come back as
        // the default and fail. reportMode 1 is used because it leaves the flags alone; mode 2
        // would preset reportSection4 itself.
        const QList<QPair<QString, QVariant>> changes = {
            {"uiPalette", 1}, {"dateFormat", 2}, {"defaultPalette", "Depth"}, {"optionText1", "a text"},
            {"selectorA", 1}, {"reportMode", 1}, {"reportSection4", false}, {"reportLogo", "logo.png"},
            {"partRepeatCount", 3}, {"analysisReplayFrameRate", 25.0}, {"unitScale", 2},
            {"annotationTrueDepthMode", true}, {"partMeshDisplay", 2}, {"unitSystem", 1}};
        for (const auto& change : changes)
            section.set(change.first, change.second);
        {
            ParamSysLocker locker;
            section.prefs->annotationColumns()->columnList().element(2)->setValue(false);
        }
        const QByteArray saved = section.save();
        // Lives alongside the first section and so uses the start-up list that one made.
        Section fresh;
        // Gives the new section a value that is neither the default nor the saved one, so the load
        // has to overwrite and not merely fill in.
        fresh.set(QStringLiteral("optionText1"), QStringLiteral("other"));
        fresh.load(saved);
        // Compared as texts, because the types written and read can differ: an enumeration set
        // from an int is read back as its number.
        for (const auto& change : changes)
            QCOMPARE(fresh.get(change.first).toString(), change.second.toString());
        ParamSysLocker locker(true);
        // Only the element that was switched off may come back as false. Its neighbour is checked
        // too, so a load that cleared the whole list would not pass.
        QVERIFY(!fresh.prefs->annotationColumns()->columnList().element(2)->value());
        QVERIFY(fresh.prefs->annotationColumns()->columnList().element(1)->value());
    }

    void olderDocument_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("version 2, first older text") << "2" << "metric" << 0;
        QTest::newRow("version 2, second older text") << "2" << "imperial" << 1;
        // Here the expected column is not the value read back. It only picks the starting value,
        // 2, which must survive because the words are no longer read in this version.
        QTest::newRow("version 3 is read as it is") << "3" << "imperial" << 0;
    }

    // Older documents named the unit system in words as the section's value.
    void olderDocument()
    {
        QFETCH(QString, version);
        QFETCH(QString, stored);
        QFETCH(int, expected);
        Section section;
        QDomDocument document;
        QVERIFY(document.setContent(section.save()));
        QDomElement element = document.documentElement();
        QDomElement unit = element.firstChildElement(QStringLiteral("unitSystem"));
        QVERIFY(!unit.isNull());
        // With the child gone, the section's own value attribute is the only place left from which
        // the unit system could be read.
        element.removeChild(unit);
        element.setAttribute(QStringLiteral("version"), version);
        element.setAttribute(QStringLiteral("value"), stored);
        // Starts from a value other than the expected one, so a load that does nothing cannot
        // pass. "metric" has to turn 2 into 0, and "imperial" has to turn 0 into 1.
        section.set(QStringLiteral("unitSystem"), expected == 0 ? 2 : 0);
        section.load(document.toByteArray());
        // For version 3 the expected column is 0, so the start was 2 and the comparison is with 2
        // * 1 = 2: the section was left as it was.
        if (version == QLatin1String("3"))
            QCOMPARE(section.get(QStringLiteral("unitSystem")).toInt(), 2 * (expected == 0 ? 1 : 0));
        else
            QCOMPARE(section.get(QStringLiteral("unitSystem")).toInt(), expected);
    }
    void reportMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("allFalseFirst");
        QTest::addColumn<QString>("flags");    // reportSection1..10 afterwards, 1 true
        QTest::addColumn<QString>("editable"); // the same order
        QTest::addColumn<int>("mask");
        // The summary preset turns on flags 2 to 6 and turns off 1 and 7 to 9. The tenth is
        // outside the preset and keeps its true here, but its false in the next row. That one flag
        // is the whole difference between the two masks: 0xc01f less 0x401f is 0x8000.
        QTest::newRow("summary presets") << 2 << false << "0111110001" << "0000000000" << 0xc01f;
        QTest::newRow("summary from all false") << 2 << true << "0111110000" << "0000000000" << 0x401f;
        // Nothing is preset in this mode, yet the first nine flags can't be edited and only the
        // tenth can.
        QTest::newRow("everything keeps the flags") << 1 << false << "1111111111" << "0000000001"
                                                   << 0x2d73e;
        // Mode 0 is already the default, so the flags are the only change. The mask is not zero
        // although no flag is set, unlike the summary mode in reportMaskEdges().
        QTest::newRow("custom keeps the flags") << 0 << true << "0000000000" << "1111111111" << 0x20000;
    }

    // The summary mode presets the first nine flags; the mask follows mode and flags.
    void reportMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, allFalseFirst);
        QFETCH(QString, flags);
        QFETCH(QString, editable);
        QFETCH(int, mask);
        Section section;
        // Has to come before the mode is set. Clearing the flags afterwards would wipe out the
        // very presets that the summary rows look for.
        if (allFalseFirst)
            for (int n = 1; n <= 10; ++n)
                section.set(QStringLiteral("reportSection%1").arg(n), false);
        section.set(QStringLiteral("reportMode"), mode);
        // Taken only now, because each set() above takes a lock of its own for writing.
        ParamSysLocker locker(true);
        QString values;
        QString editing;
        for (int n = 1; n <= 10; ++n) {
            values += section.prefs->reportSection(n)->value() ? '1' : '0';
            editing += section.prefs->reportSection(n)->isEditable() ? '1' : '0';
        }
        QCOMPARE(values, flags);
        QCOMPARE(editing, editable);
        QCOMPARE(section.prefs->reportContentMask(), mask);
    }

    void reportMaskEdges()
    {
        Section section;
        section.set(QStringLiteral("reportMode"), 2);
        // The flags aren't editable in this mode, but that does not stop a write through the leaf:
        // all ten become false and the mask drops to 0.
        for (int n = 1; n <= 10; ++n)
            section.set(QStringLiteral("reportSection%1").arg(n), false);
        QCOMPARE(section.prefs->reportContentMask(), 0);
        // Back to custom: the presets stay until edited.
        section.set(QStringLiteral("reportSection3"), true);
        // Flag 2 would be true under the summary preset. It stays false and flag 3 stays true, so
        // leaving the mode neither applies the preset again nor restores older flags.
        section.set(QStringLiteral("reportMode"), 0);
        QCOMPARE(section.get(QStringLiteral("reportSection3")).toBool(), true);
        QCOMPARE(section.get(QStringLiteral("reportSection2")).toBool(), false);
    }

    void selectors()
    {
        Section section;
        // selectorB starts at 1. It can be put to 0 only while selectorA is 0, and it has to be 0
        // here so that choosing selectorA 2 visibly raises it to 1.
        section.set(QStringLiteral("selectorB"), 0);
        section.set(QStringLiteral("selectorA"), 2);
        QCOMPARE(section.get(QStringLiteral("selectorB")).toInt(), 1);
        // None is refused while the selection is not none.
        section.set(QStringLiteral("selectorB"), 0);
        QCOMPARE(section.get(QStringLiteral("selectorB")).toInt(), 1);
        // With selectorA back at 0 the refusal no longer applies, and the same write that was
        // ignored above now succeeds.
        section.set(QStringLiteral("selectorA"), 0);
        section.set(QStringLiteral("selectorB"), 0);
        QCOMPARE(section.get(QStringLiteral("selectorB")).toInt(), 0);
        ParamSysLocker locker(true);
        QVERIFY(section.prefs->selectorB()->isInEffect());
    }

    void unitRounded_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("system");
        QTest::addColumn<double>("expected");
        // The result is not simply the entered value rounded to the nearest whole number, which
        // would turn 2.7 into 3. The pair 2.7 and 2.8 marks where the result moves from 2.0 to
        // 3.0.
        QTest::newRow("to system 1") << 2.7 << 1 << 2.0;
        QTest::newRow("to system 1, near the next") << 2.8 << 1 << 3.0;
        QTest::newRow("to system 2, half steps") << 2.3 << 2 << 2.5;
    }

    void unitRounded()
    {
        QFETCH(double, value);
        QFETCH(int, system);
        QFETCH(double, expected);
        Section section;
        {
            ParamSysLocker locker;
            // Entered while the unit system is still 0. The change of system that follows is what
            // has to bring the value to the new step, so the two must not be swapped.
            section.prefs->unitRoundedValue()->setValue(value);
        }
        section.set(QStringLiteral("unitSystem"), system);
        QCOMPARE(section.get(QStringLiteral("unitRoundedValue")).toDouble(), expected);
    }

    // The sign is kept; the whole part is taken after the offset.
    void snapped_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("system");
        QTest::addColumn<double>("expected");
        // The system number selects the step: whole numbers for 1, halves for 0. Rounding down
        // would give -3 here, so the negative rows show that the size is snapped and the sign put
        // back.
        QTest::newRow("negative, step 1") << -2.2 << 1 << -2.0;
        QTest::newRow("negative, half step") << -2.3 << 0 << -2.5;
        QTest::newRow("just below a half") << 0.49 << 1 << 0.0;
        QTest::newRow("zero") << 0.0 << 2 << 0.0;
    }

    void snapped()
    {
        QFETCH(double, value);
        QFETCH(int, system);
        QFETCH(double, expected);
        // Needs no section, because the function works on its arguments alone. QCOMPARE allows
        // doubles a small relative difference, but against an expected 0.0 only zero itself
        // passes.
        QCOMPARE(UnitRoundedLeaf::snapped(value, system), expected);
    }

    // A language without translations asks for one box and keeps its value.
    void missingTranslations()
    {
        Section section;
        // Drops whatever was shown while the section was being built, so that only boxes caused by
        // the change are counted.
        m_boxes.clear();
        section.set(QStringLiteral("language"), 4);
        // Lets a box that was queued for the event loop appear before the count is taken.
        QCoreApplication::processEvents();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(section.get(QStringLiteral("language")).toInt(), 4);
    }

    // A new section shows every column; a column switched off and on again is back in
    // its place.
    void annotationColumns()
    {
        Section section;
        ParamSysLocker locker;
        AnnotationColumnsNode& columns = *section.prefs->annotationColumns();
        const QVector<ValueLeaf<bool>*> all = shownAnnotationColumns(columns);
        QCOMPARE(all.size(), 34);
        QStringList names;
        for (ValueLeaf<bool>* flag : all)
            names << flag->objectName();
        // Both ends of the list are checked by name. With 34 columns, everything from index 30 on
        // is the last four.
        QCOMPARE(names.mid(0, 3), QStringList({"viewName", "cursorType", "extent0"}));
        QCOMPARE(names.mid(30), QStringList({"customColumn1", "customColumn2", "customColumn3", "customColumn4"}));
        AnnotationColumnList& list = columns.columnList();
        // Index 7 gives the very same leaf as index 0, not a copy or a further column.
        QCOMPARE(list.element(7), list.element(0));
        // One flag outside the column list and one inside it are switched off, since both kinds
        // have to count: 34 - 2 = 32.
        ValueLeaf<bool>* amplitude = all.at(10);
        amplitude->setValue(false);
        list.element(1)->setValue(false);
        QVector<ValueLeaf<bool>*> fewer = shownAnnotationColumns(columns);
        QCOMPARE(fewer.size(), 32);
        QVERIFY(!fewer.contains(amplitude));
        QVERIFY(!fewer.contains(list.element(1)));
        amplitude->setValue(true);
        list.element(1)->setValue(true);
        // Compares the leaves in order, so a column that came back at the end instead of in its
        // old place would fail.
        QCOMPARE(shownAnnotationColumns(columns), all);
    }

    void palettes()
    {
        Section section;
        ParamSysLocker locker(true);
        auto* palette = section.leaf(QStringLiteral("defaultDepthPalette"));
        QVERIFY(palette->isDiscrete());
        QCOMPARE(palette->values(false).size(), 2);
        // The leaf was created before this lister was set, and it still has to offer the new
        // names. The list of values is therefore asked for anew and not fixed at construction.
        setPaletteNameLister([] { return QStringList{"a", "b", "c"}; });
        QCOMPARE(palette->values(false).last().first, QStringLiteral("c"));
        // The lister is set for the whole program and not for this section, so it has to be
        // removed or later tests would see these names.
        setPaletteNameLister(nullptr);
    }

    // The marker file lies in the configuration folder, whatever the working directory.
    void markerFilePath()
    {
        const QString path = MarkerFileLeaf::markerFilePath();
        QVERIFY(QFileInfo(path).isAbsolute());
        QCOMPARE(QFileInfo(path).path(), QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    }

    // Loading takes the value from the file: nothing is asked, a differing value is ignored.
    void markerLoadedFromFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("stored");
        // In both rows the stored value contradicts the file. An empty file means true and a
        // filled one false, so taking the value from the document would fail.
        QTest::newRow("empty file, stored false") << QByteArray() << false;
        QTest::newRow("full file, stored true") << QByteArray("x") << true;
    }

    void markerLoadedFromFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, stored);
        QByteArray document;
        {
            // This section serves only to produce a document. It is gone before the marker file is
            // written, so the section under test is the first to meet the new content.
            Section section;
            QDomDocument dom;
            QVERIFY(dom.setContent(section.save()));
            QDomElement marker = dom.documentElement().firstChildElement(QStringLiteral("markerFileEmpty"));
            QVERIFY(!marker.isNull());
            marker.setAttribute(QStringLiteral("value"), stored ? QStringLiteral("true") : QStringLiteral("false"));
            document = dom.toByteArray();
        }
        writeMarker(content);
        // These answers would satisfy a confirmation if one were asked. A load that went through
        // it would thus show up in the count, not pass as a cancelled question.
        m_answers = QStringList{"AB1234", "AB1234", "x"};
        Section section;
        section.load(document);
        QCOMPARE(m_asked, 0);
        QCOMPARE(section.get(QStringLiteral("markerFileEmpty")).toBool(), content.isEmpty());
        // The size is unchanged, so a load that meets a stored true does not empty the file
        // either.
        QCOMPARE(QFileInfo(MarkerFileLeaf::markerFilePath()).size(), qint64(content.size()));
    }

    void markerChange_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("target");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<qint64>("sizeAfter");
        // Changing to false needs the same code twice. The file is still empty afterwards:
        // accepting the codes does not write to it.
        QTest::newRow("false, two equal codes") << QByteArray() << false << QStringList{"AB1234", "AB1234"} << true
                                                << 0 << qint64(0);
        // A wrong or mismatched code is reported in one box, whereas a cancelled question is not
        // reported at all.
        QTest::newRow("false, codes differ") << QByteArray() << false << QStringList{"AB1234", "AB1235"} << false
                                             << 1 << qint64(0);
        QTest::newRow("false, code fails the pattern") << QByteArray() << false << QStringList{"ab1234", "ab1234"}
                                                       << false << 1 << qint64(0);
        QTest::newRow("false, cancelled") << QByteArray() << false << QStringList{} << false << 0 << qint64(0);
        // Changing to true takes a single text, which need not look like a code. Accepting it cuts
        // the two bytes down to none, while cancelling leaves both.
        QTest::newRow("true, text given empties the file") << QByteArray("xy") << true << QStringList{"ok"} << true
                                                           << 0 << qint64(0);
        QTest::newRow("true, cancelled") << QByteArray("xy") << true << QStringList{} << false << 0 << qint64(2);
    }

    void markerChange()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, target);
        QFETCH(QStringList, answers);
        QFETCH(bool, changed);
        QFETCH(int, boxes);
        QFETCH(qint64, sizeAfter);
        writeMarker(content);
        Section section;
        m_boxes.clear();
        m_answers = answers;
        QCOMPARE(section.prefs->markerFileEmpty()->change(target), changed);
        // Notifications first and events second, so that a box asked for by either is recorded
        // before the count below.
        ParamSys::deliverNotifications();
        QCoreApplication::processEvents();
        // The content of each row makes the section start with the opposite of the target. A
        // refused change must therefore still read as the opposite.
        QCOMPARE(section.get(QStringLiteral("markerFileEmpty")).toBool(), changed ? target : !target);
        QCOMPARE(m_boxes.size(), boxes);
        QCOMPARE(QFileInfo(MarkerFileLeaf::markerFilePath()).size(), sizeAfter);
    }

    // A stored value the section refuses falls back alone: every other value is taken,
    // one message names the refused ones, and the document saved afterwards gives them
    // back as they were stored until the user sets them.
    void refusedStoredValues_data()
    {
        QTest::addColumn<QStringList>("stored");   // name=text in the stored document
        QTest::addColumn<QStringList>("expected"); // name=value after the load
        QTest::addColumn<QStringList>("refused");
        QTest::newRow("repeat count over its maximum")
            << QStringList{"partRepeatCount=99", "uiPalette=Black", "unitSystem=1", "sceneDetailLevel=40"}
            << QStringList{"partRepeatCount=1", "uiPalette=1", "unitSystem=1", "sceneDetailLevel=40"}
            << QStringList{"partRepeatCount"};
        // selectorB is refused because of another value in the same document. It falls back to its
        // default 1, while selectorA keeps the stored 3.
        QTest::newRow("refinement none while a selection is made")
            << QStringList{"selectorA=Value3", "selectorB=Value0", "partRepeatCount=7"}
            << QStringList{"selectorA=3", "selectorB=1", "partRepeatCount=7"} << QStringList{"selectorB"};
        QTest::newRow("unit system 7") << QStringList{"unitSystem=7", "partRepeatCount=7"}
                                       << QStringList{"unitSystem=0", "partRepeatCount=7"}
                                       << QStringList{"unitSystem"};
        QTest::newRow("unit system -1") << QStringList{"unitSystem=-1", "uiPalette=Black"}
                                        << QStringList{"unitSystem=0", "uiPalette=1"} << QStringList{"unitSystem"};
        QTest::newRow("unit system 2 is one of the three")
            << QStringList{"unitSystem=2"} << QStringList{"unitSystem=2"} << QStringList{};
        // The refused names are compared as a list, so their order counts: unitSystem comes before
        // partRepeatCount, as it does among the section's children.
        QTest::newRow("two refused, one message")
            << QStringList{"unitSystem=3", "partRepeatCount=0", "uiPalette=Black"}
            << QStringList{"unitSystem=0", "partRepeatCount=1", "uiPalette=1"}
            << QStringList{"unitSystem", "partRepeatCount"};
    }
    void refusedStoredValues()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, refused);
        QByteArray document;
        {
            // Starting from a complete saved document leaves the values under test as the only
            // ones that differ from the defaults.
            Section defaults;
            document = documentWith(defaults.save(), textMap(stored));
        }
        QSettings().setValue(QLatin1String(PrefsSectionBase::settingsKey), document);
        Section section;
        m_boxes.clear();
        section.prefs->loadPreferences(QSharedPointer<FileStore>::create());
        const QMap<QString, QString> values = textMap(expected);
        for (auto value = values.begin(); value != values.end(); ++value)
            QCOMPARE(section.get(value.key()).toString(), value.value());
        QCoreApplication::processEvents();
        QCOMPARE(m_boxes.size(), refused.isEmpty() ? 0 : 1);
        for (const QString& name : refused)
            QVERIFY2(m_boxes.first().contains(name), qPrintable(m_boxes.first()));
        // The list has to match exactly, so a value that was accepted must not be kept as refused.
        QCOMPARE(section.prefs->keptRefusedValues(), refused);

        // Saved as stored, the refused values included, until the user sets one.
        const QMap<QString, QString> texts = textMap(stored);
        QByteArray saved = section.prefs->preferencesDocument();
        // The section itself now holds the fallback, yet the document still carries the refused
        // text. A stored 99 for partRepeatCount is read as 1 and saved as 99 again.
        for (const QString& name : refused)
            QCOMPARE(storedText(saved, name), texts.value(name));
        if (refused.isEmpty())
            return;
        const QString chosen = refused.first();
        // 2 is valid for each of the leaves that come first in a refused list and differs from
        // their fallbacks of 0 and 1, so this is a real change.
        section.set(chosen, 2);
        saved = section.prefs->preferencesDocument();
        ParamSysLocker locker(true);
        // Compared with the leaf's own text and not with "2", because enumerations are stored by
        // name.
        QCOMPARE(storedText(saved, chosen), section.leaf(chosen)->toString());
        QCOMPARE(section.get(chosen).toInt(), 2);
        QVERIFY(!section.prefs->keptRefusedValues().contains(chosen));
    }

    // The marker preference changes through its confirmation whichever way it is written.
    void markerWritesAreConfirmed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("changed");
        // Three ways of writing times three sets of answers gives nine rows. A way that bypassed
        // the confirmation would change the value even in the cancelled row.
        for (const char* how : {"setValue", "setFromVariant", "setFromString"}) {
            QTest::addRow("%s, cancelled", how) << how << QStringList{} << false;
            QTest::addRow("%s, codes differ", how) << how << QStringList{"AB1234", "AB1235"} << false;
            QTest::addRow("%s, two equal codes", how) << how << QStringList{"AB1234", "AB1234"} << true;
        }
    }
    void markerWritesAreConfirmed()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, answers);
        QFETCH(bool, changed);
        // An empty file makes the preference start as true, so writing false is a change in each
        // of the three ways.
        writeMarker(QByteArray());
        Section section;
        m_answers = answers;
        MarkerFileLeaf* marker = section.prefs->markerFileEmpty();
        {
            ParamSysLocker locker;
            if (how == QLatin1String("setValue"))
                marker->setValue(false);
            else if (how == QLatin1String("setFromVariant"))
                marker->setFromVariant(false);
            else
                marker->setFromString(QStringLiteral("false"));
        }
        // Only a lower bound is checked, since the number of questions depends on the answers: a
        // cancelled one may end the confirmation before a second code is asked for.
        QVERIFY(m_asked >= 1);
        QCOMPARE(section.get(QStringLiteral("markerFileEmpty")).toBool(), !changed);
    }

    void markerWithoutAskerRefuses()
    {
        // With nobody to ask, a confirmation cannot be given, so the change has to be refused and
        // not silently accepted.
        setMarkerTextAsker(nullptr);
        Section section;
        const bool changed = section.prefs->markerFileEmpty()->change(false);
        // Put back before the checks, because a failing QVERIFY leaves the function at once and
        // would otherwise leave the program without an asker.
        setMarkerTextAsker([this](const QString&, const QString&) {
            ++m_asked;
            return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        });
        QVERIFY(!changed);
        QVERIFY(section.get(QStringLiteral("markerFileEmpty")).toBool());
    }
};

// Makes the main function, including the application object that the event processing needs. The
// moc file is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TestRootSection)
#include "tst_rootsection.moc"
