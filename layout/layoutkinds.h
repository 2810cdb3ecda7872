#pragma once
// The kind names under which the item and frame registries create what a pane shows. A
// layout record names its item by one of them, and every item names the frame kind that
// wraps it; the names are stored in layout files and session texts, so they stand here
// once, in the order start-up registers them.
//
//     createLayoutItem(layoutKindName(LayoutKind::SummaryItem));

#include <QString>

#include <iterator>

namespace hmi::layout {

enum class LayoutKind {
    ViewItem,
    MeasurementItem,
    SummaryItem,
    Model3DItem,
    DefaultItem,
    FrameBase,
    Frame,
    View3DFrame,
    View2DFrame
};

struct LayoutKindRow
{
    LayoutKind kind;
    const char* name;
    // Created by the frame registry; the others by the item registry.
    bool frame;
};

inline constexpr LayoutKindRow layoutKindRows[] = {
    {LayoutKind::ViewItem, "HViewFrame", false},
    {LayoutKind::MeasurementItem, "LayoutItemMeasurement", false},
    {LayoutKind::SummaryItem, "LayoutItemSummary", false},
    {LayoutKind::Model3DItem, "LayoutItemModel3D", false},
    {LayoutKind::DefaultItem, "LayoutItemDefault", false},
    // The library frame; a plain item asks for it.
    {LayoutKind::FrameBase, "LayoutFrameBase", true},
    {LayoutKind::Frame, "LayoutFrame", true},
    {LayoutKind::View3DFrame, "LayoutContainerView3D", true},
    {LayoutKind::View2DFrame, "LayoutContainerViewData2D", true},
};
inline constexpr int layoutKindCount = int(std::size(layoutKindRows));

constexpr const LayoutKindRow& layoutKindRow(LayoutKind kind)
{
    return layoutKindRows[int(kind)];
}

inline QString layoutKindName(LayoutKind kind)
{
    return QLatin1String(layoutKindRow(kind).name);
}

} // namespace hmi::layout
