/*
 * Builds an HTML summary of one file's configuration and shows it in a read-only text view that
 * fills the item. A change in the bound file, its configuration or the watched preferences only
 * sets a dirty flag and asks for a repaint; the next paint rebuilds the text through refresh() and
 * buildText(). Free functions turn most sections into (depth, text) lines, which renderLines()
 * draws as a tree. Text stays plain until the functions that make the HTML lines escape it.
 */
#include "layout/layoutitemsummary.h"

#include "base/exception.h"
#include "base/logger.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutkinds.h"
#include "layout/stlayoutcontext.h"
#include "model/config/configchecks.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/rootsection.h"
#include "param/leaf.h"
#include "param/valueleaf.h"
#include "param/param.h"
#include "param/paramsys.h"
#include "param/prefsleaves.h"

#include <QEvent>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace hmi::layout {

using hmi::param::Leaf;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

constexpr QChar branchMark(0x251C); // ├
constexpr QChar lastMark(0x2514);   // └
constexpr char separator[] = ": ";

// Called by the functions that wrap text in HTML, so their callers pass plain text. Text escaped
// beforehand would show its entities on screen.
QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// The leaf that presents node's value: its display holder (in the units of the
// preferences) where it has one.
const Leaf* shownLeaf(const Param* node)
{
    // The cast gives null for a null node as well as for a node that is no leaf, so callers need
    // no test of their own.
    const auto* leaf = dynamic_cast<const Leaf*>(node);
    if (!leaf)
        return nullptr;
    // A holder that is missing or is no leaf leaves the leaf to present itself.
    const auto* holder = dynamic_cast<const Leaf*>(leaf->holder());
    return holder ? holder : leaf;
}

// The rounded text of the leaf that shownLeaf() picks; a node that is no leaf answers with its
// label, and null with an empty string.
QString valueOf(const Param* node)
{
    if (const Leaf* leaf = shownLeaf(node))
        return leaf->roundedText();
    return node ? node->label() : QString();
}

QString labelOf(const Param* node)
{
    if (const Leaf* leaf = shownLeaf(node))
        return leaf->displayText();
    return node ? node->label() : QString();
}

// "label: value" of a parameter as the parameter tree shows it.
QString labelled(const Param* node)
{
    // Both texts go into one arg() call, which replaces the markers in a single pass: a label that
    // contains "%2" is left as it is.
    return LayoutItemSummary::tr("%1: %2").arg(labelOf(node), valueOf(node));
}

// The node's validity test; reason gets why it fails.
bool passes(const Param* node, QString& reason)
{
    // Cleared first because callers reuse one string for several nodes; a reason from an earlier
    // node would otherwise survive. A missing node counts as valid.
    reason.clear();
    return !node || node->validate(reason);
}

// The lines of one section as (depth, text); rendered, a line is the last of its group
// when no line of its depth follows before one of a lower depth.
using Lines = std::vector<std::pair<int, QString>>;

QString renderLines(const Lines& lines)
{
    QString text;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int depth = lines[i].first;
        bool last = true;
        // The scan stops at the first shallower line, which closes the group. With depths 0, 1, 1,
        // 0 the first line finds the fourth and gets the branch mark, the second finds the third,
        // the third meets depth 0 and is the last of its group, and the fourth has nothing after
        // it and is last too.
        for (size_t j = i + 1; j < lines.size() && lines[j].first >= depth; ++j) {
            if (lines[j].first == depth) {
                last = false;
                break;
            }
        }
        // There are only two indents: depth 2 is drawn as far in as depth 1, though it still forms
        // a group of its own for the marks.
        text += depth == 0 ? LayoutItemSummary::treeLine(last, lines[i].second)
                           : LayoutItemSummary::treeLineIndented(last, lines[i].second);
    }
    return text;
}

// A scan length in the display unit of the preferences, with its unit.
QString lengthText(const hmi::param::DoubleLeaf& leaf)
{
    // The unit is found by converting a known length: if 25.4 is displayed as 1, the preferences
    // ask for inches. That value then reads "1.000 in"; millimetres get two decimals. The
    // comparison is fuzzy because the conversion is done in floating point.
    const bool inches = qFuzzyCompare(model::displayedLength(&leaf, 25.4), 1.0);
    return LayoutItemSummary::tr("%1 %2")
        .arg(QString::number(model::displayedLength(&leaf, leaf.value()), 'f', inches ? 3 : 2),
             inches ? QStringLiteral("in") : QStringLiteral("mm"));
}

