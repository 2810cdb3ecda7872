#pragma once
// What the annotation table tests share: the model with its "prefs" and "files" sections,
// one file with views and annotation nodes made as the box cursor makes them, and the
// annotation-column preferences switched by their stored names.

#include "model/document/tests/documentfixture.h"

#include "model/definitions/annotationcolumns.h"
#include "model/document/fileworkernode.h"
#include "model/document/rootsection.h"
#include "model/state/cursorvariants.h"
#include "model/state/style.h"
#include "model/state/viewnode.h"

#include <QDir>

namespace annotationtest {

using namespace documenttest;

inline hmi::model::prefs::AnnotationColumns& columnPreferences()
{
    return *hmi::model::rootSectionNode()->annotationColumns();
}

// Every column flag of the preferences, by its stored name.
inline QHash<QString, ValueLeaf<bool>*> columnFlags()
{
    ParamSysLocker locker;
    QHash<QString, ValueLeaf<bool>*> flags;
    hmi::model::prefs::AnnotationColumns& columns = columnPreferences();
    for (Param* group : columns.children()) {
        for (Param* child : group->children()) {
            if (auto* flag = dynamic_cast<ValueLeaf<bool>*>(child))
                flags.insert(flag->objectName(), flag);
        }
    }
    return flags;
}

// Exactly the named flags on.
inline void showColumns(const QStringList& names)
{
    const QHash<QString, ValueLeaf<bool>*> flags = columnFlags();
    ParamSysLocker locker;
    for (auto it = flags.begin(); it != flags.end(); ++it)
        it.value()->setValue(names.contains(it.key()));
}

inline QString labelOf(const QString& flagName)
{
    ParamSysLocker locker;
    return columnFlags().value(flagName)->label();
}

inline QString groupLabelOf(const QString& flagName)
{
    ParamSysLocker locker;
    return columnFlags().value(flagName)->parentParam()->label();
}

// A file with two views and annotations on them.
struct Scene
{
    FileNode* file = nullptr;
    FileWorkerNode* worker = nullptr;

    ViewNode* addView(const QString& name, const QString& title)
    {
        ParamSysLocker locker;
        auto* view = new ViewNode(worker->itemsC, name);
        view->itemTitle.setValue(title);
        return view;
    }
    // An annotation of the box kind, as the box cursor makes it in the annotation list.
    AnnotationEntryNode* addAnnotation(const QString& name, const QString& viewId,
                                       int kind = CursorNode::RectBoxKind)
    {
        ParamSysLocker locker;
        return new AnnotationEntryNode(worker->itemsB, name, -1, kind, defaultStylePair(), viewId);
    }
};

inline Scene makeScene()
{
    Scene scene;
    scene.file = addFile();
    ParamSysLocker locker;
    scene.worker = scene.file->worker();
    return scene;
}

// The annotation list of the tables' tests, in list order: zone1 on "A-scan", a gate that
// is no annotation, zone2 on "Top, merged" (a comma in the view's title), zone3 whose view
// has gone since it was made; amplitudes 80, 42.5 and 12 %.
struct MixedAnnotations
{
    AnnotationEntryNode* first = nullptr;
    AnnotationEntryNode* second = nullptr;
    AnnotationEntryNode* orphan = nullptr;
    static QStringList names() { return {"zone1", "gate", "zone2", "zone3"}; }
};
inline MixedAnnotations addMixedAnnotations(Scene& scene)
{
    scene.addView(QStringLiteral("view1"), QStringLiteral("A-scan"));
    scene.addView(QStringLiteral("view2"), QStringLiteral("Top, merged"));
    ViewNode* gone = scene.addView(QStringLiteral("view3"), QStringLiteral("C-scan"));
    MixedAnnotations made;
    made.first = scene.addAnnotation(QStringLiteral("zone1"), QStringLiteral("view1"));
    scene.addAnnotation(QStringLiteral("gate"), QStringLiteral("view1"), CursorNode::GateKind);
    made.second = scene.addAnnotation(QStringLiteral("zone2"), QStringLiteral("view2"));
    made.orphan = scene.addAnnotation(QStringLiteral("zone3"), QStringLiteral("view3"));
    ParamSysLocker locker;
    made.first->evalAmplitude1.setValue(80.0);
    made.second->evalAmplitude1.setValue(42.5);
    made.orphan->evalAmplitude1.setValue(12.0);
    delete gone;
    return made;
}

// Pictures the tests take stay beside the test's output.
inline void keepImage(const QImage& image, const QString& name)
{
    const QString folder = QDir::current().filePath(QStringLiteral("annotation-images"));
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

class AnnotationFixture : public Fixture
{
    Q_OBJECT
protected slots:
    void initTestCase()
    {
        installRootSection();
        Fixture::initTestCase();
    }
};

} // namespace annotationtest
