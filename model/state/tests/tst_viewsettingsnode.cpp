// The view settings: the two selectors and their switches, the scale mode's palette, the
// merged view's flag, the stored forms and the mode that needs a view type.

#include "cursortestsupport.h"
#include "model/document/rootsection.h"
#include "model/state/palettemanager.h"
#include "model/state/viewrolesettings.h"
#include "model/state/viewsettingsnode.h"
#include "param/xmlcontext.h"

#include <QSignalSpy>
#include <QtTest>

using namespace cursortest;

namespace {

// A view in a view list of its own, outside any file: what the settings need of a view.
struct LooseView
{
    // Builds a chain of three: a parentless owner, the view list under it and the view in the
    // list. The lock covers the construction alone, so a test has to take its own lock before it
    // changes the view.
    LooseView()
    {
        ParamSysLocker locker;
        owner = new Param(nullptr, QStringLiteral("worker"));
        view = new ViewNode(new ViewItemList(owner, QStringLiteral("views")), QStringLiteral("view1"));
    }
    // Only the top of the chain is deleted here, under the lock; the list and the view hang under
    // it. A test must therefore have released its view lock first, which holds when the lock is
    // declared after the LooseView, since locals are destroyed in reverse order.
    ~LooseView()
    {
        ParamSysLocker locker;
        delete owner;
    }
    // The destructor deletes the owner through a raw pointer, so a copy would delete it a second
    // time.
    LooseView(const LooseView&) = delete;
    LooseView& operator=(const LooseView&) = delete;

    Param* owner = nullptr;
    ViewNode* view = nullptr;
};

// Sets a default-palette preference by its stored name.
void setPreference(const char* name, const QString& value)
{
    // The lock is taken here, so the tests call this before they lock a view. Nothing puts the old
    // value back afterwards: a test that depends on a preference has to set it first and not count
    // on the default.
    ParamSysLocker locker;
    auto* leaf = dynamic_cast<Leaf*>(rootSectionNode()->childNamed(QLatin1String(name)));
    // In a helper QVERIFY returns from the helper only. The test is marked as failed, but the
    // caller runs on.
    QVERIFY(leaf);
    leaf->setFromVariant(value);
}

// The parser's result is not looked at, so malformed text gives a null element and shows up only
// in what the caller does with it. The stored forms used here have to be well-formed.
QDomElement parsedElement(const QString& text)
{
    QDomDocument document;
    document.setContent(text);
    return document.documentElement();
}

// The text of a document as the DOM writes it.
QString canonical(const QString& text)
{
    // Sending the expected text through the same parser and writer removes differences of notation
    // such as the quotes. The indent of -1 adds no white space, so the result can be compared with
    // another document written the same way.
    QDomDocument document;
    document.setContent(text);
    return document.toString(-1);
}

} // namespace