QList<Param*> elementsOf(const Param* list)
{
    return list ? list->children() : QList<Param*>();
}

QString probeLabel(int n)
{
    return LayoutItemSummary::tr("Probe %1").arg(n);
}

QString scanLabel(int n)
{
    return LayoutItemSummary::tr("Scan %1").arg(n);
}

Lines inspectionLines(const model::FileNode& file, const model::ConfigNode& config)
{
    Lines lines;
    if (model::InspectionNode* inspection = config.inspection())
        lines.emplace_back(0, labelled(inspection->inspectionName()));
    // The acquisition time is listed only for a file that holds data.
    if (file.hasData())
        lines.emplace_back(0, labelled(file.acquisitionTime()));
    return lines;
}

Lines partLines(const model::ConfigNode& config)
{
    Lines lines;
    model::PartNode* part = config.part();
    model::PartFeature* item = part ? part->currentItem() : nullptr;
    if (!item)
        return lines;
    // The part's direct children that are leaves, in tree order; other children are passed over
    // and do not count towards the limits below.
    QList<const Leaf*> leaves;
    for (const Param* child : item->children()) {
        if (const auto* leaf = dynamic_cast<const Leaf*>(child))
            leaves << leaf;
    }
    QStringList first;
    // The first four leaves share one line and the fifth gets its own. Of six leaves, the sixth is
    // not shown.
    for (int i = 0; i < leaves.size() && i < 4; ++i)
        first << labelled(leaves.at(i));
    if (!first.isEmpty())
        lines.emplace_back(0, first.join(QStringLiteral(", ")));
    if (leaves.size() > 4)
        lines.emplace_back(0, labelled(leaves.at(4)));
    return lines;
}

Lines encoderLines(const model::ConfigNode& config)
{
    Lines lines;
    model::EncoderSetupNode* encoder = config.encoderSetup();
    QString reason;
    // An encoder that fails its test gives no lines here; buildText() has already put the reason
    // at the top of the summary.
    if (!encoder || !passes(encoder, reason))
        return lines;
    const QString frames = valueOf(encoder->frameCount());
    // A missing data flag counts as not recorded, so the text then speaks of a set-up.
    const bool recorded = config.hasData() && config.hasData()->value();
    lines.emplace_back(0, recorded ? LayoutItemSummary::tr("Encoded acquisition of %1 frames").arg(frames)
                                   : LayoutItemSummary::tr("Encoded set-up of %1 frames").arg(frames));
    return lines;
}

// The lines of probe n (-1 leaves the number out), with the probe's validity problem last.
Lines probeLines(const model::ProbeNode& probe, int n, QString& problem)
{
    Lines lines;
    const QString number = n == -1 ? QString() : QString::number(n);
    const QString caption = valueOf(probe.caption());
    switch (probe.typeCode()) {
    case 0:
        lines.emplace_back(0, LayoutItemSummary::tr("Probe %1: %2").arg(number, caption));
        break;
    case 1:
        lines.emplace_back(0, LayoutItemSummary::tr("Probe %1: %2, linear array").arg(number, caption));
        break;
    // Other type codes add the probe's own label to the number and caption.
    default:
        lines.emplace_back(0, LayoutItemSummary::tr("Probe %1: %2, %3").arg(number, caption, probe.label()));
        break;
    }
    if (probe.elementCountTotal() && probe.elementCountTotal()->value() > 0)
        lines.emplace_back(0, LayoutItemSummary::tr("Elements: %1").arg(probe.elementCountTotal()->value()));
    if (probe.isLocked())
        lines.emplace_back(1, LayoutItemSummary::tr("Locked"));
    // wedge() reports a missing wedge by throwing, and that is an ordinary case with a line of its
    // own. Other exceptions leave this function and end up in refresh(), which shows their message
    // in place of the whole summary.
    try {
        model::WedgeNode* wedge = probe.wedge();
        lines.emplace_back(1, LayoutItemSummary::tr("Wedge: %1").arg(wedge->displayText()));
        QString reason;
        if (!passes(wedge, reason))
            lines.emplace_back(2, LayoutItemSummary::tr("Wedge problem: %1").arg(reason));
    } catch (const model::NoWedgeException&) {
        lines.emplace_back(1, LayoutItemSummary::tr("No wedge"));
    }
    // Only the reason matters here: passes() empties problem first, so it is empty after a probe
    // that passes.
    passes(&probe, problem);
    return lines;
}

