#pragma once
// The cursor nodes of the cursor classes that need more than a plain cursor node, the
// making of a node of a class of cursorkindtable.h, and its removal:
//
//     CursorNode* node = createCursorNode(cursorNodeClass(kind, false), worker->itemsA,
//                                         QStringLiteral("c1"), -1, kind, styles, QStringLiteral("view1"));
//     ...
//     removeCursorNode(worker->itemsA, QStringLiteral("c1"));
//
// ExtendedCursorNode (the measuring cursors' node: freehand, gates, curves) carries the
// two measurement records, their stored flags, the gate's display mode, detection,
// tracking and label switches and the two annotation kind codes; AnnotationEntryNode (the annotation box's node) is an
// annotation cursor with one user text per user-defined column of the annotation table.

#include "model/state/annotationcursornode.h"
#include "model/state/cursorkindtable.h"
#include "model/state/cursormeasurements.h"

#include <memory>
#include <vector>

namespace hmi::model {

class ExtendedCursorNode : public ModelNode<ExtendedCursorNode, CursorNode>
{
public:
    static constexpr char storedClassName[] = "model::ExtendedCursorNode";
    // Version 1 stored other codes in kindCodeB (readers rewrite them: olderKindCodes);
    // version 2 had no tracking switches and no extra-reading switch (read as off).
    static constexpr int storedVersion = 3;
    // The codes version 1 stored in kindCodeB and the codes they are read as.
    static constexpr const char* olderKindCodes[2] = {"2", "3"};
    static constexpr const char* currentKindCodes[2] = {"4", "5"};

    ExtendedCursorNode(hmi::param::Param* parent, const QString& name, int id, int kind, const StylePair& styles,
                       const QString& viewId);

    void fromXml(const QDomElement& element) override;

    // What the curve cursors read of the gate's measurement (the first record).
    struct GateReading
    {
        bool valid = false;
        int frameIndex = 0;
        int sampleIndex = 0;
        double amplitude = 0.0;
    };
    GateReading gateReading() const;
    CursorMeasurements* firstMeasurementNode() override { return &measurementA; }

    // The gate's display mode: the peak or the first crossing of its level.
    enum GateDisplayMode { PeakMode = 0, FirstCrossingMode = 1 };
    class GateDisplayModeLeaf : public hmi::param::IntLeaf
    {
    public:
        using hmi::param::IntLeaf::IntLeaf;
        qint32 minimum() const override { return PeakMode; }
        qint32 maximum() const override { return FirstCrossingMode; }
    };

    // The first record is the gate's, the second the second slot's measurement.
    CursorMeasurements measurementA;
    CursorMeasurements measurementB;
    AnnotationKindLeafA kindCodeA;
    AnnotationKindLeafB kindCodeB;
    // Whether a sample of the running pass is kept for each record.
    hmi::param::BoolLeaf storedA;
    hmi::param::BoolLeaf storedB;
    GateDisplayModeLeaf gateDisplayMode;
    hmi::param::BoolLeaf absoluteDetection;
    // A tracking gate re-centres itself on the peak it found; with level tracking its
    // level moves halfway towards the peak as well.
    hmi::param::BoolLeaf tracking;
    hmi::param::BoolLeaf levelTracking;
    // Whether the gate's label shows the extra reading (extraValue) beside the main one.
    hmi::param::BoolLeaf extraReading;
};

class AnnotationEntryNode : public ModelNode<AnnotationEntryNode, AnnotationCursorNode>
{
public:
    static constexpr char storedClassName[] = "model::AnnotationEntryNode";
    // Follows the annotation node's version: version 2 holds its further statistics.
    static constexpr int storedVersion = AnnotationCursorNode::storedVersion;
    // The user texts are named userText, userText2, userText3, ...
    static constexpr char userTextBaseName[] = "userText";
    static constexpr int userTextCount = 4;

    // Depends on its children and on the scale mode of its view's settings. Throws when
    // the node lies in no file.
    AnnotationEntryNode(hmi::param::Param* parent, const QString& name, int id, int kind, const StylePair& styles,
                        const QString& viewId);

    // The text of a column; a column outside the list gives the first text.
    QString userText(int column) const;
    QString userTextForDisplay(int column) const;
    // Nothing for a column outside the list.
    void setUserText(const QString& text, int column);
    void appendUserTexts(int count);
    int userTextSize() const { return int(m_userTexts.size()); }

private:
    const hmi::param::TextLeaf& userTextLeaf(int column) const;

    std::vector<std::unique_ptr<hmi::param::TextLeaf>> m_userTexts;
};

// A new node of the class in the list parent (the six arguments of the cursor node).
CursorNode* createCursorNode(CursorNodeClass nodeClass, hmi::param::Param* parent, const QString& name, int id,
                             int kind, const StylePair& styles, const QString& viewId);

// Removes the cursor node of that id from its list and delivers the removal at once, so
// that no later refusal in the caller's transaction brings the node back; a removal the
// delivery rolled back (the caller's pending changes refused) is made again in a
// transaction of its own. True when the node is gone (or was never there).
bool removeCursorNode(hmi::param::ListParam* list, const QString& id);

} // namespace hmi::model
