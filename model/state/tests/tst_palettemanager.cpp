// The palette manager with open files: which question it asks, with which buttons, what
// it writes, and that its own writes never come back to it as the user's.

#include "base/appmessagebox.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "base/tests/capturestream.h"
#include "cursortestsupport.h"
#include "model/document/rootsection.h"
#include "model/state/palettemanager.h"
#include "model/state/viewsettingsnode.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace cursortest;

namespace {

// One asked question, as the presenter saw it.
struct PaletteQuestion
{
    QString text;
    // Kept in sorted order and not in the order of the box, so that the expected lists hold on
    // every platform.
    QStringList buttons;
    // Empty when the box has no default button.
    QString defaultButton;
};

// A view of the given kind in the file; -1 as kind: a kind-0 view whose palette takes no part.
ViewNode* addPaletteView(FileNode* file, int kind, const QString& name)
{
    // The view is created under the file's itemsC, so it belongs to the file. Kind 1 becomes a
    // depth view through scale mode 1, and the flag of the palette leaf decides whether the view
    // takes part. Every view begins with "start", which is neither a default nor a chosen name, so
    // an untouched view is easy to recognise.
    ParamSysLocker locker;
    auto* view = new ViewNode(file->worker()->itemsC, name);
    ViewItemWriteLock writing(view);
    if (kind == 1)
        view->settings.scaleMode.setValue(1);
    view->settings.paletteName.setFlag(kind >= 0);
    view->settings.paletteName.setFromVariant(QStringLiteral("start"));
    return view;
}

QString paletteOf(ViewNode* view)
{
    ParamSysLocker locker;
    return view->settings.paletteName.toVariant().toString();
}

// Stands in for the user's choice: the tests change a view's palette through this, and the manager
// is expected to hear it.
void setPaletteOf(ViewNode* view, const QString& name)
{
    ViewItemWriteLock writing(view);
    view->settings.paletteName.setFromVariant(name);
}

// Finds the preference by name below the root section: kind 0 gives the amplitude default, any
// other value the depth default. The result is null if the child is absent or no leaf, and the
// callers use it directly, so installRootSection() must have run.
hmi::param::Leaf* defaultLeaf(int kind)
{
    return dynamic_cast<hmi::param::Leaf*>(
        rootSectionNode()->childNamed(QLatin1String(kind == 0 ? "defaultPalette" : "defaultDepthPalette")));
}

QString defaultOf(int kind)
{
    ParamSysLocker locker;
    return defaultLeaf(kind)->toVariant().toString();
}

// Also the trigger for the preference tests: with a manager in place, this write is what makes it
// ask about the open views.
void setDefaultOf(int kind, const QString& name)
{
    ParamSysLocker locker;
    defaultLeaf(kind)->setFromVariant(name);
}

} // namespace

class tst_PaletteManager : public documenttest::Fixture
{
    Q_OBJECT

public:
    // Clicks the button with the text m_click, or closes the box when it is empty.
    int answer(hmi::AppMessageBox& box)
    {
        // Acts as the presenter in place of a visible box: it notes the question, runs the hook,
        // then looks for the button. It returns 0 after a click and -1 if no button has the text,
        // which is how an empty m_click closes the box.
        PaletteQuestion question;
        question.text = box.text();
        // Sorted: the box lays them out by role, in the platform's order.
        for (QAbstractButton* button : box.buttons())
            question.buttons << button->text();
        std::sort(question.buttons.begin(), question.buttons.end());
        question.defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
        m_questions << question;
        // Counts how many questions are open at once. If the hook below lets a second question in,
        // this function is entered again and the depth reaches 2, which m_deepest keeps after both
        // have closed.
        ++m_depth;
        m_deepest = qMax(m_deepest, m_depth);
        // The hook is taken out before it is called, so it runs for one question only and a
        // question raised from within it does not start it again.
        if (m_whileOpen)
            std::exchange(m_whileOpen, {})();
        --m_depth;
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == m_click) {
                button->click();
                return 0;
            }
        }
        return -1;
    }