Lines scanLines(const model::ScanNode& scan, const Param& entry, int n)
{
    Lines lines;
    const QString first = LayoutItemSummary::tr("%1: %2").arg(scanLabel(n), entry.label());
    const QString rangeLine = LayoutItemSummary::tr("Range: %1").arg(lengthText(scan.range()));
    const QString startLine = LayoutItemSummary::tr("Start: %1").arg(lengthText(scan.rangeStart()));
    const QString probeLine = LayoutItemSummary::tr("Probe: %1").arg(valueOf(&scan.probeRef()));
    // The kind decides which lines follow the heading and in what order. A kind without a case
    // gives no lines at all, not even the heading.
    switch (int(scan.kind().value())) {
    case 1:
        lines.emplace_back(0, first);
        lines.emplace_back(1, scan.modeFlag().value()
                                  ? LayoutItemSummary::tr("Probes: %1").arg(valueOf(&scan.probeRef()))
                                  : probeLine);
        lines.emplace_back(1, startLine);
        lines.emplace_back(1, rangeLine);
        break;
    case 0:
        lines.emplace_back(0, first);
        lines.emplace_back(1, probeLine);
        // The velocity is listed for this one mode only.
        if (scan.mode().value() == 4)
            lines.emplace_back(1, labelled(&scan.velocity()));
        lines.emplace_back(1, startLine);
        lines.emplace_back(1, rangeLine);
        break;
    case 2:
    case 3:
        lines.emplace_back(0, first);
        lines.emplace_back(1, rangeLine);
        // The probes the scan fires, one line each.
        for (const Param* reference : {static_cast<const Param*>(&scan.probeRef()),
                                       static_cast<const Param*>(&scan.secondProbeRef())}) {
            const QString target = valueOf(reference);
            // A reference whose value text is empty gets no line, so such a scan may show one
            // probe or none.
            if (!target.isEmpty())
                lines.emplace_back(1, LayoutItemSummary::tr("Probe: %1").arg(target));
        }
        break;
    default:
        break;
    }
    return lines;
}

} // namespace

LayoutItemSummary::LayoutItemSummary(QWidget* parent)
    : LayoutItem(parent)
{
    m_textView = new QTextEdit(this);
    auto* box = new QVBoxLayout(this);
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_textView);
    m_textView->setReadOnly(true);
    m_textView->setFrameShape(QFrame::NoFrame);
    // This filter catches the view's focus and the one on the viewport catches painting. The two
    // are separate widgets, so eventFilter() needs both installed.
    m_textView->installEventFilter(this);
    // The view covers the item: its viewport's paint is the repaint that rebuilds.
    m_textView->viewport()->installEventFilter(this);
    setKind(layoutKindName(LayoutKind::SummaryItem));
    setFrameKind(layoutKindName(LayoutKind::Frame));
    setTitle(tr("Configuration Summary"));
    // Nothing is built here; the first paint finds the flag set and does it.
    m_dirty = true;
    // The check messages' colour and the values' units follow these two preferences.
    try {
        ParamSysLocker locker;
        // Without a parameter root or a preferences section the item still works, but does not
        // follow changes of the preferences.
        if (model::RootSection* prefs = locker.root() ? model::rootSectionNode() : nullptr) {
            if (hmi::param::BackgroundModeLeaf* background = prefs->uiPalette())
                background->connectChanged(this, SLOT(slotInvalidate()));
            prefs->unitSystem().connectChanged(this, SLOT(slotInvalidate()));
        }
    } catch (const Exception& e) {
        logError(QStringLiteral("LayoutItemSummary: the preferences cannot be watched: ") + e.message());
    }
}

LayoutItemSummary::~LayoutItemSummary()
{
    // Drops the connections to the file, its detail node and its configuration.
    unbindFile();
}

Param* LayoutItemSummary::detailNode() const
{
    return file() ? file()->tryChild(QLatin1String(model::FileNode::Names::detail)) : nullptr;
}

