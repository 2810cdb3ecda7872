// The probe's element selection and its keyed curve table.
#include "model/config/elementmask.h"
#include "model/config/keyedcurvetable.h"
#include "model/config/probelist.h"
#include "model/config/probetypes.h"
#include "model/document/tests/documentfixture.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"

#include "base/logger.h"
#include "base/pointlistcodec.h"

#include <limits>

using namespace documenttest;
using D = ProbeDefinitions;

namespace {

// Creates a new file, adds a probe of the given class to its config and returns it. The locker
// ends with the function, so callers take their own one afterwards for what they change. The
// result is null when the class is not a ProbeNode; the tests use it unchecked.
ProbeNode* newProbe(const QString& type)
{
    FileNode* file = addFile();
    ParamSysLocker locker(false);
    ConfigNode* config = file->config();
    config->validationMode()->setValue(ConfigStateEnum(0));
    return dynamic_cast<ProbeNode*>(config->probes()->addElement(QStringLiteral("p"), type));
}

// Builds the stored form that carries a version and one text node. The oldest form, nested word
// elements without a version, is built by hand in legacyMask.
QDomElement maskElement(QDomDocument& document, int version, const QString& text)
{
    QDomElement element = document.createElement(QStringLiteral("elementMask"));
    element.setAttribute(QStringLiteral("version"), version);
    element.appendChild(document.createTextNode(text));
    return element;
}

// Indexes are zero-based and ascending. Expected lists must be written in the same order, because
// the comparison is by position.
QList<int> selectedIndexes(const ElementMask* mask)
{
    QList<int> selected;
    for (int i = 0; i < ElementMask::elementCount; ++i)
        if (mask->isSelected(i))
            selected << i;
    return selected;
}

// Both ends are included: range(0, 32) holds 33 numbers. A first above last gives an empty list.
QList<int> range(int first, int last)
{
    QList<int> list;
    for (int i = first; i <= last; ++i)
        list << i;
    return list;
}

// Derives each curve from its key, so equal key lists give equal tables and different keys give
// different curves. Key 2 gets a curve made with 4.0 and the point (2, 1).
CurveTable tableOf(const QList<double>& keys)
{
    CurveTable table;
    for (double key : keys) {
        EigenPointList curve(key * 2.0);
        curve.appendPoint(Vector2(key, 1.0));
        table.insert(key, curve);
    }
    return table;
}

} // namespace

