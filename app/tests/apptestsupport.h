#pragma once
// What the shell's dialog tests share: the model with its "prefs" and "files" sections,
// the layout item and frame registries filled as start-up fills them, message boxes
// captured instead of shown, and small look-ups into the preferences.

#include "model/document/tests/documentfixture.h"

#include "app/layoutitemtypes.h"
#include "base/appmessagebox.h"
#include "layout/layoutregistry.h"
#include "base/messagebox.h"
#include "model/document/rootsection.h"
#include "model/state/statemodeltypes.h"
#include "widgets/propertypaths.h"

namespace apptest {

using namespace documenttest;

// The preference leaf of that name.
inline Param* preference(const QString& name)
{
    ParamSysLocker locker;
    return hmi::widgets::childNamed(hmi::widgets::childNamed(locker.root(), QStringLiteral("prefs")), name);
}

inline void setPreference(const QString& name, const QVariant& value)
{
    ParamSysLocker locker;
    preference(name)->setFromVariant(value);
}

class AppFixture : public Fixture
{
    Q_OBJECT
protected:
    // The texts of the message boxes shown so far.
    QStringList m_boxes;

    // Boxes are queued: they come once the event loop has its turn, as here.
    static void showQueuedBoxes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }
    QStringList shownBoxes()
    {
        showQueuedBoxes();
        return m_boxes;
    }

protected slots:
    void initTestCase()
    {
        installRootSection();
        Fixture::initTestCase();
        // The view list makes its elements by class name, the 3D item's node among them.
        hmi::model::registerStateModelTypes();
        // As the program's start-up: panes frame their items through the registries.
        hmi::layout::LayoutItemRegistry::create();
        hmi::layout::LayoutFrameRegistry::create();
        hmi::app::registerLayoutItemTypes();
        setMessageBoxPresenter([this](AppMessageBox& box) {
            m_boxes << box.text();
            return int(QMessageBox::Ok);
        });
    }
    void cleanupTestCase()
    {
        setMessageBoxPresenter({});
        hmi::layout::LayoutFrameRegistry::destroy();
        hmi::layout::LayoutItemRegistry::destroy();
    }
    void init()
    {
        Fixture::init();
        m_boxes.clear();
    }
};

} // namespace apptest
