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
