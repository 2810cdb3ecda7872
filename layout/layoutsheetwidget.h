#pragma once
// A schematic picture of a one-sheet layout: the split tree as nested rectangles, each
// pane labelled with a short text for what it shows. The widget is never shown; the
// views tree asks for 16 x 16 icons without labels, the sheet report for a 66 x 44
// picture with labels.
//
//     QPixmap icon(16, 16);
//     buildLayoutWidget(doc, config, &icon, palette, false);
//
// GUI thread only.

#include "layout/hlayoutdoc.h"

#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace hmi::model {
class ConfigNode;
}

namespace hmi::layout {

class LayoutSheetWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LayoutSheetWidget(QWidget* parent = nullptr);
    ~LayoutSheetWidget() override;

    // A copy of the document; a one-sheet document has its split tree made pairs.
    void setLayoutDocument(const HLayoutDoc& document, hmi::model::ConfigNode* config);
    HLayoutDoc layoutDocument() const { return m_document; }
    void clearLayoutDocument();
    void setShowLabels(bool show) { m_showLabels = show; }
    // Nothing for a null target.
    void renderTo(QPixmap* target);
    // Filling the highlighted pane reads the first open file's configuration and throws
    // the model's exception when no file is open.
    void drawLayout(QPaintDevice* device);

    // The short text of a pane, empty for none.
    static QString labelText(const HLayoutDoc& document, const LayoutItemRecord& record);
    // The frame's height-to-width factor and the share of the spare width left of it.
    static constexpr float aspectFactor = 1.5f;
    static constexpr float centringFraction = 0.5f;
    static constexpr int largestPointSize = 12;
    static const char labelFamily[];

public slots:
    void setHighlightedPane(int paneId);

signals:
    void pressed(hmi::layout::LayoutSheetWidget* widget);
    void doubleClicked(hmi::layout::LayoutSheetWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void drawNode(QPainter& painter, const LayoutSplitNode& node, const QRect& rect);
    void drawLabel(QPainter& painter, const QString& label, const QRect& rect);

    HLayoutDoc m_document;
    int m_highlightedPane = 0;
    QFont m_labelFont;
    bool m_showLabels = true;
};

// Draws the document for the configuration into the target with the palette.
void buildLayoutWidget(const HLayoutDoc& document, hmi::model::ConfigNode* config, QPixmap* target,
                       const QPalette& palette, bool showLabels);

} // namespace hmi::layout
