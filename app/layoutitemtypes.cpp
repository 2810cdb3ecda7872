/*
 * Connects each layout kind to the function that makes its class. The table pairs kinds with
 * creators, and registerLayoutItemTypes enters every row under the kind's name, the same text the
 * items here pass to setKind. A kind without a row gets no creator from here.
 */
#include "app/layoutitemtypes.h"

#include "app/layoutcontainerview3d.h"
#include "app/layoutcontainerviewdata2d.h"
#include "app/layoutframe.h"
#include "app/layoutitemlists.h"
#include "app/sheet.h"
#include "layout/layoutitem.h"
#include "layout/layoutitemsummary.h"
#include "layout/layoutkinds.h"
#include "layout/layoutregistry.h"
#include "layout/viewlayoutitem.h"
#include "view3d/layoutitemmodel3d.h"

namespace hmi::app {

using hmi::layout::LayoutKind;

namespace {

// One row of the table: a kind and a plain function pointer, instantiated from createItemOf for
// the class.
struct KindCreator
{
    LayoutKind kind;
    hmi::layout::LayoutItemCreator creator;
};

// The classes that exist, in the kind table's order.
const KindCreator kindCreators[] = {
    {LayoutKind::ViewItem, &hmi::layout::createItemOf<hmi::layout::ViewLayoutItem>},
    {LayoutKind::MeasurementItem, &hmi::layout::createItemOf<LayoutItemMeasurement>},
    {LayoutKind::SummaryItem, &hmi::layout::createItemOf<hmi::layout::LayoutItemSummary>},
    {LayoutKind::Model3DItem, &hmi::layout::createItemOf<hmi::view3d::LayoutItemModel3D>},
    {LayoutKind::DefaultItem, &hmi::layout::createItemOf<LayoutItemDefault>},
    {LayoutKind::FrameBase, &hmi::layout::createItemOf<hmi::layout::LayoutFrameBase>},
    {LayoutKind::Frame, &hmi::layout::createItemOf<LayoutFrame>},
    {LayoutKind::View3DFrame, &hmi::layout::createItemOf<LayoutContainerView3D>},
    {LayoutKind::View2DFrame, &hmi::layout::createItemOf<LayoutContainerViewData2D>},
};

} // namespace

void registerLayoutItemTypes()
{
    for (const KindCreator& row : kindCreators) {
        const QString name = hmi::layout::layoutKindName(row.kind);
        // The kind table, not this one, says whether a kind is a frame, and so which of the two
        // registries receives the creator. LayoutFrame therefore lands among the frames and
        // LayoutItemMeasurement among the items only if their kinds' rows say so.
        if (hmi::layout::layoutKindRow(row.kind).frame)
            hmi::layout::LayoutFrameRegistry::registerCreator(name, row.creator);
        else
            hmi::layout::LayoutItemRegistry::registerCreator(name, row.creator);
    }
    // The reports' 3D pictures are drawn by the 3D item's class.
    setModel3DImageRenderer(&hmi::view3d::renderModel3DImage);
}

} // namespace hmi::app
