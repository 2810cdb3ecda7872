/*
 * Draws a one-sheet layout as nested outlines with a short label in each pane. The document is
 * copied, its split tree normalised and its scans fitted where possible; drawLayout then derives a
 * frame from the device height and drawNode divides it recursively down to the leaves. At a leaf
 * the pane id leads to the item record, labelText turns that into text and drawLabel finds a font
 * size for it. Anything but a single sheet comes out as an empty frame.
 */
#include "layout/layoutsheetwidget.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/palettetheme.h"
#include "layout/itemstatemerge.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/state/viewenums.h"
#include "param/paramsys.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace hmi::layout {

namespace {

// Must equal the context written out in the QT_TRANSLATE_NOOP marks below: translate() looks texts
// up under it and gives back the source text when it finds none.
constexpr char labelContext[] = "hmi::layout::LayoutSheetWidget";

// Items other than the 2D views, by kind: their pane label.
const QHash<QString, const char*>& kindLabels()
{
    static const QHash<QString, const char*> labels = {
        {QStringLiteral("LayoutItemDefault"), QT_TRANSLATE_NOOP("hmi::layout::LayoutSheetWidget", "E")},
        {QStringLiteral("LayoutItemSummary"), QT_TRANSLATE_NOOP("hmi::layout::LayoutSheetWidget", "Sum")},
        {QStringLiteral("LayoutItemMeasurement"), QT_TRANSLATE_NOOP("hmi::layout::LayoutSheetWidget", "Meas")},
        {QStringLiteral("LayoutItemModel3D"), QT_TRANSLATE_NOOP("hmi::layout::LayoutSheetWidget", "3D")},
        {QStringLiteral("LayoutItemAcquisition"), QT_TRANSLATE_NOOP("hmi::layout::LayoutSheetWidget", "Acq")},
    };
    return labels;
}
// Those items showing their second content.
constexpr char secondContentLabel[] = QT_TRANSLATE_NOOP("hmi::layout::LayoutSheetWidget", "Alt");
// Views whose content is the scan itself, by scan kind.
constexpr char scanKind0Label[] = QT_TRANSLATE_NOOP("hmi::layout::LayoutSheetWidget", "S");
constexpr char scanKind1Label[] = QT_TRANSLATE_NOOP("hmi::layout::LayoutSheetWidget", "Lin");

QString sheetWidgetText(const char* text)
{
    return QCoreApplication::translate(labelContext, text);
}

// Runs through all records without stopping, so the last one wins when two name the same pane. The
// result points into sheet.items and is null when no record has the id.
const LayoutItemRecord* recordOfPane(const LayoutSheet& sheet, int paneId)
{
    const LayoutItemRecord* found = nullptr;
    for (const LayoutItemRecord& record : sheet.items) {
        if (record.paneId == paneId)
            found = &record;
    }
    return found;
}

} // namespace

const char LayoutSheetWidget::labelFamily[] = "Sans Serif";

LayoutSheetWidget::LayoutSheetWidget(QWidget* parent) : QWidget(parent), m_labelFont(QLatin1String(labelFamily))
{
    m_labelFont.setItalic(false);
}

LayoutSheetWidget::~LayoutSheetWidget() = default;

// Changes the member copy and leaves the caller's document alone. The first().first() access needs
// a single sheet, so other documents are stored as they come.
void LayoutSheetWidget::setLayoutDocument(const HLayoutDoc& document, hmi::model::ConfigNode* config)
{
    m_document = document;
    if (m_document.isSingleSheet()) {
        normaliseSplitTree(m_document.windows.first().first().root);
        // The picture shows the layout on this file's scans: a layout that does not fit keeps
        // its stored scans, which is all a picture needs.
        try {
            hmi::param::ParamSysLocker locker;
            m_document.reorderScanIds(0, config);
        } catch (const Exception& e) {
            logWarning(QStringLiteral("Layout picture: the scans were not fitted: %1").arg(e.message()));
        }
    }
    update();
}

void LayoutSheetWidget::clearLayoutDocument()
{
    m_highlightedPane = 0;
    m_document.clear();
    update();
}

void LayoutSheetWidget::setHighlightedPane(int paneId)
{
    m_highlightedPane = paneId;
    update();
}