// The scope of the view lock matters throughout. Changes made under a ViewItemWriteLock form one
// transaction, which is validated and then kept or dropped when the lock goes. Tests that check
// the outcome close the lock's block first; tests that keep the lock read values that are still
// pending.
class tst_ViewSettingsNode : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        // The root section is put in place before the model starts. The preference helper and the
        // selector test look up their leaves in it.
        installRootSection();
        documenttest::startModel();
    }

    void selectorBFollowsItsSwitches_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::addColumn<bool>("third");
        QTest::addColumn<int>("expected");
        // The first switch counts 1 and the second 2, so both together give 3, and the third alone
        // gives 4. No value stands for the third together with another one, and in those rows the
        // selector keeps what it had.
        QTest::newRow("none") << 0 << false << false << false << 0;
        QTest::newRow("first") << 0 << true << false << false << 1;
        QTest::newRow("second") << 0 << false << true << false << 2;
        QTest::newRow("both") << 0 << true << true << false << 3;
        QTest::newRow("third") << 0 << false << false << true << 4;
        QTest::newRow("third with second keeps") << 2 << false << true << true << 2;
        QTest::newRow("third with first keeps") << 1 << true << false << true << 1;
        QTest::newRow("third with both keeps") << 3 << true << true << true << 3;
    }

    void selectorBFollowsItsSwitches()
    {
        QFETCH(int, before);
        QFETCH(bool, first);
        QFETCH(bool, second);
        QFETCH(bool, third);
        QFETCH(int, expected);
        LooseView scene;
        ViewSettingsNode& settings = scene.view->settings;
        {
            // The starting value is set in a transaction of its own, so the selector already holds
            // it when the switches change. The rows named "keeps" depend on this.
            ViewItemWriteLock locker(scene.view);
            settings.selectorB.setValue(before);
        }
        QCOMPARE(settings.selectorB.value(), before);
        {
            ViewItemWriteLock locker(scene.view);
            settings.selectorBFlag1.setValue(first);
            settings.selectorBFlag2.setValue(second);
            settings.selectorBFlag3.setValue(third);
        }
        // Read after the lock is gone, once all three switches have their final state. The states
        // in between, such as the second switch set and the third not yet, are not checked.
        QCOMPARE(settings.selectorB.value(), expected);
    }

    void selectorBSetsItsSwitches_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QVector<bool>>("switches");
        QTest::newRow("3 sets the first two") << 3 << QVector<bool>{true, true, false};
        QTest::newRow("4 the third alone") << 4 << QVector<bool>{false, false, true};
        QTest::newRow("0 none") << 0 << QVector<bool>{false, false, false};
        // Outside 0-4 nothing changes: the switches stay as set before (the third).
        QTest::newRow("5 changes nothing") << 5 << QVector<bool>{false, false, true};
        QTest::newRow("-1 changes nothing") << -1 << QVector<bool>{false, false, true};
    }

    void selectorBSetsItsSwitches()
    {
        QFETCH(int, value);
        QFETCH(QVector<bool>, switches);
        LooseView scene;
        ViewSettingsNode& settings = scene.view->settings;
        ViewItemWriteLock locker(scene.view);
        // The third switch is on beforehand so that "cleared" and "left alone" look different: 0
        // and 3 must turn it off, while 5 and -1 must leave it on.
        settings.selectorBFlag3.setValue(true);
        // The setter answers true for 5 and -1 as well, although they move no switch. Its result
        // says nothing about whether the value is one the selector accepts; that is the question
        // accepts() answers.
        QVERIFY(settings.selectorB.setValue(value));
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of the macro's arguments.
        QCOMPARE((QVector<bool>{settings.selectorBFlag1.value(), settings.selectorBFlag2.value(),
                                settings.selectorBFlag3.value()}),
                 switches);
        QCOMPARE(settings.selectorB.accepts(value), value >= 0 && value <= 4);
        // This takes the switch itself out of use, which is not the same as setting its value to
        // false. The values that need the first switch are 1 and 3, since 3 is 1 and 2 together,
        // so both are refused, while 2 needs only the second.
        settings.selectorBFlag1.setSwitchedOn(false);
        // A value whose switch is off is not offered; 0 always is.
        QVERIFY(!settings.selectorB.accepts(1));
        QVERIFY(!settings.selectorB.accepts(3));
        QVERIFY(settings.selectorB.accepts(0));
        QVERIFY(settings.selectorB.accepts(2));
    }

    // The setter and the recompute are an inverse pair; values outside 1-11 clear all four.
    void selectorAReadsBackWhatItSets()
    {
        LooseView scene;
        ViewSettingsNode& settings = scene.view->settings;
        ViewItemWriteLock locker(scene.view);
        // Runs from two below the valid range to one above it, so -1, 0 and 12 cover the values
        // that have to clear the flags.
        for (int value = -1; value <= 12; ++value) {
            // Two flags are set before every round. Otherwise a setter that ignored an invalid
            // value would find all flags off already and pass.
            settings.selectorAFlag1.setValue(true);
            settings.selectorAFlag2.setValue(true);
            QVERIFY(settings.selectorA.setValue(value));
            const int expected = value >= 1 && value <= 11 ? value : 0;
            // The loop has no data rows to name the failing case, so the value is passed as the
            // message.
            QVERIFY2(settings.selectorA.value() == expected, qPrintable(QString::number(value)));
            // Packs the flags in the bit order of selectorMask: the third flag is bit 0, the
            // fourth bit 1, the first bit 2 and the second bit 3. With the fourth and the first
            // on, the result is 2 + 4 = 6. The order is not that of the flags' numbers, so take
            // care when changing either side.
            const int flags = int(settings.selectorAFlag3.value()) | int(settings.selectorAFlag4.value()) << 1
                | int(settings.selectorAFlag1.value()) << 2 | int(settings.selectorAFlag2.value()) << 3;
            QVERIFY2(flags == selectorMask(value), qPrintable(QString::number(value)));
            // Follows from the mask only if selectorMask gives 0 outside 1-11, so it is checked
            // separately: a selector that reads 0 must leave no flag on.
            QVERIFY2(expected != 0 || flags == 0, qPrintable(QString::number(value)));
        }
    }

    void scaleModeChoosesThePalette_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("palette");
        // A new view is in mode 0, so mode 1 is a real change and brings the preferred depth
        // palette, while setting 0 again is none and must leave the chosen palette alone.
        QTest::newRow("0 to 1: the depth palette") << 1 << true << QStringLiteral("depthPalette");
        QTest::newRow("the same mode changes nothing") << 0 << false << QStringLiteral("chosen");
    }

    void scaleModeChoosesThePalette()
    {
        QFETCH(int, mode);
        QFETCH(bool, changed);
        QFETCH(QString, palette);
        // The two preferences and the palette chosen below all have different names, so the result
        // tells which of the three was taken.
        setPreference("defaultPalette", QStringLiteral("amplitudePalette"));
        setPreference("defaultDepthPalette", QStringLiteral("depthPalette"));
        LooseView scene;
        ViewSettingsNode& settings = scene.view->settings;
        {
            ViewItemWriteLock locker(scene.view);
            settings.paletteName.setValue(QStringLiteral("chosen"));
        }
        {
            ViewItemWriteLock locker(scene.view);
            // The setter's result says whether the mode changed, and the palette is replaced in
            // that case only.
            QCOMPARE(settings.scaleMode.setValue(mode), changed);
        }
        QCOMPARE(settings.paletteName.value(), palette);
        QCOMPARE(settings.scaleMode.isValue1(), mode == 1);
        if (changed) {
            ViewItemWriteLock locker(scene.view);
            // Going back to 0 brings the preferred amplitude palette and not the name "chosen" set
            // at the start: the palette replaced by the change to mode 1 is not remembered.
            QVERIFY(settings.scaleMode.setValue(0));
            QCOMPARE(settings.paletteName.value(), QStringLiteral("amplitudePalette"));
        }
    }

    // Which scale a view may show: the scale mode's value while it is switched on, and in
    // every case only while the fourth mode is switched on.
    void scaleModeAllowed_data()
    {
        QTest::addColumn<bool>("scaleOn");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("mode4On");
        QTest::addColumn<bool>("zero");
        QTest::addColumn<bool>("one");
        QTest::newRow("amplitude") << true << 0 << true << true << false;
        QTest::newRow("depth") << true << 1 << true << false << true;
        // Mode 2 is neither of the two scales, so both answers are false although everything is
        // switched on.
        QTest::newRow("another scale") << true << 2 << true << false << false;
        // With the scale mode switched off its value 1 no longer counts, and the view is treated
        // as if the mode were 0: zero is allowed and one is not.
        QTest::newRow("scale mode off") << false << 1 << true << true << false;
        QTest::newRow("fourth mode off") << true << 0 << false << false << false;
        QTest::newRow("fourth mode off, depth") << true << 1 << false << false << false;
    }
    void scaleModeAllowed()
    {
        QFETCH(bool, scaleOn);
        QFETCH(int, mode);
        QFETCH(bool, mode4On);
        LooseView scene;
        ViewSettingsNode& settings = scene.view->settings;
        ViewItemWriteLock locker(scene.view);
        settings.scaleMode.setValue(mode);
        // The value is checked before the switches are touched, so a wrong answer below comes from
        // the switches and not from a mode that was not stored.
        QCOMPARE(settings.scaleMode.value(), mode);
        settings.scaleMode.setSwitchedOn(scaleOn);
        settings.mode4.setSwitchedOn(mode4On);
        // QTEST compares with the column of the given name in the current row, which is why "zero"
        // and "one" are not fetched above.
        QTEST(settings.scaleMode.isScaleModeZeroAllowed(), "zero");
        QTEST(settings.scaleMode.isScaleModeOneAllowed(), "one");
    }

    // A switch goes back to its default through its setter, telling its observers once.
    void switchResetsToItsDefault()
    {
        LooseView scene;
        ViewSettingsNode& settings = scene.view->settings;
        ViewItemWriteLock locker(scene.view);
        QCOMPARE(settings.option1.defaultValue(), false);
        // Moves the switch away from its default first, so that the reset has something to change.
        // The second reset below finds the default in place and answers false.
        QVERIFY(settings.option1.setValue(true));
        QVERIFY(settings.option1.resetToDefault());
        QCOMPARE(settings.option1.value(), false);
        QVERIFY(!settings.option1.resetToDefault());
    }

    // The scale mode's setter delivers nothing: the caller's other changes stay in the
    // caller's transaction, kept or dropped with it; the palette manager hears nothing of
    // the palette the setter chose and follows the view again afterwards.
    void scaleModeLeavesTheCallersTransactionAlone()
    {
        setPreference("defaultPalette", QStringLiteral("amplitudePalette"));
        setPreference("defaultDepthPalette", QStringLiteral("depthPalette"));
        LooseView scene;
        ViewSettingsNode& settings = scene.view->settings;
        PaletteManager* manager = PaletteManager::instance();
        // The answer is true for a view the manager does not follow yet. Further down the same
        // call has to answer false, which shows that the manager still follows the view after the
        // setter has run.
        QVERIFY(manager->connectNode(scene.view));
        QSignalSpy heard(manager, &PaletteManager::signalPaletteNameChanged);
        {
            ViewItemWriteLock locker(scene.view);
            settings.option1.setValue(true);
            QVERIFY(settings.scaleMode.setValue(1));
            // Both leaves still being pending shows that the setter closed no transaction: if it
            // had, option1 would be committed here and could not be dropped with the rest below.
            QVERIFY(settings.option1.isPending());
            QVERIFY(settings.paletteName.isPending());
            // Refused with a view of type 0: the whole transaction goes.
            settings.mode1.setValue(2);
        }
        // The refused mode takes the other two changes with it: option1 and the scale mode are
        // back at their old values, although each was valid by itself.
        QCOMPARE(settings.option1.value(), false);
        QCOMPARE(settings.scaleMode.value(), 0);
        QCOMPARE(settings.mode1.value(), 0);
        {
            ViewItemWriteLock locker(scene.view);
            // The same change without the refused mode, so this time the transaction is kept and
            // the depth palette stays.
            QVERIFY(settings.scaleMode.setValue(1));
        }
        QCOMPARE(settings.paletteName.value(), QStringLiteral("depthPalette"));
        // Delivers what is still queued before counting. Without it a signal sent late would be
        // missed and the count of 0 would prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(heard.count(), 0);
        // Followed again: a change of the user's is heard once.
        QVERIFY(!manager->connectNode(scene.view));
        {
            ViewItemWriteLock locker(scene.view);
            settings.paletteName.setValue(QStringLiteral("chosen"));
        }
        // Runs the event loop until the signal has arrived or the time is up, since it need not be
        // delivered by the time the lock is released.
        QTRY_COMPARE(heard.count(), 1);
        QCOMPARE(heard.first().at(1).toString(), QStringLiteral("chosen"));
        // The manager is a shared instance that outlives this test, so it has to let go of the
        // view before the LooseView deletes it.
        manager->disconnectNode(scene.view);
    }

    void viewKindFlagFollowsTheViewType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("flag");
        // Only type 40 has the flag set. Its neighbours 39 and 41 are there to catch a comparison
        // by range in place of one by equality.
        QTest::newRow("merged") << 40 << 1;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("39") << 39 << 0;
        QTest::newRow("41") << 41 << 0;
    }

    void viewKindFlagFollowsTheViewType()
    {
        QFETCH(int, type);
        QFETCH(int, flag);
        LooseView scene;
        ViewNode* view = scene.view;
        {
            ViewItemWriteLock locker(scene.view);
            view->viewType.setValue(type);
        }
        QCOMPARE(view->settings.viewKindFlag.value(), flag);
        QCOMPARE(view->isMergedKind(), type == 40);
        // Set by hand, then the type changes: back to the type's default.
        {
            ViewItemWriteLock locker(scene.view);
            // 1 - flag is the other of the two values: 0 for the merged view, 1 for the rest. The
            // flag can be set against the view type and stays so until the type changes.
            view->settings.viewKindFlag.setValue(1 - flag);
        }
        QCOMPARE(view->settings.viewKindFlag.value(), 1 - flag);
        {
            ViewItemWriteLock locker(scene.view);
            // Setting the same type again would be no change, so the type goes through a neighbour
            // and back. For 40 it runs 40, 41, 40, and the flag set by hand to 0 ends at 1. Both
            // steps lie in one transaction, so the flag goes back even though the type is the same
            // before and after.
            view->viewType.setValue(type + 1);
            view->viewType.setValue(type);
        }
        QCOMPARE(view->settings.viewKindFlag.value(), flag);
    }

    void olderFormsAreRewritten_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("viewType");
        QTest::addColumn<QString>("expected");
        const QString half = QString::number(ViewSettingsNode::halfScaleCode);
        // At the half scale both range ends are doubled, 2.5 to 5 and 40 to 80, and the scale
        // factor becomes -1 whatever was stored. The version attribute stays 1: the rewriting does
        // not raise it.
        QTest::newRow("version 1 at half scale")
            << QStringLiteral("<s version=\"1\"><scaleMode value=\"%1\"/><rangeLow value=\"2.5\"/>"
                              "<rangeHigh value=\"40\"/><scaleFactor1 value=\"3\"/></s>")
                   .arg(half)
            << 1
            << QStringLiteral("<s version=\"1\"><scaleMode value=\"%1\"/><rangeLow value=\"5\"/>"
                              "<rangeHigh value=\"80\"/><scaleFactor1 value=\"-1\"/></s>")
                   .arg(half);
        // At another scale the range end stays at 2.5, but the scale factor is still replaced by
        // -1, so that step depends on the version and not on the scale.
        QTest::newRow("version 1 at another scale")
            << QStringLiteral("<s version=\"1\"><scaleMode value=\"0\"/><rangeLow value=\"2.5\"/>"
                              "<scaleFactor1 value=\"3\"/></s>")
            << 1
            << QStringLiteral("<s version=\"1\"><scaleMode value=\"0\"/><rangeLow value=\"2.5\"/>"
                              "<scaleFactor1 value=\"-1\"/></s>");
        // Elements that are not stored are not added, and a scale mode without a value is left as
        // it is.
        QTest::newRow("version 1 without the elements")
            << QStringLiteral("<s version=\"1\"><scaleMode/></s>") << 1
            << QStringLiteral("<s version=\"1\"><scaleMode/></s>");
        // For a merged view the stored flag is taken out altogether, not rewritten, so reading the
        // result leaves the flag to the view type.
        QTest::newRow("version 2 of a merged view")
            << QStringLiteral("<s version=\"2\"><viewKindFlag value=\"0\"/><mode1 value=\"1\"/></s>") << 40
            << QStringLiteral("<s version=\"2\"><mode1 value=\"1\"/></s>");
        // Type 39 keeps its flag, and the scale factor of 3 stays as well: replacing it belongs to
        // version 1 only.
        QTest::newRow("version 2 of another view")
            << QStringLiteral("<s version=\"2\"><viewKindFlag value=\"0\"/><scaleFactor1 value=\"3\"/></s>") << 39
            << QStringLiteral("<s version=\"2\"><viewKindFlag value=\"0\"/><scaleFactor1 value=\"3\"/></s>");
    }

    void olderFormsAreRewritten()
    {
        QFETCH(QString, stored);
        QFETCH(int, viewType);
        QFETCH(QString, expected);
        QDomDocument document;
        // The element belongs to another document, so it is imported, with its children because of
        // the true, before it is appended to one that can be written out as a whole.
        document.appendChild(document.importNode(ViewSettingsNode::upgradedElement(parsedElement(stored), viewType), true));
        QCOMPARE(document.toString(-1), canonical(expected));
    }

    // Read into a merged view: an older flag gives way to the type's own, the current form
    // is taken as stored.
    void storedFlagOfAMergedView_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("flag");
        QTest::newRow("version 2") << 2 << 1;
        QTest::newRow("version 3 untouched") << 3 << 0;
    }

    void storedFlagOfAMergedView()
    {
        QFETCH(int, version);
        QFETCH(int, flag);
        LooseView scene;
        ViewSettingsNode& settings = scene.view->settings;
        ViewItemWriteLock locker(scene.view);
        // The type has to be set before the element is read: it sets the flag to 1, and the stored
        // 0 then either gives way to it (version 2) or replaces it (version 3).
        scene.view->viewType.setValue(40);
        settings.fromXml(parsedElement(
            QStringLiteral("<settings version=\"%1\"><viewKindFlag value=\"0\"/><mode1 value=\"1\"/></settings>")
                .arg(version)));
        QCOMPARE(settings.viewKindFlag.value(), flag);
        // The mode is read in both rows, so leaving out the older flag does not cost the rest of
        // the element.
        QCOMPARE(settings.mode1.value(), 1);
    }

    void modeNeedsAViewType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("kept");
        // With type 0 the mode may go up to 1; 2 and 3 need a view type other than 0.
        QTest::newRow("type 0, 1") << 0 << 1 << true;
        QTest::newRow("type 0, 2") << 0 << 2 << false;
        QTest::newRow("type 0, 3") << 0 << 3 << false;
        QTest::newRow("type 1, 2") << 1 << 2 << true;
        QTest::newRow("type 5, 3") << 5 << 3 << true;
    }

    void modeNeedsAViewType()
    {
        QFETCH(int, type);
        QFETCH(int, value);
        QFETCH(bool, kept);
        LooseView scene;
        {
            ViewItemWriteLock locker(scene.view);
            // The type is committed in its own transaction, so the mode is validated against a
            // type that is already in force.
            scene.view->viewType.setValue(type);
        }
        {
            ViewItemWriteLock locker(scene.view);
            scene.view->settings.mode1.setValue(value);
        }
        // Read after the lock is gone, because the setter stores the mode and the refusal comes
        // with the validation. A refused 2 or 3 then leaves the initial 0.
        QCOMPARE(scene.view->settings.mode1.value(), kept ? value : 0);
    }

    // The selector offers the choices of the preferences' selection of the same name.
    void selectorAOffersThePreferencesChoices()
    {
        LooseView loose;
        ParamSysLocker locker;
        auto* choice = dynamic_cast<Leaf*>(rootSectionNode()->childNamed(QStringLiteral("selectorA")));
        QVERIFY(choice);
        const NamedValueList offered = loose.view->settings.selectorA.values(false);
        QCOMPARE(offered.size(), 12);
        // Compares the names in order with those of the preferences' leaf, so an entry added on
        // one side only, or moved, fails here.
        QCOMPARE(namedValueNames(offered), namedValueNames(choice->values(false)));
    }

    // A stored offset is read only while the view's file holds data; otherwise, and
    // outside a file, the offset reads as 0. An element without a value keeps the offset.
    void offsetsNeedData_data()
    {
        QTest::addColumn<int>("place"); // 0 no file, 1 a file without data, 2 with data
        QTest::addColumn<QString>("element");
        QTest::addColumn<double>("expected");
        const QString stored = QStringLiteral("<offset1 value=\"2.5\"/>");
        QTest::newRow("with data") << 2 << stored << 2.5;
        QTest::newRow("without data") << 1 << stored << 0.0;
        QTest::newRow("outside a file") << 0 << stored << 0.0;
        // With no value to read, the offset keeps the 1.0 set by the test, even though a stored
        // value would read as 0 in the same file.
        QTest::newRow("no value, without data") << 1 << QStringLiteral("<offset1/>") << 1.0;
    }

    void offsetsNeedData()
    {
        QFETCH(int, place);
        QFETCH(QString, element);
        QFETCH(double, expected);
        LooseView loose;
        ViewNode* view = loose.view;
        if (place > 0) {
            Scene scene = makeScene();
            view = scene.view;
            ParamSysLocker locker;
            scene.file->config()->hasData()->setValue(place == 2);
        }
        ViewItemWriteLock locker(view);
        // Starts from 1.0, which differs from the stored 2.5 and from 0, so the result tells apart
        // an offset that was read, one that was zeroed and one that was left alone.
        QVERIFY(view->settings.offset1.setValue(1.0));
        view->settings.offset1.fromXml(parsedElement(element));
        QCOMPARE(view->settings.offset1.value(), expected);
    }

    // Saved at level 2 and read into another view: the same document.
    void levelTwoRoundTrip()
    {
        LooseView first;
        LooseView second;
        ViewNode* view = first.view;
        {
            ViewItemWriteLock locker(view);
            // Mode 2 set further down is refused for a view of type 0, which would drop this whole
            // transaction, so the type has to be set along with it.
            view->viewType.setValue(3);
            view->itemTitle.setValue(QStringLiteral("Top"));
            view->value2.setValue(1.5);
            view->settings.selectorB.setValue(3);
            view->settings.selectorA.setValue(7);
            view->settings.scaleMode.setValue(1);
            view->settings.mode1.setValue(2);
            view->settings.mode3.setValue(1);
            view->settings.label2.setValue(QStringLiteral("far"));
            view->settings.option8.setValue(true);
        }
        // Reading the stored view into another is a change the view reading it makes.
        ViewItemWriteLock locker(second.view);
        const XmlContext saved(view, XmlContext::Persistent);
        saved.restore(second.view);
        // The second view is saved again and the two texts are compared, which covers every stored
        // setting without naming it.
        QCOMPARE(XmlContext(second.view, XmlContext::Persistent).text(), saved.text());
        // Equal texts alone would not show a setting that is missing from both, so some values are
        // also read directly.
        QCOMPARE(second.view->settings.selectorB.value(), 3);
        QCOMPARE(second.view->settings.selectorA.value(), 7);
        QCOMPARE(second.view->settings.label2.value(), QStringLiteral("far"));
    }

    // The settings the views read by role come last, each under its tag and of its row's
    // class; changed, they are saved and read back into another view; settings stored
    // before they existed read them as their defaults.
    void roleSettingsRoundTrip()
    {
        LooseView first;
        LooseView second;
        ViewSettingsNode& settings = first.view->settings;
        {
            ParamSysLocker locker;
            const int roles = ViewRoleDefinitions::RowCount;
            // Has to be strictly greater: the index of the child before the role settings, the
            // count less the roles less one, would otherwise go below 0 and wrap when it is cast
            // to uint.
            QVERIFY(settings.childCount() > roles);
            for (int row = 0; row < roles; ++row) {
                // Counts from the end: with 50 children and 20 roles, row 0 would be child 30 and
                // row 19 child 49. A setting added after the role settings shifts every one of
                // these lookups.
                Param* child = settings.childAt(uint(settings.childCount() - roles + row));
                QCOMPARE(child->objectName(), QLatin1String(ViewRoleDefinitions::tags[row]));
                QCOMPARE(child->className(), QLatin1String(ViewRoleDefinitions::rows[row].className));
            }
            // The last ordinary setting stands directly before the role settings. A new one placed
            // after label4 has to be named here.
            QCOMPARE(settings.childAt(uint(settings.childCount() - roles - 1)), static_cast<Param*>(&settings.label4));
        }
        // The lambda holds the lock for the lookup only, so that the view lock can be taken
        // further down. The template argument has to match the leaf class of the role.
        auto* overlay = [&] {
            ParamSysLocker locker;
            return viewRoleSetting<SwitchableBoolLeaf>(settings, ViewRoleDefinitions::ShowOverlay);
        }();
        QVERIFY(overlay);
        // Read as it is saved; the role settings are taken out of it below.
        QString before;
        {
            ViewItemWriteLock locker(first.view);
            // Set to the opposite of its default before saving, so that the third view below can
            // tell a default from a value that was read after all: true would mean the element was
            // still there.
            QVERIFY(viewRoleSetting<SwitchableBoolLeaf>(settings, ViewRoleDefinitions::GateDisplay)->setValue(true));
            before = XmlContext(first.view, XmlContext::Persistent).text();
        }
        {
            ViewItemWriteLock locker(first.view);
            // The overlay is on by default, so the change that shows in the round trip is turning
            // it off.
            QCOMPARE(overlay->value(), true);
            QVERIFY(overlay->setValue(false));
            QVERIFY(viewRoleSetting<SwitchableIntLeaf>(settings, ViewRoleDefinitions::ColourScalePosition)->setValue(3));
            QVERIFY(viewRoleSetting<SwitchableTextLeaf>(settings, ViewRoleDefinitions::Colour2)
                        ->setValue(QStringLiteral("Magenta")));
        }
        {
            ViewItemWriteLock locker(second.view);
            const XmlContext saved(first.view, XmlContext::Persistent);
            saved.restore(second.view);
            QCOMPARE(XmlContext(second.view, XmlContext::Persistent).text(), saved.text());
            ViewSettingsNode& read = second.view->settings;
            QCOMPARE(viewRoleSetting<SwitchableBoolLeaf>(read, ViewRoleDefinitions::ShowOverlay)->value(), false);
            QCOMPARE(viewRoleSetting<SwitchableIntLeaf>(read, ViewRoleDefinitions::ColourScalePosition)->value(), 3);
            QCOMPARE(viewRoleSetting<SwitchableTextLeaf>(read, ViewRoleDefinitions::Colour2)->value(),
                     QStringLiteral("Magenta"));
        }
        // A view stored without the role settings, read into a new view: its defaults.
        {
            LooseView third;
            QDomDocument document;
            document.setContent(before);
            // The text is that of the whole view, and the settings are a child element of it; only
            // that child is read into the third view.
            QDomElement stored = document.documentElement().firstChildElement(QStringLiteral("settings"));
            QVERIFY(!stored.isNull());
            for (const char* tag : ViewRoleDefinitions::tags) {
                const QDomElement role = stored.firstChildElement(QLatin1String(tag));
                // A role's element may be missing from the saved text, and there is then nothing
                // to remove.
                if (!role.isNull())
                    stored.removeChild(role);
            }
            ViewItemWriteLock locker(third.view);
            third.view->settings.fromXml(stored);
            ViewSettingsNode& read = third.view->settings;
            // The text was saved with this setting at true, so false can only come from the
            // default of the new view.
            QCOMPARE(viewRoleSetting<SwitchableBoolLeaf>(read, ViewRoleDefinitions::GateDisplay)->value(), false);
            // The same for the overlay, whose default is true: a missing element leaves the
            // default and does not read as false.
            QCOMPARE(viewRoleSetting<SwitchableBoolLeaf>(read, ViewRoleDefinitions::ShowOverlay)->value(), true);
            QCOMPARE(viewRoleSetting<SwitchableIntLeaf>(read, ViewRoleDefinitions::ColourScalePosition)->value(), 0);
            QCOMPARE(viewRoleSetting<SwitchableTextLeaf>(read, ViewRoleDefinitions::Colour2)->value(),
                     QStringLiteral("Green"));
        }
    }
};

// The application object it creates provides the event loop that the palette manager test needs
// for its queued signals.
QTEST_GUILESS_MAIN(tst_ViewSettingsNode)
#include "tst_viewsettingsnode.moc"