// Qt Test runs each private slot as a test and calls it once per row of the slot with the same
// name and _data. Each test builds its own probe, so no row depends on what another left in a mask
// or table.
class TestProbeParts : public Fixture
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test. It takes the place of the base's slot, so the
    // base's set-up has to be called explicitly; the log level is set first and already holds
    // during that set-up.
    void initTestCase()
    {
        setLogLevel(LogCritical);
        Fixture::initTestCase();
    }

    // The text is read from its right end: the last character is element 0. What an empty
    // selection means depends on the probe class, hence the type column.
    void maskTexts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("selected");
        const QString linear = LinearArrayProbe::staticClassName();
        const QString single = SingleElementProbe::staticClassName();
        // Characters from the right are 0, 0, 1, so only index 2 is selected. Elements the short
        // text does not reach are off.
        QTest::newRow("three characters") << linear << "100" << QList<int>{2};
        QTest::newRow("all zero, array") << linear << QString(128, '0') << QList<int>{};
        QTest::newRow("empty, array") << linear << "" << QList<int>{};
        // For a single-element probe a text without any 1 selects all 128 elements, while the
        // array probe above takes the same text literally.
        QTest::newRow("all zero, single element") << single << QString(128, '0') << range(0, 127);
        QTest::newRow("empty, single element") << single << "" << range(0, 127);
        // With exactly 128 characters the leftmost one stands for index 127, the element numbered
        // 128 when counting from one.
        QTest::newRow("first character is element 128") << linear << "1" + QString(127, '0') << QList<int>{127};
        // The text has 130 characters. The first 128 end in the 1, which becomes element 0; the x
        // behind them is dropped before characters are checked, so it raises no error.
        QTest::newRow("characters beyond 128 ignored") << linear << QString(127, '0') + "1" + "x1" << QList<int>{0};
        // White space around the digits, as an indented XML file has it, must not shift the
        // positions: 101 still means elements 0 and 2.
        QTest::newRow("re-indented") << linear << "\n      101\n    " << QList<int>{0, 2};
    }
    // Reads the text in the current version and checks the result twice, through the mask's bits
    // and through the flag children.
    void maskTexts()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QList<int>, selected);
        ProbeNode* probe = newProbe(type);
        QDomDocument document;
        ParamSysLocker locker(false);
        probe->elementMask()->fromXml(maskElement(document, 2, text));
        QCOMPARE(selectedIndexes(probe->elementMask()), selected);
        // The flags show the same selection as the bits, so reading a text has to be visible in
        // both.
        for (int i = 0; i < ElementMask::elementCount; ++i)
            QCOMPARE(probe->elementMask()->flag(i)->value(), selected.contains(i));
    }

    // A damaged text is refused with the file error and leaves the mask as it was.
    void maskTextWithOtherCharactersIsRefused()
    {
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        QDomDocument document;
        ParamSysLocker locker(false);
        // Taken before the read. A reader that stored bits while still parsing would leave a
        // different mask behind.
        const MaskWords before = probe->elementMask()->selection();
        try {
            // Only the 2 is wrong. It is the last character, so it stands for element 0.
            probe->elementMask()->fromXml(maskElement(document, 2, QStringLiteral("0012")));
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), int(FileError));
            // The message has to name the mask's path, which tells the user which element of the
            // file is damaged.
            QVERIFY(e.message().contains(probe->elementMask()->path()));
        }
        QCOMPARE(probe->elementMask()->selection(), before);
    }

    // The first stored form: up to four 32-bit words, written unsigned or signed.
    void legacyMask_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QList<int>>("selected");
        // 4294967295 has all 32 bits set and gives elements 0 to 31; the 1 in the second word adds
        // element 32.
        QTest::newRow("unsigned") << QStringList{"4294967295", "1"} << range(0, 32) + range(64, 99) + range(101, 127);
        // -1 is the same pattern as 4294967295. -2 has all bits but the lowest, so in the second
        // word only element 32 is off.
        QTest::newRow("signed") << QStringList{"-1", "-2"} << range(0, 31) + range(33, 99) + range(101, 127);
        // 5 has bits 0 and 2 set. The unreadable second word repeats the value of the word before
        // it, not the mask's old bits, which gives 32 and 34.
        QTest::newRow("unreadable keeps the last") << QStringList{"5", "x"} << QList<int>{0, 2, 32, 34} + range(64, 99) + range(101, 127);
    }
    void legacyMask()
    {
        QFETCH(QStringList, words);
        QFETCH(QList<int>, selected);
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        QDomDocument document;
        // No version attribute is set here; the element holds nested words in place of a text.
        QDomElement element = document.createElement(QStringLiteral("elementMask"));
        for (const QString& value : words) {
            QDomElement word = document.createElement(QStringLiteral("word"));
            word.setAttribute(QStringLiteral("value"), value);
            element.appendChild(word);
        }
        ParamSysLocker locker(false);
        // Makes the untouched words recognisable: without a cleared element there, a reader that
        // filled missing words with ones would pass too.
        probe->elementMask()->setSelected(100, false);
        probe->elementMask()->fromXml(element);
        QCOMPARE(selectedIndexes(probe->elementMask()), selected);
    }

    // A flag's setter answers whether it changed something, and the mask's serial moves only with
    // a real change.
    void flags()
    {
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        ElementMask* mask = probe->elementMask();
        ParamSysLocker locker(false);
        const quint64 serial = mask->serial();
        // Element 40 of a new array probe is already selected, so setting it again is no change.
        QVERIFY(!mask->flag(40)->setValue(true));
        QCOMPARE(mask->serial(), serial);
        QVERIFY(mask->flag(40)->setValue(false));
        QVERIFY(mask->serial() != serial);
        // Element 40 lies in word 40 / 32 = 1 at bit 40 - 32 = 8. All other bits of that word stay
        // set.
        QCOMPARE(mask->selection()[1], ~(1u << 8));
        QVERIFY(!mask->flag(40)->value());
        // The neighbours show that the flag writes its own bit and not the one beside it.
        QVERIFY(mask->flag(39)->value() && mask->flag(41)->value());
    }

    // The elements the probe's geometry reads are offered and editable, whatever their
    // bits: from its offset on, as many as it counts; a count below 0 (a damaged file)
    // offers none.
    void elementsFollowTheCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("offset");
        QTest::newRow("16 elements") << 16 << 0;
        QTest::newRow("no element") << 0 << 0;
        QTest::newRow("every element") << 128 << 0;
        // With -3 the upper limit lies below the offset, so no index fits.
        QTest::newRow("a count below 0") << -3 << 0;
        QTest::newRow("16 elements from 10") << 16 << 10;
        // The span would end at 136, but the mask stops at 128: only 120 to 127 are left to offer.
        QTest::newRow("16 elements from 120") << 16 << 120;
    }
    void elementsFollowTheCount()
    {
        QFETCH(int, count);
        QFETCH(int, offset);
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        ElementMask* mask = probe->elementMask();
        ParamSysLocker locker(false);
        // With 1 in the second direction the total equals the primary count, which is checked
        // below before the flags are.
        probe->childAs<ValueLeaf<qint32>>(D::ElementCountSecondary)->setValue(1);
        probe->childAs<ValueLeaf<qint32>>(D::ElementCountPrimary)->setValue(count);
        probe->childAs<ValueLeaf<qint32>>(D::ElementOffset)->setValue(offset);
        QCOMPARE(probe->elementCountTotal()->value(), count);
        QCOMPARE(probe->intValue(D::ElementOffset), offset);
        // Clears one bit to show that the bits have no say in what is offered. The clamp keeps the
        // index valid: -3 becomes 0 and 128 becomes 127. For 16 elements from 10, the cleared
        // element 16 is still offered.
        mask->setSelected(std::clamp(count, 0, 127), false);
        // The indexes sit on both sides of each limit in the rows, such as 9 and 10, 25 and 26 for
        // 16 elements from 10.
        for (int i : {0, 9, 10, 15, 16, 20, 25, 26, 119, 120, 127}) {
            const bool offered = i >= offset && i < offset + count;
            QCOMPARE(mask->flag(i)->isActive(), offered);
            QCOMPARE(mask->flag(i)->isEditable(), offered);
        }
    }

    // Clearing an offered flag takes its element out of the probe's geometry.
    void offeredFlagsAreTheGeometrysElements()
    {
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        ElementMask* mask = probe->elementMask();
        ParamSysLocker locker(false);
        probe->childAs<ValueLeaf<qint32>>(D::ElementCountSecondary)->setValue(1);
        probe->childAs<ValueLeaf<qint32>>(D::ElementCountPrimary)->setValue(16);
        probe->childAs<ValueLeaf<qint32>>(D::ElementOffset)->setValue(10);
        // Child names count from one, so element21 is index 20, inside the offered 10 to 25. The
        // element3 checked below is index 2 and lies before the offset.
        auto* flag = mask->child(QStringLiteral("element21"));
        QVERIFY(flag->isActive());
        QVERIFY(!mask->child(QStringLiteral("element3"))->isActive());
        QVERIFY(static_cast<ElementFlag*>(flag)->setValue(false));
        auto* geometry = dynamic_cast<ProbeGeometryNode*>(probe->child(QStringLiteral("geometry")));
        QVERIFY(geometry);
        // The record is taken after the flag was cleared. Of the 16 offered elements 15 remain,
        // and their indexes are those of the mask, with the offset already in them.
        const GeometryRecord record = geometry->record();
        QCOMPARE(record.elements.size(), 15);
        for (const ElementRecord& element : record.elements)
            QVERIFY(element.index != 20);
    }

    // A mask without any element fails with one message; any one element makes it valid.
    void emptyMaskIsInvalid()
    {
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        ElementMask* mask = probe->elementMask();
        ParamSysLocker locker(false);
        // Empty but not null. The difference matters here: validate writes its text only into a
        // string that is not null.
        QString message = QStringLiteral("");
        QVERIFY(mask->validate(message));
        for (int i = 0; i < ElementMask::elementCount; ++i)
            mask->setSelected(i, false);
        QVERIFY(!mask->validate(message));
        QVERIFY(!message.isEmpty());
        // The text is appended to what the caller already collected, so earlier messages survive.
        QString second = QStringLiteral("before. ");
        QVERIFY(!mask->validate(second));
        QCOMPARE(second, QStringLiteral("before. ") + message);
        // A null string asks for the verdict alone; it has to come back null.
        QString none;
        QVERIFY(!mask->validate(none));
        QVERIFY(none.isNull());
        mask->setSelected(77, true);
        QVERIFY(mask->validate(message));
    }

    // The flags name their element; the mask and its flags answer their own identities.
    void maskIdentities()
    {
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        ElementMask* mask = probe->elementMask();
        ParamSysLocker locker(true);
        // The index counts from zero, the texts shown to the user from one: index 16 reads as 17.
        ElementFlag* flag = static_cast<ElementFlag*>(mask->flag(16));
        QCOMPARE(flag->index(), 16);
        QVERIFY(flag->label().contains(QLatin1String("17")));
        QVERIFY(flag->infoText().contains(QLatin1String("17")));
        QVERIFY(flag->label() != flag->infoText());
        QVERIFY(!mask->flag(1)->label().contains(QLatin1String("17")));
        QCOMPARE(int(flag->flags()), 0x6);
        QCOMPARE(flag->className(), QStringLiteral("ElementMask::ElementFlag"));
        // The type name ends with the class name in brackets; what stands before it is left open
        // here.
        QVERIFY(flag->typeName().endsWith(QStringLiteral("[ElementMask::ElementFlag]")));
        QCOMPARE(mask->version(), 2);
        QVERIFY(!mask->label().isEmpty() && mask->label() != mask->objectName());
    }

    // The bits follow the transaction: a refused one restores the committed mask.
    void maskFollowsRollback()
    {
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        ElementMask* mask = probe->elementMask();
        {
            // Nothing is discarded in this block, so the change to element 5 is committed when the
            // locker goes.
            ParamSysLocker locker(false);
            mask->setSelected(5, false);
        }
        {
            ParamSysLocker locker(false);
            mask->setSelected(6, false);
            // Has to run while the locker still lives. Leaving the block without it would commit
            // element 6 just like element 5 above.
            ParamSys::discardPending();
        }
        ParamSysLocker locker(true);
        QVERIFY(!mask->isSelected(5));
        QVERIFY(mask->isSelected(6));
        QVERIFY(mask->flag(6)->value());
    }

    // Writes one probe's mask and reads it into a second probe, so that a reader which did nothing
    // would leave a full mask and be noticed.
    void maskReadsBackAlike()
    {
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        {
            ParamSysLocker locker(false);
            probe->elementMask()->setSelected(0, false);
            probe->elementMask()->setSelected(127, false);
        }
        XmlContext written(probe->elementMask(), XmlContext::Persistent);
        const QDomElement element = written.document().documentElement();
        const QString text = element.text();
        QCOMPARE(text.size(), 128);
        // The outer characters are elements 127 and 0. This text reads the same from both ends;
        // the order of the characters shows in maskWritesOtherChildren, where element 3 is
        // cleared.
        QCOMPARE(text, "0" + QString(126, '1') + "0");
        ProbeNode* other = newProbe(LinearArrayProbe::staticClassName());
        ParamSysLocker locker(false);
        other->elementMask()->fromXml(element);
        QCOMPARE(other->elementMask()->selection(), probe->elementMask()->selection());
    }

    // The flags never reach the stored form; a child of another class keeps its element.
    void maskWritesOtherChildren_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QStringList>("children");
        QTest::newRow("flags only") << QString() << QStringList();
        QTest::newRow("another child") << QStringLiteral("note") << QStringList{QStringLiteral("note")};
    }
    void maskWritesOtherChildren()
    {
        QFETCH(QString, extra);
        QFETCH(QStringList, children);
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        ElementMask* mask = probe->elementMask();
        {
            // The extra leaf hangs below the mask through its parent argument, beside the flags,
            // and is made only for the row that names one.
            ParamSysLocker locker(false);
            mask->setSelected(3, false);
            if (!extra.isEmpty())
                new IntLeaf(mask, extra, 7);
        }
        XmlContext written(mask, XmlContext::Persistent);
        const QDomElement element = written.document().documentElement();
        QStringList names;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            names << child.tagName();
        QCOMPARE(names, children);
        QCOMPARE(element.attribute(QStringLiteral("version")), QStringLiteral("2"));
        // Collected from the direct text nodes, because QDomElement::text() would also include
        // text from inside child elements.
        QString text;
        for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling())
            if (node.isText())
                text += node.toText().data();
        // Element 3 is the fourth character from the right, which leaves 124 ones before it.
        QCOMPARE(text, QString(124, '1') + "0111");
    }

    // --- curve table -------------------------------------------------------------------------------

    void keyRange_data()
    {
        QTest::addColumn<QList<double>>("keys");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::newRow("0, 2, 5") << QList<double>{0.0, 2.0, 5.0} << 2.0 << 5.0;
        QTest::newRow("0, 0") << QList<double>{0.0} << 0.0 << 0.0;
        // 0 lies between the other keys, so leaving it out changes nothing.
        QTest::newRow("negative") << QList<double>{-3.0, 0.0, 4.0} << -3.0 << 4.0;
        QTest::newRow("one key") << QList<double>{7.5} << 7.5 << 7.5;
        QTest::newRow("0, 5") << QList<double>{0.0, 5.0} << 5.0 << 5.0;
        // Without the 0 only -3 is left and is both ends. Taking the largest key as it stands
        // would give 0.
        QTest::newRow("-3, 0") << QList<double>{-3.0, 0.0} << -3.0 << -3.0;
        QTest::newRow("2, 5, 9") << QList<double>{2.0, 5.0, 9.0} << 2.0 << 9.0;
    }
    void keyRange()
    {
        QFETCH(QList<double>, keys);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        ParamSysLocker locker(false);
        // The setter must answer true; otherwise the range checked below would belong to the empty
        // table.
        QVERIFY(probe->wedgeSelection()->setEntries(tableOf(keys)));
        QCOMPARE(probe->wedgeSelection()->minimumKey(), minimum);
        QCOMPARE(probe->wedgeSelection()->maximumKey(), maximum);
    }

    // A table entry without a number cannot be written and read back: the table refuses
    // it and keeps what it holds.
    void tableRefusesEntriesWithoutANumber_data()
    {
        QTest::addColumn<double>("key");
        QTest::addColumn<double>("value");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("value") << 3.0 << nan;
        QTest::newRow("key") << nan << 3.0;
    }
    void tableRefusesEntriesWithoutANumber()
    {
        QFETCH(double, key);
        QFETCH(double, value);
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        KeyedCurveTable* table = probe->wedgeSelection();
        ParamSysLocker locker(false);
        // Gives the table known contents, so that a refusal can be told from a table that was
        // emptied.
        QVERIFY(table->setEntries(tableOf({1.0, 2.0})));
        // Alone: beside another key, a NaN key would only replace that key's entry.
        CurveTable withoutNumber;
        withoutNumber.insert(key, EigenPointList(value));
        QVERIFY(!table->setEntries(withoutNumber));
        QVERIFY(table->value() == tableOf({1.0, 2.0}));
    }

    // A table a file could not give back is neither taken nor written.
    void tableTooLargeForAFileIsRefused()
    {
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        KeyedCurveTable* table = probe->wedgeSelection();
        EigenPointList curve(1.0);
        // At 16 bytes a point the points alone pass the limit by about 8192 * 16 = 131072 bytes,
        // before keys and counts are added.
        const int points = int(maxCurveTableBytes / 16) + 8192;
        for (int i = 0; i < points; ++i)
            curve.appendPoint(Vector2(i, 1.0));
        CurveTable large;
        large.insert(2.0, curve);
        ParamSysLocker locker(false);
        QVERIFY(table->setEntries(tableOf({1.0})));
        QVERIFY(!table->setEntries(large));
        QCOMPARE(table->value(), tableOf({1.0}));
        // Stored past the table's own check, the writer refuses it with its reason.
        QVERIFY(table->setValue(large));
        try {
            XmlContext written(table, XmlContext::Persistent);
            QFAIL("written");
        } catch (const Exception& e) {
            // The writer throws a file error that names the table's path and the limit in bytes.
            QCOMPARE(e.code(), int(FileError));
            QVERIFY(e.message().contains(table->path()));
            QVERIFY(e.message().contains(QString::number(maxCurveTableBytes)));
        }
    }

    // The lock follows the contents: entries lock the probe and make its definitions read-only, an
    // empty table releases them.
    void tableTurnsTheLockOnAndOff()
    {
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        KeyedCurveTable* table = probe->wedgeSelection();
        ParamSysLocker locker(false);
        // The flag is protected from ordinary setters.
        QVERIFY(!probe->childAs<BoolValueLeaf>(D::Locked)->setValue(true));
        QVERIFY(table->setEntries(tableOf({1.0, 2.0})));
        QVERIFY(probe->isLocked());
        QVERIFY(probe->childAs<BoolValueLeaf>(D::Locked)->isWriteProtected());
        QVERIFY(!probe->definition(D::Frequency)->isEditable());
        const quint64 serial = table->serial();
        // Equal contents are no change: the answer is false and the serial stays.
        QVERIFY(!table->setEntries(tableOf({1.0, 2.0})));
        QCOMPARE(table->serial(), serial);
        table->clear();
        QVERIFY(!probe->isLocked());
        QVERIFY(probe->definition(D::Frequency)->isEditable());
    }

    // A rolled-back change brings back the table and its keys.
    void keyRangeFollowsRollback()
    {
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        KeyedCurveTable* table = probe->wedgeSelection();
        {
            ParamSysLocker locker(false);
            table->setEntries(tableOf({1.0, 2.0}));
        }
        {
            ParamSysLocker locker(false);
            // Replaces both keys, so a range left over from the discarded table would show as 9
            // instead of 2.
            table->setEntries(tableOf({5.0, 9.0}));
            ParamSys::discardPending();
        }
        ParamSysLocker locker(true);
        QCOMPARE(table->value(), tableOf({1.0, 2.0}));
        QCOMPARE(table->maximumKey(), 2.0);
        // The lock has to come out of the rollback as well, because the restored table has
        // entries.
        QVERIFY(probe->isLocked());
    }

    void tableReadsBackAlike()
    {
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        CurveTable table = tableOf({0.0, 3.0, 11.0});
        // Adds 50 points to one curve, which makes the packed text long enough to be broken into
        // more than two lines.
        for (int i = 0; i < 50; ++i)
            table[3.0].appendPoint(Vector2(i * 0.37, -i * 1.1));
        {
            ParamSysLocker locker(false);
            probe->wedgeSelection()->setEntries(table);
        }
        XmlContext written(probe->wedgeSelection(), XmlContext::Persistent);
        const QDomElement element = written.document().documentElement();
        // Empty parts are skipped, so line breaks around the text do not count as lines. The
        // reader below gets the text with all its breaks.
        const QStringList lines = element.text().split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 2);
        for (const QString& line : lines)
            QVERIFY(line.size() <= 60);
        ProbeNode* other = newProbe(LinearArrayProbe::staticClassName());
        ParamSysLocker locker(false);
        other->wedgeSelection()->fromXml(element);
        QCOMPARE(other->wedgeSelection()->value(), table);
        QVERIFY(other->isLocked());
        // An empty element is the empty table.
        QDomDocument document;
        other->wedgeSelection()->fromXml(document.createElement(QStringLiteral("wedgeSelection")));
        QVERIFY(!other->wedgeSelection()->hasEntries());
        QVERIFY(!other->isLocked());
    }

    // Damaged tables are refused: the table and the lock stay as they were.
    void damagedTablesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("packed");
        // An intact packed table with one key, before compression. The rows below cut, extend or
        // patch copies of it.
        QByteArray good;
        {
            QDataStream out(&good, QIODevice::WriteOnly);
            // The fixed version pins the byte layout, because the rows patch bytes by their
            // position.
            out.setVersion(QDataStream::Qt_4_8);
            out << tableOf({4.0});
        }
        QTest::newRow("not base64") << QByteArray("*not base64*");
        // The length is given because the literal starts with zero bytes. The first four declare
        // 16 bytes of unpacked data in qCompress's format; the rest is no compressed stream.
        QTest::newRow("not compressed") << QByteArray("\x00\x00\x00\x10garbagegarbage!!", 20).toBase64();
        QByteArray huge = qCompress(good);
        // The first byte is the highest of the declared size, which becomes at least 0x7f000000,
        // about 2 GB. It has to be refused before that much memory is asked for.
        huge[0] = char(0x7f);
        QTest::newRow("declared size too large") << huge.toBase64();
        // Cut before compression, so unpacking succeeds and the fault shows only while the table
        // is read. The rows below work the same way.
        QTest::newRow("ends early") << qCompress(good.left(good.size() - 3)).toBase64();
        QTest::newRow("bytes left over") << qCompress(good + QByteArray("xy")).toBase64();
        QByteArray counted = good;
        // Byte 3 is the lowest of the big-endian count, so 1 entry becomes 127 while the data
        // still holds one.
        counted[3] = char(0x7f); // entry count 127
        QTest::newRow("more entries than bytes") << qCompress(counted).toBase64();
        QByteArray points = good;
        // Bytes 0 to 3 hold the entry count and 4 to 11 the key, so byte 15 is the lowest of the
        // point count: 1 becomes 64.
        points[15] = char(0x40); // point count of the first entry
        QTest::newRow("more points than bytes") << qCompress(points).toBase64();
    }
    void damagedTablesAreRefused()
    {
        QFETCH(QByteArray, packed);
        // Starts as true, so the check proves that the decoder itself reports the failure. An
        // empty result alone would also fit an empty table.
        bool ok = true;
        QVERIFY(decodeCurveTable(QString::fromLatin1(packed), &ok).isEmpty());
        QVERIFY(!ok);
        ProbeNode* probe = newProbe(LinearArrayProbe::staticClassName());
        ParamSysLocker locker(false);
        // A table with an entry also locks the probe; had it been empty, a reader that cleared the
        // table would go unnoticed.
        probe->wedgeSelection()->setEntries(tableOf({1.0}));
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("wedgeSelection"));
        element.appendChild(document.createTextNode(QString::fromLatin1(packed)));
        // Unlike the mask, the table does not throw on damaged text; it keeps its entries and
        // returns normally.
        probe->wedgeSelection()->fromXml(element);
        QCOMPARE(probe->wedgeSelection()->value(), tableOf({1.0}));
        QVERIFY(probe->isLocked());
    }
};

// Runs the tests in a QCoreApplication, without a GUI. The moc file included below is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProbeParts)
#include "tst_probeparts.moc"
