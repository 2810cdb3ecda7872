// The named-action registry: creation, look-up, flag groups, ownership, and the look-up
// through the main window that contains a widget.

#include "ui/actionregistry.h"

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QtTest>

using namespace hmi::ui;

namespace {

// A main window that offers a registry, which is what the look-up from a widget inside it has to
// find. The registry is a member, so it is destroyed before the window's child widgets, which the
// QMainWindow base deletes later.
class OwningWindow : public QMainWindow, public ActionRegistryOwner
{
public:
    ActionRegistry* actionRegistry() override { return &registry; }
    ActionRegistry registry;
};

// The name serves as the text too; icon, shortcut and status tip stay empty. The two last
// arguments are checked and checkable, in that order.
bool addPlain(ActionRegistry& registry, const QString& name, int flags, bool enabled = true)
{
    return registry.addAction(name, QString(), name, QKeySequence(), QString(), flags, enabled, false, false);
}

} // namespace

// Every private slot is one test, and a slot whose name ends in _data supplies the rows for the
// slot it is named after. The tests build their own registries, so none depends on what another
// registered.
class TestActionRegistry : public QObject
{
    Q_OBJECT

private slots:
    void aTakenNameCreatesNothing()
    {
        ActionRegistry registry;
        QVERIFY(registry.addAction(QStringLiteral("file_newFile"), QString(), QStringLiteral("&New File"),
                                   QKeySequence(QStringLiteral("Ctrl+N")), QString(), 1, true, false, false));
        QAction* first = registry.action(QStringLiteral("file_newFile"));
        QVERIFY(first);
        // Text, flags, shortcut and enabled state differ from the first call, so a refused call
        // that still changed the action would show in the text or the flags below.
        QVERIFY(!registry.addAction(QStringLiteral("file_newFile"), QString(), QStringLiteral("Other"),
                                    QKeySequence(), QString(), 2, false, false, false));
        QCOMPARE(registry.action(QStringLiteral("file_newFile")), first);
        QCOMPARE(first->text(), QStringLiteral("&New File"));
        QCOMPARE(first->property(ActionRegistry::flagsProperty).toInt(), 1);
        QCOMPARE(registry.count(), 1);
        // As the QObject parent, the registry deletes the actions it created.
        QCOMPARE(first->parent(), &registry);
        QVERIFY(!registry.action(QStringLiteral("unknown")));
    }

