// The dependency listing of the parameter debug window: a DOT graph description that the
// listing viewer (xdot) lays out, one line per node, one per edge.

#include "base/logger.h"
#include "param/param.h"
#include "widgets/debug/paramdebugwindow.h"

namespace hmi::widgets {

namespace {

// Walks the parameter graph depth first from one node and turns what it meets into text lines.
// graphListing frames the result, while collectGraph recurses and carries the chain of nodes on
// the current path. Node lines and edge lines share identifiers made from node addresses, so the
// nodes must stay alive and unchanged for the whole walk; listGraph holds the tree lock around it.
constexpr char graphGraphHeader[] = "digraph parameters {";
constexpr char graphGraphFooter[] = "}";
constexpr char graphIdPrefix[] = "n";
constexpr char graphNodeLabelStart[] = " [label=\"";
constexpr char graphLabelSeparator[] = "\\n";
constexpr char graphNodeLineEnd[] = "\"];";
constexpr char graphEdgeArrow[] = " -> ";
constexpr char graphEdgeLineEnd[] = ";";

// The address in hexadecimal after a letter, so a node at 0x7f10 becomes n7f10; a bare 7f10 would
// not be a valid DOT identifier.
QString graphNodeId(const hmi::param::Param* node)
{
    return QLatin1String(graphIdPrefix) + QString::number(quintptr(node), 16);
}

// A text inside a DOT string: backslashes and quotes escaped, line breaks as \n.
QString graphQuotedLabelText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            escaped += QLatin1Char('\\');
        if (c == QLatin1Char('\n')) {
            escaped += QLatin1String("\\n");
            continue;
        }
        // Dropping the carriage return makes a CR LF pair give one line break in the label.
        if (c == QLatin1Char('\r'))
            continue;
        escaped += c;
    }
    return escaped;
}

// A kind without a name still gets a readable label: 12 would give Param::Kind(12).
QString graphKindText(int kind)
{
    const QString name = hmi::param::Param::kindName(kind);
    if (!name.isEmpty())
        return name;
    return QStringLiteral("%1(%2)").arg(QStringLiteral("Param::Kind")).arg(kind);
}

QString graphNodeLine(const hmi::param::Param* node)
{
    return graphNodeId(node) + QLatin1String(graphNodeLabelStart) + graphQuotedLabelText(graphKindText(node->kind())) +
           QLatin1String(graphLabelSeparator) + graphQuotedLabelText(node->infoText()) + QLatin1String(graphLabelSeparator) +
           graphQuotedLabelText(node->path()) + QLatin1String(graphNodeLineEnd);
}

QString graphEdgeLine(const hmi::param::Param* from, const hmi::param::Param* to)
{
    return graphNodeId(from) + QLatin1String(graphEdgeArrow) + graphNodeId(to) + QLatin1String(graphEdgeLineEnd);
}

} // namespace

QStringList ParamDebugWindow::graphListing(hmi::param::Param* start, bool observers, int maximumDepth)
{
    QStringList lines{QLatin1String(graphGraphHeader)};
    QList<hmi::param::Param*> chain;
    lines += collectGraph(start, chain, observers, 0, maximumDepth);
    // A node reached along two paths yields identical lines twice. The first of each is kept, so
    // the header stays on top, and the footer is added afterwards.
    lines.removeDuplicates();
    lines << QLatin1String(graphGraphFooter);
    return lines;
}

QStringList ParamDebugWindow::collectGraph(hmi::param::Param* node, QList<hmi::param::Param*>& chain,
                                           bool observers, int level, int remainingDepth)
{
    // A node already on the chain closes a cycle and ends the recursion; the caller has written
    // the edge to it by then.
    if (!node || chain.lastIndexOf(node) >= 0)
        return {};
    QStringList lines{graphNodeLine(node)};
    chain.append(node);
    // Depth 0 gives the node's line alone, so a maximum depth of 1 lists the start node and its
    // direct neighbours.
    if (remainingDepth != 0) {
        const QVector<hmi::param::Param*> neighbours = observers ? node->observers() : node->dependencies();
        for (hmi::param::Param* neighbour : neighbours) {
            logDebug(QString(2 * (level + 1), QLatin1Char('+')) +
                     QStringLiteral("\"%1\"").arg(hmi::param::relativePathTo(neighbour, node)));
            // The arrow runs from the neighbour to the node in both modes.
            lines << graphEdgeLine(neighbour, node);
            lines += collectGraph(neighbour, chain, observers, level + 1, remainingDepth - 1);
        }
    }
    Q_ASSERT(!chain.isEmpty() && chain.last() == node);
    // Leaving the chain lets another branch visit this node again; only its own descendants must
    // not.
    chain.removeLast();
    return lines;
}

} // namespace hmi::widgets