void LayoutItemSummary::bindFile(model::FileNode* file)
{
    try {
        // Unbinding comes first even when the same file is given again; otherwise its signals
        // would be connected twice.
        unbindFile();
        if (file != this->file()) {
            m_file = file;
            m_fileNode = file;
        }
        // Binding no file also empties the stored id. restore() depends on this order and sets the
        // id again afterwards.
        setFileId(file ? file->objectName() : QString());
        if (file) {
            ParamSysLocker locker;
            file->connectChanged(this, SLOT(slotInvalidate()));
            if (Param* detail = detailNode())
                detail->connectChanged(this, SLOT(slotInvalidate()));
            if (model::ConfigNode* config = file->config())
                config->connectSubtreeChanged(this, SLOT(slotInvalidate()));
        }
        // Also needed when no file is bound, so that the next paint clears the old summary.
        slotInvalidate();
    } catch (const Exception& e) {
        logError(QStringLiteral("LayoutItemSummary: the file cannot be shown: ") + e.message());
        showPlainText(QString());
    }
}

void LayoutItemSummary::unbindFile()
{
    model::FileNode* bound = file();
    if (!bound)
        return;
    try {
        ParamSysLocker locker;
        disconnect(bound, nullptr, this, nullptr);
        if (Param* detail = detailNode())
            disconnect(detail, nullptr, this, nullptr);
        if (model::ConfigNode* config = bound->config())
            disconnect(config, nullptr, this, nullptr);
        // Cleared only after the disconnects, because detailNode() finds its node through file().
        // If one of the calls above throws, the pointers stay set.
        m_file = nullptr;
        m_fileNode = nullptr;
    } catch (const Exception& e) {
        logError(QStringLiteral("LayoutItemSummary: unbinding the file failed: ") + e.message());
    }
}

// Does no building itself, so a burst of changes before the next paint costs one rebuild. The
// viewport is updated as well because its paint event is what eventFilter() waits for.
void LayoutItemSummary::slotInvalidate()
{
    m_dirty = true;
    update();
    m_textView->viewport()->update();
}

void LayoutItemSummary::refresh()
{
    if (!m_dirty)
        return;
    // Reset before the build: setting the text makes the view repaint, and that paint must find
    // nothing left to do. A build that fails is likewise not repeated on each paint, but waits for
    // the next slotInvalidate().
    m_dirty = false;
    try {
        showText(buildText());
    } catch (const Exception& e) {
        logError(QStringLiteral("LayoutItemSummary: the summary cannot be built: ") + e.message());
        showText(messageLine(e.message()));
    }
}

void LayoutItemSummary::paintEvent(QPaintEvent* event)
{
    // Costs nothing when the viewport's paint has already rebuilt the text, since refresh()
    // returns at once on a clean flag.
    refresh();
    LayoutItem::paintEvent(event);
}

