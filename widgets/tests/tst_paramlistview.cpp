// The list editor: the names of a list's elements, the selected one shown in its tree
// view, and the four hooks called with the selected name.

#include "smallparamtree.h"

#include "model/document/tests/documentfixture.h"
#include "widgets/paramlistview.h"
#include "widgets/paramtreeview.h"

#include <QListWidget>
#include <QtTest>

using namespace hmi::widgets;

namespace {

// An editor of one kind of set: it records what its hooks were asked.
class RecordingListView : public ParamListView
{
public:
    using ParamListView::ParamListView;
    QStringList calls;

protected:
    void loadFromDatabase(const QString& name) override { calls << QStringLiteral("load ") + name; }
    void saveToDatabase(const QString& name) override { calls << QStringLiteral("save ") + name; }
    void addElement() override { calls << QStringLiteral("add"); }
    void deleteSelected(const QString& name) override
    {
        calls << QStringLiteral("delete ") + name;
        throw hmi::Exception(QStringLiteral("refused"), hmi::InternalError);
    }
};

} // namespace

class TestParamListView : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void selectedElementIsShown()
    {
        const smalltree::Tree tree = smalltree::makeTree();
        ParamListView editor(nullptr, QStringLiteral("list"));
        editor.setList(tree.root);
        QCOMPARE(editor.namesView()->count(), 7);
        QCOMPARE(editor.selectedName(), QStringLiteral("group"));
        QCOMPARE(editor.treeView()->rootParam(), tree.group);
        editor.selectElement(QStringLiteral("folded"));
        QCOMPARE(editor.treeView()->rootParam(), tree.folded);
        editor.setList(nullptr);
        QCOMPARE(editor.namesView()->count(), 0);
        QVERIFY(!editor.treeView()->rootParam());
    }

    // The hooks hear the selected name; what one throws stays in the editor.
    void hooksHearTheSelectedName()
    {
        const smalltree::Tree tree = smalltree::makeTree();
        RecordingListView editor(nullptr, QStringLiteral("list"));
        editor.setList(tree.root);
        editor.selectElement(QStringLiteral("number"));
        editor.slotLoadFromDatabase();
        editor.slotSaveToDatabase();
        editor.slotAddElement();
        editor.slotDeleteSelected();
        QCOMPARE(editor.calls,
                 (QStringList{"load number", "save number", "add", "delete number"}));
    }
};

QTEST_MAIN(TestParamListView)
#include "tst_paramlistview.moc"
