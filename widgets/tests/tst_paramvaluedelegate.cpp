// The value-column delegate: which editor a row gets and how it is set up, the check box
// that one click toggles, values written while the editor is open (throttled when a write
// is slow, one journal step per edit), and the marker of invalid rows.

#include "smallparamtree.h"

#include "model/document/fileconfigitemmodel.h"
#include "model/document/tests/documentfixture.h"
#include "param/paramtreemodel.h"
#include "widgets/paramtreeview.h"
#include "widgets/paramvaluedelegate.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QtTest>

using namespace hmi::widgets;
using smalltree::Tree;

namespace {

// A view of the whole small tree, shown.
struct ShownTree
{
    explicit ShownTree(bool show = true)
        : tree(smalltree::makeTree())
        , view(new ParamTreeView(nullptr, QStringLiteral("delegateTree")))
    {
        view->useSelection(false);
        view->setParam(tree.root, false);
        view->resize(400, 400);
        if (!show)
            return;
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    // The journals are kept by their root's address: one left open on a tree that goes
    // would be found again by the next tree allocated there, with the old tree's history.
    ~ShownTree()
    {
        view.reset();
        if (journalOpen)
            hmi::param::ParamSys::closeJournal(tree.root);
    }
    ShownTree(const ShownTree&) = delete;
    ShownTree& operator=(const ShownTree&) = delete;

    void openJournal()
    {
        hmi::param::ParamSys::openJournal(tree.root);
        journalOpen = true;
    }

    QModelIndex valueOf(const QString& path) const
    {
        const QModelIndex row = view->treeModel()->indexForPath(path);
        return row.sibling(row.row(), 1);
    }

    Tree tree;
    std::unique_ptr<ParamTreeView> view;
    bool journalOpen = false;
};

// An item model that answers the node and the value but no traits, as a model other
// than the parameter tree's may.
std::unique_ptr<QStandardItemModel> modelWithoutTraits(hmi::param::Param* node)
{
    auto model = std::make_unique<QStandardItemModel>();
    auto* item = new QStandardItem;
    model->appendRow(item);
    item->setData(QVariant::fromValue(node), hmi::param::ParamTreeModel::NodeRole);
    hmi::param::ParamSysLocker locker;
    item->setData(node->toVariant(), Qt::EditRole);
    return model;
}

// Delivers the queued write of an editor change and the row's refresh that follows it,
// as a person's next change finds them delivered.
void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

int journalSteps(hmi::param::Param* root)
{
    hmi::param::ParamSysLocker locker;
    return hmi::param::ParamSys::journalSize(root);
}

// A committed change of the number: a step of the journal unless it is paused.
void changeNumber(const Tree& tree, double value)
{
    hmi::param::ParamSysLocker locker;
    tree.number->setValue(value);
}

} // namespace

class TestParamValueDelegate : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    // Which editor each kind of row gets, set up from the leaf.
    void editorForEachKindOfRow_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("editorClass");
        QTest::newRow("Yes/No: toggled, no editor") << "flag" << QString();
        QTest::newRow("group leaf: no editor") << "folded" << QString();
        QTest::newRow("group node: no editor") << "group" << QString();
        QTest::newRow("closed choice") << "choice" << "QComboBox";
        QTest::newRow("number") << "number" << "QDoubleSpinBox";
        QTest::newRow("text") << "text" << "QLineEdit";
    }
    void editorForEachKindOfRow()
    {
        QFETCH(QString, path);
        QFETCH(QString, editorClass);
        ShownTree shown;
        {
            hmi::param::ParamSysLocker locker;
            shown.tree.choice->setValue(hmi::param::AmplitudeDetectionModeEnum(1));
        }
        const QModelIndex index = shown.valueOf(path);
        QVERIFY(index.isValid());
        ParamValueDelegate* delegate = shown.view->valueDelegate();
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(shown.view->viewport(), QStyleOptionViewItem(), index));
        if (editorClass.isEmpty()) {
            QVERIFY(!editor);
            return;
        }
        QVERIFY(editor);
        QVERIFY2(editor->inherits(editorClass.toLatin1().constData()), editor->metaObject()->className());
        delegate->setEditorData(editor.get(), index);
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor.get())) {
            QCOMPARE(spin->minimum(), -200.0);
            QCOMPARE(spin->maximum(), 200.0);
            QCOMPARE(spin->decimals(), 1);
            QCOMPARE(spin->value(), 12.5);
            QVERIFY(!spin->suffix().isEmpty());
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor.get())) {
            QCOMPARE(line->text(), QStringLiteral("abc"));
            QCOMPARE(line->maxLength(), 9999);
        }
        if (auto* box = qobject_cast<QComboBox*>(editor.get())) {
            QCOMPARE(box->count(), 2);
            QCOMPARE(box->currentIndex(), 1);
            QCOMPARE(box->currentText(), QStringLiteral("Amplitude"));
            QVERIFY(box->lineEdit()->isReadOnly());
            box->hidePopup();
        }
    }

    // What a row shows in its value cell.
    void rowTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("checkState");
        QTest::newRow("number with its unit") << "number" << "12.5%" << -1;
        QTest::newRow("text") << "text" << "abc" << -1;
        QTest::newRow("closed choice: the value's name") << "choice" << "Attenuation" << -1;
        QTest::newRow("Yes/No: a check box") << "flag" << "" << int(Qt::Unchecked);
        QTest::newRow("group leaf: nothing") << "folded" << "" << -1;
    }
    void rowTexts()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(int, checkState);
        ShownTree shown(false);
        QStyleOptionViewItem option;
        shown.view->valueDelegate()->initStyleOption(&option, shown.valueOf(path));
        QCOMPARE(option.text, text);
        QCOMPARE(bool(option.features & QStyleOptionViewItem::HasCheckIndicator), checkState >= 0);
        if (checkState >= 0)
            QCOMPARE(int(option.checkState), checkState);
    }

    // A value that is none of the named ones (as a file may hold): a placeholder item
    // holding it, in the list and in the cell.
    void valueOutsideTheListShowsThePlaceholder()
    {
        ShownTree shown;
        {
            hmi::param::ParamSysLocker locker;
            shown.tree.choice->setValidationMode(hmi::param::Param::ValidationOff);
            shown.tree.choice->setValue(hmi::param::AmplitudeDetectionModeEnum(5));
        }
        QCoreApplication::processEvents();
        const QModelIndex index = shown.valueOf(QStringLiteral("choice"));
        ParamValueDelegate* delegate = shown.view->valueDelegate();
        std::unique_ptr<QWidget> editor(delegate->createEditor(shown.view->viewport(), QStyleOptionViewItem(), index));
        auto* box = qobject_cast<QComboBox*>(editor.get());
        QVERIFY(box);
        delegate->setEditorData(box, index);
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->itemData(2).toInt(), 5);
        box->hidePopup();
        QStyleOptionViewItem option;
        delegate->initStyleOption(&option, index);
        QCOMPARE(option.text, box->itemText(2));
        QVERIFY(!option.text.isEmpty());
    }

    // A row whose model gives no traits gets the styled delegate's editor: closing it
    // writes the value it showed, not a limit of an empty range.
    void rowWithoutTraitsKeepsItsValue_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("number") << "number";
        QTest::newRow("text") << "text";
    }
    void rowWithoutTraitsKeepsItsValue()
    {
        QFETCH(QString, path);
        Tree tree = smalltree::makeTree();
        hmi::param::Param* node = path == QLatin1String("number") ? static_cast<hmi::param::Param*>(tree.number)
                                                                    : tree.text;
        auto model = modelWithoutTraits(node);
        const QModelIndex index = model->index(0, 0);
        const QVariant before = index.data(Qt::EditRole);
        ParamValueDelegate delegate(nullptr, 28);
        QWidget parent;
        QWidget* editor = delegate.createEditor(&parent, QStyleOptionViewItem(), index);
        QVERIFY(editor);
        delegate.setEditorData(editor, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            QCOMPARE(line->maxLength(), QLineEdit().maxLength());
        delegate.setModelData(editor, model.get(), index);
        QCOMPARE(index.data(Qt::EditRole), before);
    }

    // One click toggles a Yes/No row while the model lets it be edited; no editor opens.
    void checkBoxTogglesOnOneClick_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::newRow("editable") << true;
        QTest::newRow("write-protected") << false;
    }
    void checkBoxTogglesOnOneClick()
    {
        QFETCH(bool, editable);
        ShownTree shown;
        if (!editable) {
            hmi::param::ParamSysLocker locker;
            shown.tree.flag->setProtectionMode(hmi::param::Param::Protected);
        }
        const QModelIndex index = shown.valueOf(QStringLiteral("flag"));
        QTest::mouseClick(shown.view->viewport(), Qt::LeftButton, {}, shown.view->visualRect(index).center());
        QCoreApplication::processEvents();
        QVERIFY(!shown.view->indexWidget(index));
        hmi::param::ParamSysLocker locker;
        QCOMPARE(shown.tree.flag->value(), editable);
    }

    // Writes follow the editor while they are fast; after a slow one, later changes are
    // written once, after the last of them.
    void liveEditIsThrottledAfterASlowWrite_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("writes");
        QTest::newRow("fast writes") << 0 << 10;
        QTest::newRow("30 ms writes") << 30 << 2;
    }
    void liveEditIsThrottledAfterASlowWrite()
    {
        QFETCH(int, delayMs);
        QFETCH(int, writes);
        ShownTree shown;
        shown.tree.live->delayMs = delayMs;
        const QModelIndex index = shown.valueOf(QStringLiteral("live"));
        shown.view->setCurrentIndex(index);
        shown.view->edit(index);
        auto* spin = qobject_cast<QDoubleSpinBox*>(shown.view->indexWidget(index));
        QVERIFY(spin);
        QVERIFY(shown.view->valueDelegate()->isLiveEditing());
        for (int step = 1; step <= 10; ++step) {
            spin->setValue(step);
            settle();
            // A write of nothing that still took 25 ms: the machine is too busy to tell.
            if (delayMs == 0 && shown.view->valueDelegate()->isThrottling())
                QSKIP("a write without delay was slow");
        }
        QTest::qWait(3 * ParamValueDelegate::throttleDelayMs);
        QCOMPARE(shown.tree.live->writes, writes);
        hmi::param::ParamSysLocker locker;
        QCOMPARE(shown.tree.live->value(), 10.0);
    }

    // Digits typed into a live-edited spin box wait for the end of the typing; a minus
    // sign lets the value it gives be written.
    void typedDigitsWaitMinusWrites()
    {
        ShownTree shown;
        const QModelIndex index = shown.valueOf(QStringLiteral("live"));
        shown.view->setCurrentIndex(index);
        shown.view->edit(index);
        auto* spin = qobject_cast<QDoubleSpinBox*>(shown.view->indexWidget(index));
        QVERIFY(spin);
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_5);
        settle();
        QCOMPARE(spin->value(), 5.0);
        QCOMPARE(shown.tree.live->writes, 0);
        QTest::keyClick(spin, Qt::Key_Home);
        QTest::keyClick(spin, Qt::Key_Minus);
        settle();
        QCOMPARE(spin->value(), -5.0);
        QCOMPARE(shown.tree.live->writes, 1);
        hmi::param::ParamSysLocker locker;
        QCOMPARE(shown.tree.live->value(), -5.0);
    }

    // A live edit is one journal step however it ends; Escape goes back to the start value.
    void liveEditIsOneJournalStep_data()
    {
        QTest::addColumn<bool>("committedFirst");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<double>("kept");
        QTest::addColumn<int>("steps");
        QTest::newRow("committed") << false << false << 7.0 << 1;
        QTest::newRow("escaped") << false << true << 0.0 << 0;
        // Escape goes back to what the committed edit left, and adds no step to it.
        QTest::newRow("escaped after a committed edit") << true << true << 7.0 << 1;
    }
    void liveEditIsOneJournalStep()
    {
        QFETCH(bool, committedFirst);
        QFETCH(bool, escape);
        QFETCH(double, kept);
        QFETCH(int, steps);
        ShownTree shown;
        shown.openJournal();
        const int before = journalSteps(shown.tree.root);
        const QModelIndex index = shown.valueOf(QStringLiteral("live"));
        const auto liveEdit = [&](const QList<double>& values, Qt::Key key) {
            shown.view->setCurrentIndex(index);
            shown.view->edit(index);
            auto* spin = qobject_cast<QDoubleSpinBox*>(shown.view->indexWidget(index));
            QVERIFY(spin);
            const int writes = shown.tree.live->writes;
            for (double value : values) {
                spin->setValue(value);
                settle();
            }
            QCOMPARE(shown.tree.live->writes, writes + values.size());
            QTest::keyClick(spin, key);
            QCoreApplication::processEvents();
            QVERIFY(!shown.view->valueDelegate()->isLiveEditing());
        };
        if (committedFirst)
            liveEdit({2.0, 7.0}, Qt::Key_Return);
        liveEdit({3.0, 5.0, committedFirst ? 9.0 : 7.0}, escape ? Qt::Key_Escape : Qt::Key_Return);
        {
            hmi::param::ParamSysLocker locker;
            QCOMPARE(shown.tree.live->value(), kept);
        }
        QCOMPARE(journalSteps(shown.tree.root) - before, steps);
    }

    // However a live edit is cut short, the journal records again afterwards. The editor
    // has no focus (as in a window that is not active), so no focus change closes it first.
    void liveEditCutShortEndsThePause_data()
    {
        QTest::addColumn<bool>("deleteView");
        QTest::newRow("model reset") << false;
        QTest::newRow("delegate destroyed") << true;
    }
    void liveEditCutShortEndsThePause()
    {
        QFETCH(bool, deleteView);
        ShownTree shown(false);
        shown.openJournal();
        const QModelIndex index = shown.valueOf(QStringLiteral("live"));
        shown.view->edit(index);
        auto* spin = qobject_cast<QDoubleSpinBox*>(shown.view->indexWidget(index));
        QVERIFY(spin);
        QVERIFY(shown.view->valueDelegate()->isLiveEditing());
        spin->setValue(4.0);
        settle();
        if (deleteView) {
            shown.view.reset();
        } else {
            shown.view->treeModel()->setRoot(nullptr);
            QVERIFY(!shown.view->valueDelegate()->isLiveEditing());
        }
        QCoreApplication::processEvents();
        const int before = journalSteps(shown.tree.root);
        changeNumber(shown.tree, 33.0);
        QCOMPARE(journalSteps(shown.tree.root), before + 1);
    }

    // The marker: on an invalid row, and on a group row with an invalid child.
    void invalidRowsCarryTheMarker_data()
    {
        QTest::addColumn<bool>("rowValid");
        QTest::addColumn<bool>("childValid");
        QTest::addColumn<bool>("marked");
        QTest::newRow("valid") << true << true << false;
        QTest::newRow("invalid") << false << true << true;
        QTest::newRow("group with an invalid child") << true << false << true;
    }
    void invalidRowsCarryTheMarker()
    {
        QFETCH(bool, rowValid);
        QFETCH(bool, childValid);
        QFETCH(bool, marked);
        Tree tree = smalltree::makeTree();
        QStandardItemModel model;
        auto* row = new QStandardItem;
        row->setData(QVariant::fromValue<hmi::param::Param*>(tree.folded), hmi::param::ParamTreeModel::NodeRole);
        row->setData(rowValid, hmi::param::ParamTreeModel::ValidRole);
        auto* child = new QStandardItem;
        child->setData(childValid, hmi::param::ParamTreeModel::ValidRole);
        row->appendRow(child);
        model.appendRow(row);
        ParamValueDelegate delegate(nullptr, 28);
        QStyleOptionViewItem option;
        delegate.initStyleOption(&option, model.index(0, 0));
        QCOMPARE(bool(option.features & QStyleOptionViewItem::HasDecoration), marked);
        if (marked) {
            QCOMPARE(option.decorationSize, QSize(16, 16));
            QCOMPARE(option.icon.cacheKey(), delegate.markerIcon().cacheKey());
        }
    }
};

QTEST_MAIN(TestParamValueDelegate)
#include "tst_paramvaluedelegate.moc"