void LayoutSheetWidget::renderTo(QPixmap* target)
{
    if (!target || target->isNull())
        return;
    target->fill(palette().color(QPalette::Active, QPalette::Base));
    drawLayout(target);
}

void LayoutSheetWidget::drawLayout(QPaintDevice* device)
{
    QPainter painter(device);
    QPen pen(palette().color(QPalette::Active, QPalette::Text), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    const int width = device->width();
    const int height = device->height();
    // The frame is 1.5 times as wide as high: a 66 x 44 device gives width 66 and left 0, a 100 x
    // 44 one left 17. For 16 x 16 the width is 24 and left is -4, so the outer side lines fall
    // outside the image.
    const int frameWidth = int(float(height) * aspectFactor);
    const int left = int((float(width) - float(height) * aspectFactor) * centringFraction);
    // A one-pixel pen draws the far lines at left + width and top + height; one less in height
    // keeps the bottom line in the last row.
    const QRect frame(left, 0, frameWidth - 1, height - 1);
    if (m_document.isSingleSheet())
        drawNode(painter, m_document.windows.first().first().root, frame);
    else
        painter.drawRect(frame);
    painter.end();
}

// A split outlines itself and hands each part a share of its rectangle; a leaf is filled if
// highlighted, outlined and labelled. Neighbours share one line, as the first part's far line
// falls where the second begins. Sizes adding up to 0 would mean a division by zero, so they leave
// just the outline.
void LayoutSheetWidget::drawNode(QPainter& painter, const LayoutSplitNode& node, const QRect& rect)
{
    if (!node.children.empty()) {
        painter.drawRect(rect);
        // Sizes are summed wide: they come from files.
        qint64 total = 0;
        for (const LayoutSplitChild& child : node.children)
            total += child.size;
        if (node.children.size() < 2 || total == 0)
            return;
        const double first = double(node.children[0].size);
        if (node.orientation == 1) {
            // Rounded down, with the second part taking the rest so that no row is lost: sizes 300
            // and 100 in a height of 43 give 32 and 11.
            const int h1 = int(first * rect.height() / double(total));
            drawNode(painter, node.children[0].node, QRect(rect.left(), rect.top(), rect.width(), h1));
            drawNode(painter, node.children[1].node,
                     QRect(rect.left(), rect.top() + h1, rect.width(), rect.height() - h1));
        } else if (node.orientation == 2) {
            const int w1 = int(first * rect.width() / double(total));
            drawNode(painter, node.children[0].node, QRect(rect.left(), rect.top(), w1, rect.height()));
            drawNode(painter, node.children[1].node,
                     QRect(rect.left() + w1, rect.top(), rect.width() - w1, rect.height()));
        }
        return;
    }
    if (node.id == m_highlightedPane) {
        // The fill comes first because the outline and the label go on top of it. A missing
        // configuration gets the cyan tint, like every kind value but 2.
        hmi::param::ParamSysLocker locker;
        model::FileNode* file = model::FilesSection::firstFile();
        model::ConfigNode* config = file ? file->config() : nullptr;
        const bool second = config && int(config->configurationKind()->value()) == 2;
        painter.fillRect(rect, (second ? greenTintPalette : cyanTintPalette).brush(QPalette::Base));
    }
    painter.drawRect(rect);
    if (!m_showLabels)
        return;
    const LayoutItemRecord* record = recordOfPane(m_document.windows.first().first(), node.id);
    if (record)
        drawLabel(painter, labelText(m_document, *record), rect);
}

// Joins three parts, each of which may be missing: the kind or view name, a mark for the mode and
// the scan number. For a view with content 0, scan kind 0, the second mode name and scan index 2,
// a multi-scan layout gives an untranslated "S", the arrow and "3".
QString LayoutSheetWidget::labelText(const HLayoutDoc& document, const LayoutItemRecord& record)
{
    QString text;
    const auto known = kindLabels().constFind(record.itemKind);
    if (known != kindLabels().constEnd()) {
        const bool own = record.itemKind == QLatin1String("LayoutItemDefault");
        text = sheetWidgetText(!own && record.contentId == 2 ? secondContentLabel : known.value());
    } else if (record.contentId == 0) {
        // No file, or an index without an entry, gives -1, which matches neither label and leaves
        // the text empty so far.
        const int scanKind = document.files.isEmpty()
            ? -1
            : document.files.first().scanKinds.value(record.scanIndex, -1);
        if (scanKind == 0)
            text = sheetWidgetText(scanKind0Label);
        else if (scanKind == 1)
            text = sheetWidgetText(scanKind1Label);
    } else if (record.contentId > 0) {
        text = model::viewKindName(record.contentId);
    }
    if (!record.state.isNull()) {
        const QDomElement unit = record.state.documentElement().firstChildElement(QLatin1String(ItemStateNames::mode));
        if (!unit.isNull()) {
            const QString value = unit.attribute(QLatin1String(ItemStateNames::value));
            const QStringList& names = modeValueNames();
            if (names.size() > 1 && value == names.at(1))
                text += QChar(0x21D3);
            else if (!names.isEmpty() && value == names.at(0))
                text += QLatin1Char('%');
        }
    }
    if (known == kindLabels().constEnd() && document.kind == HLayoutDoc::MultiScanLayout && record.scanIndex != -1)
        text += QString::number(qint64(record.scanIndex) + 1); // a layout file may give the largest int
    return text;
}

void LayoutSheetWidget::drawLabel(QPainter& painter, const QString& label, const QRect& rect)
{
    if (label.isEmpty())
        return;
    const int w = rect.width();
    const int h = rect.height();
    // Starts from the smaller side, at most 12, and the loops below count down until the text
    // fits. An empty rectangle gives 0 or less, which is no valid point size.
    int size = std::min(std::min(w, h), largestPointSize);
    if (size <= 0)
        return;
    QFont font = m_labelFont;
    font.setPointSize(size);
    painter.setFont(font);
    // A pane taller than wide gets its characters one below the other. Just the first character is
    // measured against the width, and at 2 points the search ends whether the text fits or not.
    if (w < h) {
        const int count = label.size();
        for (;;) {
            const QFontMetrics metrics = painter.fontMetrics();
            if (size <= 2 || (metrics.height() * count < h && metrics.horizontalAdvance(label.at(0)) < w))
                break;
            font.setPointSize(--size);
            painter.setFont(font);
        }
        const QFontMetrics metrics = painter.fontMetrics();
        const int lineHeight = metrics.height();
        for (int i = 0; i < count; ++i) {
            const int x = rect.left() + (w - metrics.horizontalAdvance(label.at(i))) / 2;
            // drawText takes the baseline, hence the added ascent. With h 43 and three lines of
            // 10, the lines start 6, 16 and 26 below the top.
            const int y = rect.top() + (h - lineHeight * count) / 2 + lineHeight * i + metrics.ascent();
            painter.drawText(x, y, QString(label.at(i)));
        }
        return;
    }
    for (;;) {
        const QFontMetrics metrics = painter.fontMetrics();
        if (size <= 2 || (metrics.height() <= h && metrics.horizontalAdvance(label) <= w))
            break;
        font.setPointSize(--size);
        painter.setFont(font);
    }
    const QFontMetrics metrics = painter.fontMetrics();
    const int x = rect.left() + (w - metrics.horizontalAdvance(label)) / 2;
    const int y = rect.top() + (h - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(x, y, label);
}

// Exceptions must not leave a Qt event handler, so the model's end here, after drawLayout's
// painter was closed by its destructor. renderTo has no such catch and passes them to its caller.
void LayoutSheetWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    try {
        drawLayout(this);
    } catch (const Exception& e) {
        // Without an open file the highlight has no palette; the picture stays as drawn.
        logError(QStringLiteral("Layout picture: %1").arg(e.message()));
    }
}

void LayoutSheetWidget::mousePressEvent(QMouseEvent* event)
{
    emit pressed(this);
    event->ignore();
}

void LayoutSheetWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit doubleClicked(this);
    event->ignore();
}

void buildLayoutWidget(const HLayoutDoc& document, hmi::model::ConfigNode* config, QPixmap* target,
                       const QPalette& palette, bool showLabels)
{
    LayoutSheetWidget widget;
    // Has to come before renderTo, which takes the background and line colours from the widget's
    // palette.
    widget.setPalette(palette);
    widget.setLayoutDocument(document, config);
    widget.setShowLabels(showLabels);
    widget.renderTo(target);
}

} // namespace hmi::layout