QString LayoutItemSummary::buildText() const
{
    // Held for the whole build, so that the texts come from one state of the tree.
    // collectCheckMessages() and checkMessageLine() take the lock again meanwhile, so it must
    // allow nesting on one thread.
    ParamSysLocker locker;
    const model::FileNode* bound = this->file();
    if (!bound || !bound->config())
        return QString();
    const model::FileNode& file = *bound;
    const model::ConfigNode& config = *file.config();
    QString reason;
    // A value the configuration refuses gates everything: nothing else means anything then.
    if (config.checkConfiguration(reason) == 0)
        return messageLine(reason);

    QString text;
    const QString sep = QLatin1String(separator);
    // Adds one red line for a node that fails its test, such as "Probe 2: " and the reason. It
    // appends straight to text and overwrites the shared reason, so the order of the calls below
    // is the order on screen.
    const auto problem = [&](const Param* node, const QString& label) {
        if (node && !passes(node, reason))
            text += messageLine(label + sep + reason);
    };
    problem(config.inspection(), tr("Inspection"));
    problem(config.part() ? config.part()->currentItem() : nullptr, tr("Part"));
    problem(config.encoderSetup(), tr("Encoder"));
    problem(config.probes(), tr("Probes"));
    problem(config.scans(), tr("Scans"));
    const QList<Param*> probes = elementsOf(config.probes());
    const QList<Param*> scans = elementsOf(config.scans());
    for (int i = 0; i < probes.size(); ++i)
        problem(probes.at(i), probeLabel(i + 1));
    for (int i = 0; i < scans.size(); ++i)
        problem(scans.at(i), scanLabel(i + 1));

    // The general messages come first, then those asked for by the object name of each probe and
    // scan. The latter get the element's number in front; the names serve only for the lookup.
    QStringList messages = collectCheckMessages(true, QString(), QString());
    for (int i = 0; i < probes.size(); ++i) {
        for (const QString& line : collectCheckMessages(false, probes.at(i)->objectName(), QString()))
            messages << probeLabel(i + 1) + sep + line;
    }
    for (int i = 0; i < scans.size(); ++i) {
        for (const QString& line : collectCheckMessages(false, QString(), scans.at(i)->objectName()))
            messages << scanLabel(i + 1) + sep + line;
    }
    for (const QString& line : messages)
        text += checkMessageLine(line);

    const QString name = file.value().fileName();
    text += sectionHeading(tr("File"));
    // The angle brackets are plain characters here; treeLine() escapes them, so they show on
    // screen and are not taken for a tag.
    text += treeLine(true, name.isEmpty() ? QStringLiteral("<") + tr("unnamed file") + QStringLiteral(">") : name);
    text += sectionHeading(tr("Inspection")) + renderLines(inspectionLines(file, config));
    text += sectionHeading(tr("Part")) + renderLines(partLines(config));
    model::EncoderSetupNode* encoder = config.encoderSetup();
    // The only section whose heading can be absent; the others keep theirs even when they have no
    // lines.
    if (encoder && encoder->mode() && encoder->mode()->isValue1or2())
        text += sectionHeading(tr("Encoder")) + renderLines(encoderLines(config));
    text += sectionHeading(tr("Probes"));
    for (int i = 0; i < probes.size(); ++i) {
        // An element of another type is skipped but still uses up its number. The numbers
        // therefore agree with those in the problem and check lines above.
        if (const auto* probe = dynamic_cast<const model::ProbeNode*>(probes.at(i))) {
            QString probeProblem;
            text += renderLines(probeLines(*probe, i + 1, probeProblem));
            if (!probeProblem.isEmpty())
                text += messageLine(probeProblem);
        }
    }
    text += sectionHeading(tr("Scans"));
    for (int i = 0; i < scans.size(); ++i) {
        // The entry itself goes along with its scan, because the heading line shows the entry's
        // label.
        if (const model::ScanNode* scan = model::scanOf(scans.at(i)))
            text += renderLines(scanLines(*scan, *scans.at(i), i + 1));
    }
    return text;
}

QStringList LayoutItemSummary::collectCheckMessages(bool all, const QString& probeName, const QString& scanName) const
{
    QStringList messages;
    ParamSysLocker locker;
    const model::FileNode* bound = file();
    if (!bound || !bound->checks())
        return messages;
    // The top set counts as expanded from the start, so a group that leads back to it does not
    // open it a second time. The set is made anew for each call, so one call's groups do not block
    // the next.
    QSet<const Param*> expanded{bound->checks()};
    collectFrom(bound->checks()->failingChecks(), all, probeName, scanName, messages, expanded);
    return messages;
}

void LayoutItemSummary::collectFrom(const QList<Param*>& failing, bool all, const QString& probeName,
                                    const QString& scanName, QStringList& messages,
                                    QSet<const Param*>& expandedGroups) const
{
    for (Param* check : failing) {
        if (auto* group = dynamic_cast<model::ConfigCheckSet*>(check)) {
            // A group answers with its own failing members, and only once: a group that
            // holds itself, or one that holds it, ends the walk there.
            if (expandedGroups.contains(group))
                continue;
            expandedGroups.insert(group);
            collectFrom(group->failingChecks(), true, QString(), QString(), messages, expandedGroups);
        } else if (auto* rule = dynamic_cast<model::ConfigCheck*>(check)) {
            // The flag outranks the names, and a probe name outranks a scan name. With the flag
            // off and both names empty, a rule adds nothing.
            if (all)
                messages << rule->messages();
            else if (!probeName.isEmpty())
                messages << rule->probeMessages(probeName);
            else if (!scanName.isEmpty())
                messages << rule->scanMessagesFor(scanName);
        }
    }
}

// Takes finished HTML and does no escaping, so its input has to come from the line functions.
// m_text keeps the same string beside the view.
void LayoutItemSummary::showText(const QString& text)
{
    m_textView->setHtml(text);
    m_text = text;
}