private slots:
    // The root section goes in before the model starts, because the default palettes are looked up
    // there. The log level stays at LogError, as the last test reads a report from stderr.
    void initTestCase()
    {
        setLogLevel(LogError);
        installRootSection();
        documenttest::startModel();
    }
    void init()
    {
        documenttest::Fixture::init();
        m_questions.clear();
        m_click.clear();
        m_depth = m_deepest = 0;
        // The preferences outlive a single test row, so each row starts by putting both defaults
        // back. The events are then processed before the presenter is installed, so what these
        // writes set off does not count as a question of the row.
        setDefaultOf(0, QStringLiteral("Rainbow"));
        setDefaultOf(1, QStringLiteral("Depth"));
        QCoreApplication::processEvents();
        hmi::setMessageBoxPresenter([this](hmi::AppMessageBox& box) { return answer(box); });
    }
    // The presenter goes first, since it holds a pointer to this object. The manager is deleted
    // before the fixture's own cleanup, so each row begins with a new one.
    void cleanup()
    {
        hmi::setMessageBoxPresenter({});
        PaletteManager::deleteInstance();
        documenttest::Fixture::cleanup();
    }

    // Two open files: A's views, then B's; the user changes A's first view.
    void userChangesOneView_data()
    {
        QTest::addColumn<QVector<int>>("kindsA");
        QTest::addColumn<QVector<int>>("kindsB");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QString>("question"); // empty: nothing asked
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<QStringList>("palettesAfter"); // A's views, then B's
        QTest::addColumn<QStringList>("defaultsAfter");

        const QStringList threeButtons{"Apply and make default", "No", "Yes"}; // sorted
        const QStringList twoButtons{"Make default", "No"};
        const QStringList defaults{"Rainbow", "Depth"};
        // The chosen name is already the default for amplitude views, so there is nothing to ask.
        // The amplitude view in file B keeps its palette.
        QTest::newRow("alone, to its default") << QVector<int>{0} << QVector<int>{0} << "Rainbow" << "No" << ""
                                               << QStringList{} << "" << QStringList{"Rainbow", "start"} << defaults;
        QTest::newRow("alone, other name, no")
            << QVector<int>{0, 1} << QVector<int>{0} << "Mine" << "No"
            << "Make this palette the default for Amplitude views?" << twoButtons << "No"
            << QStringList{"Mine", "start", "start"} << defaults;
        QTest::newRow("alone, other name, closed")
            << QVector<int>{0} << QVector<int>{0} << "Mine" << ""
            << "Make this palette the default for Amplitude views?" << twoButtons << "No"
            << QStringList{"Mine", "start"} << defaults;
        // Making the name the default also writes it to the amplitude view of file B, while the
        // depth view of A and the view that takes no part keep "start". Only the first of the two
        // defaults changes.
        QTest::newRow("alone, other name, make default")
            << QVector<int>{0, 1} << QVector<int>{0, -1} << "Mine" << "Make default"
            << "Make this palette the default for Amplitude views?" << twoButtons << "No"
            << QStringList{"Mine", "start", "Mine", "start"} << QStringList{"Mine", "Depth"};
        // "Yes" reaches the depth views of both files and skips the amplitude view in A. The
        // question is asked although the name is the default already, and the defaults stay as
        // they were.
        QTest::newRow("depth views, to the default, yes")
            << QVector<int>{1, 1, 0} << QVector<int>{1} << "Depth" << "Yes"
            << "Apply this palette to all Depth views?" << threeButtons << "Yes"
            << QStringList{"Depth", "Depth", "start", "Depth"} << defaults;
        QTest::newRow("depth views, apply and make default")
            << QVector<int>{1, 1} << QVector<int>{1, 0} << "Mine" << "Apply and make default"
            << "Apply this palette to all Depth views?" << threeButtons << "Yes"
            << QStringList{"Mine", "Mine", "Mine", "start"} << QStringList{"Rainbow", "Mine"};
        // The second view does not take part, so the first counts as alone, and with the default
        // name chosen no question comes. The "Yes" is there but is not used.
        QTest::newRow("other view takes no part")
            << QVector<int>{0, -1} << QVector<int>{} << "Rainbow" << "Yes" << "" << QStringList{} << ""
            << QStringList{"Rainbow", "start"} << defaults;
    }
    void userChangesOneView()
    {
        QFETCH(QVector<int>, kindsA);
        QFETCH(QVector<int>, kindsB);
        QFETCH(QString, chosen);
        QFETCH(QString, click);
        QFETCH(QString, question);
        QFETCH(QStringList, buttons);
        QFETCH(QString, defaultButton);
        QFETCH(QStringList, palettesAfter);
        QFETCH(QStringList, defaultsAfter);

        // Fetched before the views are made, because a depth view gets connected to the manager
        // while it is being set up.
        PaletteManager* manager = PaletteManager::instance();
        QList<ViewNode*> views;
        FileNode* fileA = documenttest::addFile();
        FileNode* fileB = documenttest::addFile();
        for (int i = 0; i < kindsA.size(); ++i)
            views << addPaletteView(fileA, kindsA[i], QStringLiteral("a%1").arg(i));
        for (int i = 0; i < kindsB.size(); ++i)
            views << addPaletteView(fileB, kindsB[i], QStringLiteral("b%1").arg(i));
        // Lets the changes from setting up the views run out before the spies exist, so they are
        // not counted as the user's.
        QCoreApplication::processEvents();
        // A depth view follows the manager already: choosing its scale connected it.
        for (ViewNode* view : views) {
            if (!view->settings.paletteName.flag())
                QVERIFY(!manager->connectNode(view));
            // Connecting a depth view a second time must not make it heard twice; the count of
            // exactly 1 below would show it.
            manager->connectNode(view);
        }
        QSignalSpy defaultHeard(defaultLeaf(0), &Param::signalChanged);
        QSignalSpy userChanges(manager, &PaletteManager::signalPaletteNameChanged);

        m_click = click;
        setPaletteOf(views.first(), chosen);
        // Runs the event loop until the manager has reported the change. The extra rounds after it
        // give its writes, and any echo of them, time to arrive before the counts are checked.
        QTRY_COMPARE(userChanges.count(), 1);
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();

        QCOMPARE(m_questions.size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty()) {
            QCOMPARE(m_questions.first().text, question);
            QCOMPARE(m_questions.first().buttons, buttons);
            QCOMPARE(m_questions.first().defaultButton, defaultButton);
        }
        QStringList palettes;
        for (ViewNode* view : views)
            palettes << paletteOf(view);
        QCOMPARE(palettes, palettesAfter);
        // The extra parentheses are needed: the preprocessor would take the comma inside the
        // braces as a separator between macro arguments.
        QCOMPARE((QStringList{defaultOf(0), defaultOf(1)}), defaultsAfter);
        // The manager's own writes reach neither its view slot nor its preference slots.
        QCOMPARE(userChanges.count(), 1);
        // Still followed: the next change of the user's is heard.
        m_click.clear();
        // The last view may be one that takes no part, as in the "make default" row; then the
        // count stays at 1. Otherwise it rises to 2. Any question this raises is closed, since
        // m_click is empty.
        setPaletteOf(views.last(), QStringLiteral("later"));
        QTRY_COMPARE(userChanges.count(), views.last()->settings.paletteName.flag() ? 2 : 1);
    }

    void defaultPreferenceChanged_data()
    {
        QTest::addColumn<QVector<int>>("kinds");
        QTest::addColumn<QString>("click");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QStringList>("palettesAfter");
        // Only the depth default is changed in this test, so a file without depth views gives no
        // reason to ask.
        QTest::newRow("no depth views") << QVector<int>{0, -1} << "Yes" << 0 << QStringList{"start", "start"};
        QTest::newRow("depth views, no") << QVector<int>{1, 0} << "No" << 1 << QStringList{"start", "start"};
        QTest::newRow("depth views, yes") << QVector<int>{1, 0, 1} << "Yes" << 1
                                          << QStringList{"Fresh", "start", "Fresh"};
    }
    void defaultPreferenceChanged()
    {
        QFETCH(QVector<int>, kinds);
        QFETCH(QString, click);
        QFETCH(int, questions);
        QFETCH(QStringList, palettesAfter);
        PaletteManager* manager = PaletteManager::instance();
        FileNode* file = documenttest::addFile();
        QList<ViewNode*> views;
        for (int i = 0; i < kinds.size(); ++i)
            views << addPaletteView(file, kinds[i], QStringLiteral("v%1").arg(i));
        QCoreApplication::processEvents();
        for (ViewNode* view : views)
            manager->connectNode(view);
        QSignalSpy userChanges(manager, &PaletteManager::signalPaletteNameChanged);
        m_click = click;
        setDefaultOf(1, QStringLiteral("Fresh"));
        // A fixed number of rounds and not a QTRY, because one row expects that nothing happens
        // and there is no event to wait for.
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        QCOMPARE(m_questions.size(), questions);
        if (questions) {
            QCOMPARE(m_questions.first().text, QString("Apply this palette to all Depth views?"));
            // No button for making a default is offered here, since the name has just become the
            // default.
            QCOMPARE(m_questions.first().buttons, (QStringList{"No", "Yes"}));
            QCOMPARE(m_questions.first().defaultButton, QString("Yes"));
        }
        QStringList palettes;
        for (ViewNode* view : views)
            palettes << paletteOf(view);
        QCOMPARE(palettes, palettesAfter);
        // On "Yes" the manager writes to the views itself, and these writes must not come back as
        // changes by the user.
        QCOMPARE(userChanges.count(), 0);
    }

    // A change that arrives while a question is open waits for its answer instead of
    // asking inside the open question.
    void aChangeDuringAQuestionIsAskedAfterIt()
    {
        PaletteManager* manager = PaletteManager::instance();
        FileNode* fileA = documenttest::addFile();
        FileNode* fileB = documenttest::addFile();
        ViewNode* first = addPaletteView(fileA, 0, QStringLiteral("a"));
        ViewNode* second = addPaletteView(fileB, 0, QStringLiteral("b"));
        QCoreApplication::processEvents();
        manager->connectNode(first);
        manager->connectNode(second);
        m_click = QStringLiteral("No");
        // Changes the second view while the first question is open and runs the event loop inside
        // it, which gives the manager every chance to ask too early.
        m_whileOpen = [second] {
            setPaletteOf(second, QStringLiteral("Other"));
            for (int round = 0; round < 5; ++round)
                QCoreApplication::processEvents();
        };
        setPaletteOf(first, QStringLiteral("Mine"));
        QTRY_COMPARE(m_questions.size(), 2);
        // Two questions were asked, yet never more than one was open; a nested one would have
        // given 2.
        QCOMPARE(m_deepest, 1);
    }

    // A palette leaf that belongs to no view is reported, not thrown into the event loop.
    void aLeafWithoutAViewIsReported()
    {
        PaletteManager* manager = PaletteManager::instance();
        std::unique_ptr<Param> owner;
        hmi::param::TextLeaf* leaf = nullptr;
        {
            ParamSysLocker locker;
            owner = std::make_unique<Param>(nullptr, QStringLiteral("owner"));
            // The leaf has a parent named "settings", as a view's palette would, but there is no
            // view above that. The tree belongs to the owner, so the raw pointer stays valid until
            // the owner is reset.
            leaf = new hmi::param::TextLeaf(new Param(owner.get(), QStringLiteral("settings")), QStringLiteral("palette"));
            QVERIFY(leaf->connectChanged(manager, SLOT(slotPaletteNameChanged())));
        }
        // Capturing starts after the setup, so the text read below comes from the change and its
        // handling. The lock is held only for the write and is free again while the events run.
        CaptureStream errors(stderr);
        {
            ParamSysLocker locker;
            leaf->setValue(QStringLiteral("Mine"));
        }
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        const QByteArray log = errors.text();
        QVERIFY2(log.contains("belongs to no view"), log.constData());
        QVERIFY(m_questions.isEmpty());
        ParamSysLocker locker;
        // Done by hand while the lock is held. The owner was declared before the locker, so
        // without this it would be destroyed after the lock had been released.
        owner.reset();
    }

private:
    QList<PaletteQuestion> m_questions;
    // Must match the text of a button exactly; empty means that the box is closed without a click.
    QString m_click;
    std::function<void()> m_whileOpen;
    int m_depth = 0;
    int m_deepest = 0;
};

// A full GUI application is needed here, since the message box and its buttons are widgets.
QTEST_MAIN(tst_PaletteManager)
#include "tst_palettemanager.moc"
