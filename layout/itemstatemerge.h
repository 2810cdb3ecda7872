#pragma once
// Taking over the view settings and cursor states of one layout's items into the
// corresponding items of another, each item keeping its own orientation and mode. The
// settings are the child elements of an item's state document, each with its value in
// a "value" attribute (the node XML form); the merge knows a few of them by name.
//
//     target.mergeItemStates(source, true, false);   // HLayoutDoc, see hlayoutdoc.h

#include "layout/layoutitemrecord.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>

namespace hmi::layout {

// The settings the merge knows, by role.
struct ItemStateNames
{
    static constexpr char document[] = "options";
    static constexpr char rootAttribute[] = "ver";
    static constexpr char orientation[] = "orientation";
    static constexpr char mode[] = "amplitudeMode";
    static constexpr char topRuler[] = "topRuler";
    static constexpr char rightRuler[] = "rightRuler";
    static constexpr char bottomRuler[] = "bottomRuler";
    static constexpr char leftRuler[] = "leftRuler";
    // Settings that only make sense for the view they were made on.
    static constexpr const char* resetGroup[] = {"zoomLowerX", "zoomUpperX", "zoomLowerY", "zoom"};
    static constexpr char cursorDocument[] = "cursor";
    static constexpr char annotationDocument[] = "annotation";
    static constexpr char value[] = "value";
};

// The value names of the view orientation (four values) and of the view mode (two).
const QStringList& orientationValueNames();
const QStringList& modeValueNames();
// The stored text of an orientation or mode value ("...(BAD)" outside the names).
QString orientationText(int value);
QString modeText(int value);

// The index of the first element of that name anywhere in the document, by its value
// attribute; false without such an element, attribute or value name.
bool readEnumSetting(const QDomDocument& state, const QString& setting, const QStringList& valueNames, int& index);

// Rebuilds target's state from source's: the target keeps its orientation (brought to the
// parity of the source's, the rulers following a half turn) and its mode; the reset group
// becomes the short fixed text unless keepResetGroup.
void mergeItemSettings(const LayoutItemRecord& source, LayoutItemRecord& target, bool keepResetGroup);
// Cursors and annotations of source, each to the first unmatched target record of its
// kind; records of kinds other than 0, 3, 6 and 15 without a partner are appended under
// new layout ids.
void mergeItemCursors(const LayoutItemRecord& source, LayoutItemRecord& target);

} // namespace hmi::layout
