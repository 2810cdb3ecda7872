#pragma once
// The cursor nodes of the cursor classes that need more than a plain cursor node, and the
// choice of a node class by the cursor class's type name:
//
//     CursorNode* node = createCursorNode(cursorClassName, worker->itemsA, QStringLiteral("c1"), -1,
//                                         kind, styles, QStringLiteral("view1"));
//
// ExtendedCursorNode carries two more points and the two annotation kind codes;
// AnnotationEntryNode is an annotation cursor with one user text per user-defined column
// of the annotation table.

#include "model/state/annotationcursornode.h"
#include "model/state/cursormeasurements.h"

#include <memory>
#include <vector>

namespace hmi::model {

class ExtendedCursorNode : public ModelNode<ExtendedCursorNode, CursorNode>
{
public:
    static constexpr char storedClassName[] = "model::ExtendedCursorNode";
    // Version 1 stored other codes in kindCodeB (readers rewrite them: olderKindCodes).
    static constexpr int storedVersion = 2;
    // The codes version 1 stored in kindCodeB and the codes they are read as.
    static constexpr const char* olderKindCodes[2] = {"2", "3"};
    static constexpr const char* currentKindCodes[2] = {"4", "5"};

    ExtendedCursorNode(hmi::param::Param* parent, const QString& name, int id, int kind, const StylePair& styles,
                       const QString& viewId);

    void fromXml(const QDomElement& element) override;

    CursorMeasurements measurementA;
    CursorMeasurements measurementB;
    AnnotationKindLeafA kindCodeA;
    AnnotationKindLeafB kindCodeB;
};

class AnnotationEntryNode : public ModelNode<AnnotationEntryNode, AnnotationCursorNode>
{
public:
    static constexpr char storedClassName[] = "model::AnnotationEntryNode";
    static constexpr int storedVersion = 1;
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

// A node creator of the cursor node variants.
using CursorNodeCreator = CursorNode* (*)(hmi::param::Param* parent, const QString& name, int id, int kind,
                                          const StylePair& styles, const QString& viewId);

struct CursorVariantRow
{
    // The cursor class's type name.
    const char* cursorClassName;
    CursorNodeCreator create;
};

// The cursor classes with a node class of their own.
const CursorVariantRow* cursorVariantRows(int* count);

// The node of a cursor of the named class: its variant's, else a plain cursor node.
CursorNode* createCursorNode(const QString& cursorClassName, hmi::param::Param* parent, const QString& name, int id,
                             int kind, const StylePair& styles, const QString& viewId);

} // namespace hmi::model