void LayoutItemSummary::showPlainText(const QString& text)
{
    m_textView->setPlainText(text);
    m_text = text;
}

void LayoutItemSummary::showImage(const QString& fileName)
{
    m_textView->clear();
    QImage image(fileName);
    if (image.isNull())
        return;
    const int width = m_textView->width();
    const int height = m_textView->height();
    // Only the width decides whether to shrink. In a view 200 wide, an image of 188 stays as it
    // is, while one of 189 is fitted into 188 by the view's height less 12, with its proportions
    // kept. The lower bound of 1 keeps the target size positive in a view smaller than the margin.
    if (width - 11 <= image.width())
        image = image.scaled(std::max(1, width - 12), std::max(1, height - 12), Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    const QString name = QLatin1String(imageResourceName);
    // The image must be registered under this name before it is inserted, because the document
    // looks it up by that name when it draws.
    m_textView->document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    m_textView->textCursor().insertImage(name);
}

void LayoutItemSummary::restore(const LayoutItemRecord& record, const StLayoutContext& context)
{
    LayoutItem::restore(record, context);
    // The file of the load's context takes precedence; the record's own id is used only when the
    // context names none.
    const QString id = context.fileId.isEmpty() ? record.fileId : context.fileId;
    model::FileNode* found = nullptr;
    if (!id.isEmpty()) {
        try {
            ParamSysLocker locker;
            found = model::FilesSection::openFile(id);
        } catch (const Exception& e) {
            logError(QStringLiteral("LayoutItemSummary: no open file %1: %2").arg(id, e.message()));
        }
    }
    bindFile(found);
    // bindFile() has just replaced the id, with an empty one if no file was found. Setting it
    // again keeps the wanted id, so a later save() writes it back even though the file was not
    // open.
    setFileId(id);
}

void LayoutItemSummary::save(LayoutItemRecord& record)
{
    LayoutItem::save(record);
    record.fileId = fileId();
}

bool LayoutItemSummary::eventFilter(QObject* watched, QEvent* event)
{
    // The view covers the item and takes the focus in its place, so the item is told from here.
    if (watched == m_textView && event->type() == QEvent::FocusIn)
        gotFocus();
    else if (watched == m_textView->viewport() && event->type() == QEvent::Paint)
        refresh();
    // The event is passed on after refresh(), so the viewport then paints the text that was just
    // set.
    return LayoutItem::eventFilter(watched, event);
}

QString LayoutItemSummary::treeLine(bool isLast, const QString& text)
{
    return QStringLiteral("<div>&nbsp;%1&nbsp;%2</div>").arg(QString(isLast ? lastMark : branchMark), escaped(text));
}

QString LayoutItemSummary::treeLineIndented(bool isLast, const QString& text)
{
    // Like treeLine(), with four more leading spaces. They are non-breaking because HTML would
    // collapse ordinary ones.
    return QStringLiteral("<div>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;%1&nbsp;%2</div>")
        .arg(QString(isLast ? lastMark : branchMark), escaped(text));
}

QString LayoutItemSummary::sectionHeading(const QString& text)
{
    return QStringLiteral("<h4>%1</h4>").arg(escaped(text));
}

QString LayoutItemSummary::messageLine(const QString& text)
{
    // Red marks failed validity tests and build errors; messages of the configuration checks go
    // through checkMessageLine() and get another colour.
    return QStringLiteral("<div style=\"color:#d02020\">%1</div>").arg(escaped(text));
}

QString LayoutItemSummary::checkMessageLine(const QString& text)
{
    bool darkBackground = false;
    {
        ParamSysLocker locker;
        model::RootSection* prefs = locker.root() ? model::rootSectionNode() : nullptr;
        hmi::param::BackgroundModeLeaf* mode = prefs ? prefs->uiPalette() : nullptr;
        // The background is judged by its text colour: only fully opaque white counts as dark
        // mode. Any other foreground, or missing preferences, gives the darker amber meant for a
        // light background.
        darkBackground = mode && mode->foreground().rgba() == 0xFFFFFFFFu;
    }
    return darkBackground ? QStringLiteral("<div style=\"color:#ffc040\">%1</div>").arg(escaped(text))
                          : QStringLiteral("<div style=\"color:#b06000\">%1</div>").arg(escaped(text));
}

} // namespace hmi::layout