    // An empty status tip is filled from the text without its mnemonic mark, so "&New File" gives
    // "New File"; a given tip is kept. The checked state holds only for a checkable action, hence
    // the false expected in the last row.
    void createdActions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("statusTip");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("expectedTip");
        QTest::addColumn<bool>("expectedChecked");
        QTest::newRow("tip from text") << "&New File" << "" << false << false << true << "New File" << false;
        QTest::newRow("tip as given") << "&New File" << "Makes a file" << false << false << true << "Makes a file"
                                      << false;
        QTest::newRow("checked and checkable") << "Grid" << "" << true << true << true << "Grid" << true;
        QTest::newRow("checked, not checkable") << "Grid" << "" << false << true << false << "Grid" << false;
    }
    void createdActions()
    {
        QFETCH(QString, text);
        QFETCH(QString, statusTip);
        QFETCH(bool, checkable);
        QFETCH(bool, checked);
        QFETCH(bool, enabled);
        QFETCH(QString, expectedTip);
        QFETCH(bool, expectedChecked);
        ActionRegistry registry;
        // Icon, shortcut and flags are the same for all rows; the flags of 0 play no part here.
        QVERIFY(registry.addAction(QStringLiteral("a"), QStringLiteral(":/icons/menus/dot.png"), text,
                                   QKeySequence(QStringLiteral("F5")), statusTip, 0, enabled, checked, checkable));
        QAction* action = registry.action(QStringLiteral("a"));
        QCOMPARE(action->text(), text);
        QCOMPARE(action->statusTip(), expectedTip);
        QCOMPARE(action->isCheckable(), checkable);
        QCOMPARE(action->isChecked(), expectedChecked);
        QCOMPARE(action->isEnabled(), enabled);
        QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("F5")));
        QVERIFY(!action->icon().isNull());
    }

    // Actions with flags 0, 1, 2, 3, 4 and 7, all enabled except where the row switches them.
    void flagGroups_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QList<bool>>("expected");
        // The expected states stand in the order of the flags 0, 1, 2, 3, 4, 7. A mask selects the
        // actions that have all of its bits: mask 1 reaches 1, 3 and 7, while mask 3 reaches 3 and
        // 7 but neither 1 nor 2. Mask 0 is a case of its own and reaches only the action with
        // flags 0, not all of them.
        QTest::newRow("mask 0 off") << 0 << false << QList<bool>{false, true, true, true, true, true};
        QTest::newRow("mask 1 off") << 1 << false << QList<bool>{true, false, true, false, true, false};
        QTest::newRow("mask 4 off") << 4 << false << QList<bool>{true, true, true, true, false, false};
        QTest::newRow("mask 3 on") << 3 << true << QList<bool>{false, false, false, true, false, true};
    }
    void flagGroups()
    {
        QFETCH(int, mask);
        QFETCH(bool, enabled);
        QFETCH(QList<bool>, expected);
        const QList<int> flags = {0, 1, 2, 3, 4, 7};
        ActionRegistry registry;
        // Actions start in the state opposite to the one the row sets, so whatever ends in the
        // row's state was switched by the mask. In the "mask 3 on" row they therefore all start
        // disabled.
        for (int f : flags)
            QVERIFY(addPlain(registry, QString::number(f), f, !enabled));
        registry.setEnabledByFlags(mask, enabled);
        for (int i = 0; i < flags.size(); ++i)
            QCOMPARE(registry.action(QString::number(flags.at(i)))->isEnabled(), expected.at(i));
    }

    void flagsThatAreNoNumberReadAsZero()
    {
        ActionRegistry registry;
        auto* odd = new QAction(QStringLiteral("odd"), nullptr);
        registry.registerAction(QStringLiteral("odd"), odd, 0);
        // Set after registering, because registering writes the flags into this same property.
        // "many" does not convert to a number and reads as 0, so mask 0 must reach the action.
        odd->setProperty(ActionRegistry::flagsProperty, QStringLiteral("many"));
        registry.setEnabledByFlags(0, false);
        QVERIFY(!odd->isEnabled());
        // Switching by name ignores the flags.
        registry.setActionEnabled(QStringLiteral("odd"), true);
        QVERIFY(odd->isEnabled());
    }

    void replacedRegistrationsAreNotDeleted()
    {
        // A QPointer turns null when its object is deleted, which lets the checks after the inner
        // scope see what the registry deleted. The actions have no parent, so only the registry or
        // the test itself can delete them.
        QPointer<QAction> first = new QAction(QStringLiteral("first"), nullptr);
        QPointer<QAction> second = new QAction(QStringLiteral("second"), nullptr);
        QPointer<QAction> created;
        {
            ActionRegistry registry;
            registry.registerAction(QStringLiteral("cursor_gate"), first, 2);
            // Registering under a taken name replaces the entry, unlike addAction(), which
            // refuses. The replaced action keeps its own flags and no longer belongs to the
            // registry.
            registry.registerAction(QStringLiteral("cursor_gate"), second, 4);
            QCOMPARE(registry.action(QStringLiteral("cursor_gate")), second.data());
            QCOMPARE(second->property(ActionRegistry::flagsProperty).toInt(), 4);
            QCOMPARE(first->property(ActionRegistry::flagsProperty).toInt(), 2);
            // The same action under a second name is stored once, so it is deleted once.
            registry.registerAction(QStringLiteral("cursor_gate_again"), second, 4);
            QVERIFY(addPlain(registry, QStringLiteral("made"), 0));
            created = registry.action(QStringLiteral("made"));
        }
        // Only the replaced action outlives the registry; the one still registered and the one
        // made by addAction() are gone.
        QVERIFY(first);
        QVERIFY(!second);
        QVERIFY(!created);
        // Nothing owns this action any more, so the test has to delete it.
        delete first.data();
    }

    void actionsFoundThroughTheWindow()
    {
        QWidget outside;
        QVERIFY(!actionRegistryOf(&outside));
        QVERIFY(!actionInWindow(QStringLiteral("file_newFile"), &outside));
        // Without a registry to be found, the call has to do nothing; there is no result to check.
        setActionEnabledInWindow(QStringLiteral("file_newFile"), &outside, false);

        OwningWindow window;
        auto* central = new QWidget(&window);
        window.setCentralWidget(central);
        // Two levels below the window, so the look-up has to climb past the central widget.
        auto* inner = new QWidget(central);
        QCOMPARE(actionRegistryOf(inner), &window.registry);
        QVERIFY(!actionInWindow(QStringLiteral("file_newFile"), inner)); // empty registry
        QVERIFY(addPlain(window.registry, QStringLiteral("file_newFile"), 1));
        QAction* action = actionInWindow(QStringLiteral("file_newFile"), inner);
        QCOMPARE(action, window.registry.action(QStringLiteral("file_newFile")));
        QVERIFY(!actionInWindow(QStringLiteral("unknown"), inner));
        setActionEnabledInWindow(QStringLiteral("file_newFile"), inner, false);
        QVERIFY(!action->isEnabled());
        setActionEnabledOf(action, true);
        QVERIFY(action->isEnabled());
        // A null action is accepted and ignored, so callers may pass on the result of a failed
        // look-up.
        setActionEnabledOf(nullptr, true);

        // A plain main window has no registry.
        QMainWindow plain;
        auto* child = new QWidget(&plain);
        QVERIFY(!actionRegistryOf(child));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestActionRegistry)
#include "tst_actionregistry.moc"
