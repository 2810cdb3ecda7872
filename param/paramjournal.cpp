#include "param/paramjournal.h"

#include "base/exception.h"
#include "base/logger.h"
#include "param/param.h"
#include "param/param_p.h"
#include "param/xmlcontext.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace hmi::param {

namespace {

struct Journals
{
    // In opening order, so that recording runs in the same order in every run.
    std::vector<std::unique_ptr<ParamJournal>> table;
    bool suspended = false;
    bool restoring = false;
};

Journals& journals()
{
    static Journals data;
    return data;
}

ParamJournal* find(const Param* root)
{
    for (const auto& journal : journals().table)
        if (journal->root() == root)
            return journal.get();
    return nullptr;
}

ParamJournal* require(const Param* root, const char* operation)
{
    if (ParamJournal* journal = find(root))
        return journal;
    throw Exception(QCoreApplication::translate("hmi::param::ParamJournal", "%1: %2 has no change journal")
                        .arg(QLatin1String(operation), root ? root->path() : QString()),
                    InternalError);
}

const char paramjournalEscapedMark[] = " escapedTexts=\"1\"";

// Nodes a commit's walks found outside a journal's subtree, so that the next walks stop
// there. It may forget a node (a later one of the same slot takes its place): a walk then
// only goes further up. A change of many nodes (points following their view) queues tens
// of thousands of them, each leaf and stamp with a parent of its own: a slot per address
// costs a fraction of a growing table of every parent met.
class ParamjournalOutsideMemo
{
public:
    bool contains(const Param* node) const { return m_slots[slotOf(node)] == node; }
    void insert(const Param* node) { m_slots[slotOf(node)] = node; }

private:
    static constexpr int slotBits = 8;
    static size_t slotOf(const Param* node)
    {
        // Fibonacci hashing of the address; the low bits of aligned pointers carry nothing.
        const auto key = std::uint64_t(reinterpret_cast<std::uintptr_t>(node));
        return size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - slotBits));
    }

    std::array<const Param*, size_t(1) << slotBits> m_slots{};
};

} // namespace

// The journal's own forms, named outside the anonymous namespace because the history
// holds them.
namespace journalforms {

// A text the journal wrote, with the place of every element in it. The text is what the
// document writer makes of the nodes' elements; elements are listed in document order,
// each with the index that follows its subtree, so that a subtree is one run of the list.
class ParamJournalText
{
public:
    struct Element
    {
        int start;  // the '<' of the start tag
        int end;    // past the end tag (or the start tag that closes itself)
        int next;   // the index after the element's subtree
        int parent; // -1 for the top element
    };

    // Indexes bytes; false when they are not the one element this writer makes.
    bool assign(QByteArray bytes)
    {
        std::vector<Element> elements;
        if (!scan(bytes, elements) || elements.empty() || elements.front().next != int(elements.size()))
            return false;
        const Element top = elements.front();
        if (top.start != 0 || top.end != bytes.size()) {
            bytes = bytes.mid(top.start, top.end - top.start);
            for (Element& e : elements) {
                e.start -= top.start;
                e.end -= top.start;
            }
        }
        m_text = std::move(bytes);
        m_elements = std::move(elements);
        m_absent.clear();
        m_placed.clear();
        return true;
    }

    // The text as it stands when it cannot be indexed: it is then only ever taken whole.
    void setWhole(const QByteArray& bytes)
    {
        if (assign(bytes))
            return;
        m_text = bytes;
        m_elements.clear();
        m_absent.clear();
        m_placed.clear();
    }

    // Room for the values of many edits to grow in place, in a text of its own: the
    // first edit after a state was taken then copies nothing, and resize() alone would
    // reallocate the whole text at each growth.
    void makeRoom(int growth = 0)
    {
        const int size = int(m_text.size());
        if (!m_text.isDetached() || m_text.capacity() < size + growth + size / 16)
            m_text.reserve(size + std::max(growth, 0) + size / 8 + 256);
    }
    // The text as a copy of its own, for a holder that keeps it while this one changes.
    QByteArray copyOfText() const { return QByteArray(m_text.constData(), m_text.size()); }

    // Nodes found to have no element in the text (values that stored files leave out): a
    // commit that changes one of them and leaves it out again need not look for it. Kept
    // while only elements without children are replaced, which cannot bring one in.
    bool isKnownAbsent(const Param* node) const { return m_absent.contains(node); }
    void noteAbsent(const Param* node) { m_absent.insert(node); }

    // Where earlier commits found nodes' elements, kept on the same terms as the nodes
    // known to be absent: an edit finds its leaf without searching its ancestors' children
    // again. A place is only a guess until its tag and parent are checked: a node's
    // address may since name another node.
    int placeOf(const Param* node) const { return m_placed.value(node, -1); }
    void notePlace(const Param* node, int index) { m_placed.insert(node, index); }
    int parentOf(int index) const { return m_elements[size_t(index)].parent; }

    // The first child of the element whose tag is name, searched in place order.
    int childTagged(int parent, const char* name, int size) const
    {
        for (int c = parent + 1; c < m_elements[size_t(parent)].next; c = m_elements[size_t(c)].next)
            if (tagIs(c, name, size))
                return c;
        return -1;
    }
    bool tagIs(int index, const char* name, int size) const
    {
        const int start = m_elements[size_t(index)].start + 1;
        const int after = start + size;
        return after < m_text.size() && std::memcmp(m_text.constData() + start, name, size_t(size)) == 0
               && isTagEnd(m_text.at(after));
    }

    const QByteArray& text() const { return m_text; }
    bool isEmpty() const { return m_elements.empty(); }
    QByteArray elementText(int index) const
    {
        const Element& e = m_elements[size_t(index)];
        return m_text.mid(e.start, e.end - e.start);
    }
    // Whether text, past the document type line it may start with, is that element's text.
    bool elementIs(int index, const QByteArray& text) const
    {
        int from = 0;
        if (text.startsWith("<!")) {
            from = text.indexOf('\n') + 1;
            if (from == 0)
                return false;
        }
        const Element& e = m_elements[size_t(index)];
        return e.end - e.start == text.size() - from
               && std::memcmp(m_text.constData() + e.start, text.constData() + from, size_t(text.size() - from)) == 0;
    }
    // Whether the texts of the element's document are escaped (a mark on the top element).
    bool isEscaped() const { return !m_elements.empty() && startTag(0).contains(paramjournalEscapedMark); }

    // The element at the path of tags below the top one, or -1.
    int find(const std::vector<QByteArray>& path) const
    {
        if (m_elements.empty())
            return -1;
        int at = 0;
        for (const QByteArray& name : path) {
            int found = -1;
            for (int c = at + 1; c < m_elements[size_t(at)].next; c = m_elements[size_t(c)].next) {
                if (tagIs(c, name)) {
                    found = c;
                    break;
                }
            }
            if (found < 0)
                return -1;
            at = found;
        }
        return at;
    }

    // The element's children, in order.
    std::vector<int> children(int index) const
    {
        std::vector<int> result;
        for (int c = index + 1; c < m_elements[size_t(index)].next; c = m_elements[size_t(c)].next)
            result.push_back(c);
        return result;
    }

    // Where the element's tag stands in the text.
    std::pair<const char*, int> tagSpan(int index) const
    {
        const Element& e = m_elements[size_t(index)];
        int i = e.start + 1;
        while (i < e.end && !isTagEnd(m_text.at(i)))
            ++i;
        return {m_text.constData() + e.start + 1, i - e.start - 1};
    }

    QByteArray tag(int index) const
    {
        const Element& e = m_elements[size_t(index)];
        int i = e.start + 1;
        while (i < e.end && !isTagEnd(m_text.at(i)))
            ++i;
        return m_text.mid(e.start + 1, i - e.start - 1);
    }

    QByteArray startTag(int index) const
    {
        const Element& e = m_elements[size_t(index)];
        return m_text.mid(e.start, tagEnd(m_text, e.start) - e.start);
    }

    // Puts the one element of fragment in the place of the element at index.
    bool replace(int index, const ParamJournalText& fragment)
    {
        if (fragment.m_elements.empty())
            return false;
        const Element old = m_elements[size_t(index)];
        if (fragment.m_elements.size() != 1 || old.next != index + 1) {
            m_absent.clear();
            m_placed.clear();
        }
        const int delta = int(fragment.m_text.size()) - (old.end - old.start);
        const int countDelta = int(fragment.m_elements.size()) - (old.next - index);
        // One move of the text behind the element: QByteArray::replace moves it twice and
        // reallocates, which for a one-value change of a large state was most of a commit.
        const int size = int(m_text.size());
        if (!m_text.isDetached() || m_text.capacity() < size + delta)
            makeRoom(delta);
        if (delta > 0)
            m_text.resize(size + delta);
        char* data = m_text.data();
        std::memmove(data + old.end + delta, data + old.end, size_t(size - old.end));
        std::memcpy(data + old.start, fragment.m_text.constData(), size_t(fragment.m_text.size()));
        if (delta < 0)
            m_text.resize(size + delta);
        if (countDelta == 0) {
            // The usual case, a value: the same elements, shifted. Only the element's
            // ancestors end later; they are its chain of parents.
            for (int a = old.parent; a >= 0; a = m_elements[size_t(a)].parent)
                m_elements[size_t(a)].end += delta;
            for (size_t k = 0; k < fragment.m_elements.size(); ++k) {
                const Element& f = fragment.m_elements[k];
                m_elements[size_t(index) + k] = {f.start + old.start, f.end + old.start, f.next + index,
                                                 f.parent < 0 ? old.parent : f.parent + index};
            }
            if (delta != 0) {
                for (size_t i = size_t(old.next); i < m_elements.size(); ++i) {
                    m_elements[i].start += delta;
                    m_elements[i].end += delta;
                }
            }
            return true;
        }
        std::vector<Element> elements;
        elements.reserve(size_t(int(m_elements.size()) + countDelta));
        for (int i = 0; i < index; ++i) {
            Element e = m_elements[size_t(i)];
            if (e.next > index) { // an ancestor
                e.end += delta;
                e.next += countDelta;
            }
            elements.push_back(e);
        }
        for (const Element& f : fragment.m_elements)
            elements.push_back({f.start + old.start, f.end + old.start, f.next + index,
                                f.parent < 0 ? old.parent : f.parent + index});
        for (size_t i = size_t(old.next); i < m_elements.size(); ++i) {
            Element e = m_elements[i];
            e.start += delta;
            e.end += delta;
            e.next += countDelta;
            if (e.parent >= old.next)
                e.parent += countDelta;
            elements.push_back(e);
        }
        m_elements = std::move(elements);
        return true;
    }

private:
    static bool isTagEnd(char c) { return c == ' ' || c == '/' || c == '>' || c == '\t' || c == '\n' || c == '\r'; }

    bool tagIs(int index, const QByteArray& name) const { return tagIs(index, name.constData(), int(name.size())); }

    // Past the '>' of the tag that starts at start (quoted values may hold anything).
    static int tagEnd(const QByteArray& text, int start)
    {
        char quote = 0;
        for (int i = start + 1; i < text.size(); ++i) {
            const char c = text.at(i);
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return i + 1;
            }
        }
        return -1;
    }

    static int skipPast(const QByteArray& text, int from, const char* marker)
    {
        const int at = text.indexOf(marker, from);
        return at < 0 ? -1 : at + int(std::strlen(marker));
    }

    static bool scan(const QByteArray& text, std::vector<Element>& elements)
    {
        std::vector<int> open;
        int i = 0;
        while (true) {
            i = text.indexOf('<', i);
            if (i < 0)
                break;
            if (i + 1 >= text.size())
                return false;
            const char c = text.at(i + 1);
            if (c == '?') {
                i = skipPast(text, i, "?>");
            } else if (text.mid(i, 4) == "<!--") {
                i = skipPast(text, i, "-->");
            } else if (text.mid(i, 9) == "<![CDATA[") {
                i = skipPast(text, i, "]]>");
            } else if (c == '!') {
                i = tagEnd(text, i);
            } else if (c == '/') {
                const int end = tagEnd(text, i);
                if (end < 0 || open.empty())
                    return false;
                Element& e = elements[size_t(open.back())];
                e.end = end;
                e.next = int(elements.size());
                open.pop_back();
                i = end;
            } else {
                const int end = tagEnd(text, i);
                if (end < 0)
                    return false;
                elements.push_back({i, -1, -1, open.empty() ? -1 : open.back()});
                if (open.empty() && elements.size() > 1)
                    return false; // a second top element
                if (text.at(end - 2) == '/') {
                    elements.back().end = end;
                    elements.back().next = int(elements.size());
                } else {
                    open.push_back(int(elements.size()) - 1);
                }
                i = end;
            }
            if (i < 0)
                return false;
        }
        return open.empty();
    }

    QByteArray m_text;
    std::vector<Element> m_elements;
    QSet<const Param*> m_absent;
    QHash<const Param*, int> m_placed;
};

// One node's element before and after a step, found again by the names from below the
// journal's root (an empty path is the root's whole element).
struct ParamJournalChange
{
    std::vector<QByteArray> path;
    QByteArray before;
    QByteArray after;
    bool escaped; // the texts are escaped, as in a document marked so
};

} // namespace journalforms

namespace {

using journalforms::ParamJournalChange;
using journalforms::ParamJournalText;

// The element of node and its subtree at the persistent level, as the journal keeps it:
// without the marks a document's top element gets.
bool paramjournalWrite(const Param* node, ParamJournalText* out)
{
    out->setWhole(XmlContext::elementBytes(node, XmlContext::Persistent));
    return !out->isEmpty();
}

// The names of the nodes from below root down to node.
std::vector<QByteArray> paramjournalPathOf(const Param* node, const Param* root)
{
    std::vector<QByteArray> path;
    for (const Param* p = node; p && p != root; p = p->parentParam())
        path.push_back(p->objectName().toUtf8());
    std::reverse(path.begin(), path.end());
    return path;
}

// The element of a node of the subtree, as paramjournalWrite writes it, not yet indexed: a
// commit finds most of them unchanged. An element the parent's writer leaves out (nothing
// but a version, unless a list is involved) is not kept: leftOut says so.
QByteArray paramjournalWriteChild(const Param* node, bool* leftOut)
{
    XmlContext::ElementShape shape;
    QByteArray text = XmlContext::elementBytes(node, XmlContext::Persistent, &shape);
    const bool plainParent = node->parentParam()->kind() != Param::ListKind && node->kind() != Param::ListKind;
    const int ownAttributes = node->version() != 1 ? 1 : 0;
    *leftOut = shape.isNull || (plainParent && !shape.hasChildNodes && shape.attributes <= ownAttributes);
    return *leftOut ? QByteArray() : text;
}

// The topmost ancestor of node below root whose writer alters its children's elements
// (its element then changes with theirs, whether they are written or left out), or null.
const Param* paramjournalAlteringAncestor(const Param* node, const Param* root)
{
    const Param* found = nullptr;
    for (const Param* p = node->parentParam(); p && p != root; p = p->parentParam())
        if (p->altersChildXml())
            found = p;
    return found;
}

// The elements of a commit's nodes in the newest text, found as find() finds them by the
// nodes' paths, for the span of one commit (the text does not change meanwhile). The
// nodes of one change share their parents: each parent's element is found once, and the
// children of a parent asked for many are looked up by tag.
class ParamjournalElementLookup
{
public:
    ParamjournalElementLookup(ParamJournalText& text, const Param* root)
        : m_text(text)
        , m_root(root)
    {
    }

    int elementOf(const Param* node)
    {
        if (node == m_root)
            return 0;
        const auto cached = m_elements.constFind(node);
        if (cached != m_elements.constEnd())
            return *cached;
        const Param* parent = node->parentParam();
        const int parentAt = parent ? elementOf(parent) : -1;
        int at = -1;
        if (parentAt >= 0) {
            const QByteArray name = node->objectName().toUtf8();
            const int placed = m_text.placeOf(node);
            if (placed >= 0 && m_text.parentOf(placed) == parentAt && m_text.tagIs(placed, name.constData(), int(name.size()))) {
                at = placed;
            } else {
                at = childNamed(parentAt, name);
                if (at >= 0)
                    m_text.notePlace(node, at);
            }
        }
        m_elements.insert(node, at);
        return at;
    }

private:
    // A parent of up to this many children is searched in its list; a wider one sorted.
    static constexpr int directLookups = 12;
    struct Tag
    {
        const char* data;
        int size;
        int index;
        bool operator<(const Tag& other) const
        {
            const int common = std::min(size, other.size);
            const int order = std::memcmp(data, other.data, size_t(common));
            if (order != 0)
                return order < 0;
            if (size != other.size)
                return size < other.size;
            return index < other.index;
        }
    };
    // A parent asked for fewer children than this in one commit is searched in place
    // order: listing and sorting a wide parent's children costs more than a few searches.
    static constexpr int searchesBeforeListing = 4;
    struct Children
    {
        int searches = 0;
        bool listed = false;
        std::vector<Tag> tags; // in place order, or sorted by tag, then place, when wide
    };

    // The children's tags are listed once a parent is asked for more than a few: a search
    // in the text steps over each child's subtree and compares its tag there, and most
    // nodes a commit of many asks for (derived values) have no element, so each such
    // search passes every child.
    int childNamed(int parentAt, const QByteArray& name)
    {
        Children& children = m_children[parentAt];
        if (!children.listed && ++children.searches <= searchesBeforeListing)
            return m_text.childTagged(parentAt, name.constData(), int(name.size()));
        if (!children.listed) {
            children.listed = true;
            for (int c : m_text.children(parentAt)) {
                const std::pair<const char*, int> span = m_text.tagSpan(c);
                children.tags.push_back({span.first, span.second, c});
            }
            if (children.tags.size() > size_t(directLookups))
                std::sort(children.tags.begin(), children.tags.end());
        }
        const Tag wanted{name.constData(), int(name.size()), -1};
        const auto matches = [&wanted](const Tag& tag) {
            return tag.size == wanted.size && std::memcmp(tag.data, wanted.data, size_t(wanted.size)) == 0;
        };
        if (children.tags.size() <= size_t(directLookups)) {
            for (const Tag& tag : children.tags)
                if (matches(tag))
                    return tag.index;
            return -1;
        }
        const auto it = std::lower_bound(children.tags.begin(), children.tags.end(), wanted);
        return it != children.tags.end() && matches(*it) ? it->index : -1;
    }

    ParamJournalText& m_text;
    const Param* m_root;
    QHash<const Param*, int> m_elements;
    QHash<int, Children> m_children;
};

Param* paramjournalResolve(Param* root, const std::vector<QByteArray>& path)
{
    Param* node = root;
    for (const QByteArray& name : path) {
        node = node->tryChild(QString::fromUtf8(name));
        if (!node)
            return nullptr;
    }
    return node;
}

} // namespace

// --- the history -----------------------------------------------------------------

namespace {

// The elements in which two texts of the subtree differ, as deep as nodes answer for them:
// where the start tags, the children's tags or a part that is no node differ, the element
// itself is the change.
void paramjournalDiff(const ParamJournalText& a, int ia, const ParamJournalText& b, int ib, Param* node,
                      std::vector<QByteArray>& path, bool escaped, std::vector<ParamJournalChange>& out)
{
    const QByteArray before = a.elementText(ia);
    const QByteArray after = b.elementText(ib);
    if (before == after)
        return;
    const auto here = [&] { out.push_back({path, before, after, escaped}); };
    const std::vector<int> ca = a.children(ia);
    const std::vector<int> cb = b.children(ib);
    if (!node || a.startTag(ia) != b.startTag(ib) || ca.size() != cb.size()) {
        here();
        return;
    }
    std::vector<QByteArray> tags;
    for (size_t k = 0; k < ca.size(); ++k) {
        tags.push_back(a.tag(ca[k]));
        if (tags.back() != b.tag(cb[k])) {
            here();
            return;
        }
    }
    std::vector<ParamJournalChange> inner;
    for (size_t k = 0; k < ca.size(); ++k) {
        if (a.elementText(ca[k]) == b.elementText(cb[k]))
            continue;
        Param* child = node->tryChild(QString::fromUtf8(tags[k]));
        if (!child || std::count(tags.begin(), tags.end(), tags[k]) > 1) {
            here();
            return;
        }
        path.push_back(tags[k]);
        paramjournalDiff(a, ca[k], b, cb[k], child, path, escaped, inner);
        path.pop_back();
    }
    if (inner.empty()) {
        here(); // outside the children
        return;
    }
    out.insert(out.end(), inner.begin(), inner.end());
}

// Reads a journal text of one element back into node.
void paramjournalApply(Param* node, const QByteArray& element, bool escaped)
{
    QByteArray bytes = "<journal " + QByteArray(xml::levelAttribute) + "=\""
                       + XmlContext::levelName(XmlContext::Persistent).toLatin1() + '"';
    if (escaped || element.left(element.indexOf('>')).contains(paramjournalEscapedMark))
        bytes += paramjournalEscapedMark;
    bytes += '>' + element + "</journal>";
    XmlContext context;
    context.setContent(bytes);
    // Lists then read their elements by name: an undo re-creates a removed element as
    // what it was, under its name, with its values.
    context.markAsMadeHere();
    ParamSysLocker locker;
    node->fromXml(context.document().documentElement().firstChildElement());
}

} // namespace

struct ParamJournal::History
{
    using ParamJournalChange = journalforms::ParamJournalChange;
    using ParamJournalText = journalforms::ParamJournalText;
    struct Step
    {
        std::vector<ParamJournalChange> changes;
    };
    ParamJournalText newest;
    QByteArray saved;
    std::vector<Step> steps; // oldest first

    // The state before step: state (the state after it) with the step's elements put
    // back as they were. False when the state does not hold the step's elements.
    static bool putBack(const Step& step, ParamJournalText& state)
    {
        for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it) {
            if (it->path.empty()) {
                state.setWhole(it->before);
                continue;
            }
            ParamJournalText before;
            const int at = state.find(it->path);
            if (at < 0 || !before.assign(it->before) || !state.replace(at, before))
                return false;
        }
        return true;
    }

    // The oldest step falls out when the journal is full.
    void push(std::vector<ParamJournalChange> changes)
    {
        if (int(steps.size()) + 1 >= maximumEntries)
            steps.erase(steps.begin());
        steps.push_back({std::move(changes)});
    }
};

ParamJournal::ParamJournal(Param* root)
    : m_serial(nextSerial())
    , m_root(root)
    , m_history(std::make_unique<History>())
{
    paramjournalWrite(m_root, &m_history->newest);
    m_history->newest.makeRoom();
    m_history->saved = m_history->newest.copyOfText();
}

ParamJournal::~ParamJournal() = default;

int ParamJournal::size() const
{
    return int(m_history->steps.size()) + 1;
}

void ParamJournal::record()
{
    const quint64 latest = m_root->latestSerial(true, true);
    if (latest <= m_serial) {
        // Nothing that counts changed since the newest state was taken.
        m_unrecorded = false;
        return;
    }
    m_serial = latest;
    History& h = *m_history;
    ParamJournalText fresh;
    paramjournalWrite(m_root, &fresh);
    m_unrecorded = false;
    if (fresh.text() == h.newest.text())
        return;
    std::vector<ParamJournalChange> changes;
    if (h.newest.isEmpty() || fresh.isEmpty() || h.newest.isEscaped() != fresh.isEscaped()
        || h.newest.tag(0) != fresh.tag(0)) {
        changes.push_back({{}, h.newest.text(), fresh.text(), false});
    } else {
        std::vector<QByteArray> path;
        paramjournalDiff(h.newest, 0, fresh, 0, m_root, path, h.newest.isEscaped(), changes);
    }
    h.newest = std::move(fresh);
    h.newest.makeRoom();
    h.push(std::move(changes));
    emit entriesAdded(m_root);
}

void ParamJournal::recordCommitted(const std::vector<ParamSys::CommittedNode>& committed)
{
    History& h = *m_history;
    // The committed nodes inside the subtree, found by their parents as they were at
    // their commit: a node that a later hook deleted is never read.
    std::vector<const ParamSys::CommittedNode*> inside;
    const Param* parentOutside = nullptr;
    const Param* parentInside = nullptr;
    ParamjournalOutsideMemo outside;
    std::vector<const Param*> walked;
    bool rootCommitted = false;
    for (const ParamSys::CommittedNode& entry : committed) {
        if (entry.node == m_root) {
            rootCommitted = true;
            continue;
        }
        const Param* parent = entry.parent;
        if (!parent || parent == parentOutside)
            continue;
        if (parent != parentInside) {
            // A walk towards the root stops at the first node an earlier walk found
            // outside the subtree: the nodes of one change share most of their ancestors,
            // which are then read once, not once per node.
            bool isInside = false;
            walked.clear();
            for (const Param* p = parent; p; p = p->parentParam()) {
                if (p == m_root) {
                    isInside = true;
                    break;
                }
                if (outside.contains(p))
                    break;
                walked.push_back(p);
            }
            if (!isInside) {
                for (const Param* p : walked)
                    outside.insert(p);
                parentOutside = parent;
                continue;
            }
            parentInside = parent;
        }
        inside.push_back(&entry);
    }
    if (inside.empty() && !rootCommitted)
        return;
    if (rootCommitted || m_unrecorded || h.newest.isEmpty() || h.newest.isEscaped()) {
        record();
        return;
    }

    // A node whose last change is no later than the newest state already stands in it
    // as it is (a reset inside the transaction that changed it, as a file load does):
    // writing it again would only find it equal.
    const quint64 newestSerial = m_serial;
    // Those still in their parents whose content counts (values and lists; a plain node's
    // element is only the sum of its children's). A change of one value of every scan
    // commits hundreds of nodes of wide parents: each such parent's children are sorted
    // once, not hashed one by one.
    QHash<const Param*, std::vector<const Param*>> wideParents;
    std::vector<const ParamSys::CommittedNode*> candidates;
    for (const ParamSys::CommittedNode* entry : inside) {
        const QList<Param*>& siblings = entry->parent->children();
        bool alive = false;
        if (siblings.size() <= 32) {
            alive = siblings.contains(const_cast<Param*>(entry->node));
        } else {
            auto it = wideParents.find(entry->parent);
            if (it == wideParents.end()) {
                std::vector<const Param*> sorted(siblings.begin(), siblings.end());
                std::sort(sorted.begin(), sorted.end());
                it = wideParents.insert(entry->parent, std::move(sorted));
            }
            alive = std::binary_search(it->begin(), it->end(), entry->node);
        }
        if (!alive || !entry->node->isSerialCounted() || entry->node->serial() <= newestSerial)
            continue;
        candidates.push_back(entry);
    }
    // Each node once, at its first place in the commit; counted holds them sorted.
    std::vector<std::pair<const Param*, size_t>> order;
    order.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i)
        order.emplace_back(candidates[i]->node, i);
    std::sort(order.begin(), order.end());
    std::vector<char> first(candidates.size(), 0);
    std::vector<const Param*> counted;
    counted.reserve(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && order[k].first == order[k - 1].first)
            continue;
        first[order[k].second] = 1;
        counted.push_back(order[k].first);
    }
    // Only the topmost: an element holds its descendants'.
    std::vector<const Param*> topmost;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!first[i])
            continue;
        const ParamSys::CommittedNode* entry = candidates[i];
        bool below = false;
        for (const Param* p = entry->parent; p && p != m_root && !below; p = p->parentParam())
            below = std::binary_search(counted.begin(), counted.end(), p);
        if (!below)
            topmost.push_back(entry->node);
        m_serial = std::max(m_serial, entry->node->serial());
    }

    // A node below one whose writer alters its children's elements is written as part of
    // that ancestor's element: its own element may not be in the text as it writes it.
    if (m_root->altersChildXml()) {
        m_serial = 0;
        record();
        return;
    }
    std::vector<const Param*> targets;
    QSet<const Param*> alteringTargets;
    for (const Param* node : topmost) {
        const Param* altering = paramjournalAlteringAncestor(node, m_root);
        if (!altering) {
            targets.push_back(node);
        } else if (!alteringTargets.contains(altering)) {
            alteringTargets.insert(altering);
            targets.push_back(altering);
        }
    }

    std::vector<ParamJournalChange> changes;
    std::vector<ParamJournalText> written;
    ParamjournalElementLookup lookup(h.newest, m_root);
    // The commit's nodes share their ancestors, whose activity each of them asks.
    const ActivityMemo activities;
    for (const Param* node : targets) {
        bool leftOut = false;
        QByteArray text = paramjournalWriteChild(node, &leftOut);
        if (leftOut && h.newest.isKnownAbsent(node))
            continue;
        const int at = lookup.elementOf(node);
        // Left out before and now (a derived leaf, which stored files leave out): none of
        // its ancestors alters its children's elements, so the text stays as it is.
        if (at < 0 && leftOut) {
            h.newest.noteAbsent(node);
            continue;
        }
        // Unchanged: the newest state holds this very text where the node's name says.
        if (at >= 0 && !leftOut && h.newest.elementIs(at, text))
            continue;
        ParamJournalText after;
        if (!leftOut)
            after.setWhole(std::move(text));
        // An element that the newest state does not hold (not written before, or not where
        // its node's name says), or that is left out now: the whole subtree is compared
        // instead.
        if (at < 0 || leftOut || after.isEmpty() || after.isEscaped()
            || after.tag(0) != node->objectName().toUtf8()) {
            m_serial = 0;
            record();
            return;
        }
        QByteArray before = h.newest.elementText(at);
        changes.push_back({paramjournalPathOf(node, m_root), std::move(before), after.text(), false});
        written.push_back(std::move(after));
    }
    if (changes.empty())
        return;
    for (size_t i = 0; i < changes.size(); ++i)
        h.newest.replace(h.newest.find(changes[i].path), written[i]);
    h.push(std::move(changes));
    emit entriesAdded(m_root);
}

void ParamJournal::reset()
{
    m_history->steps.clear();
    // A save resets the journal right after the commits that recorded its state: a newest
    // state that record() would keep as it stands is not written again. Writing the
    // subtree costs as much as the save's own writing, and the save's writing has just
    // found the subtree's newest serial.
    const bool current = !m_unrecorded && !m_history->newest.isEmpty() && subtreeLatestSerial(m_root) <= m_serial;
    m_serial = nextSerial();
    m_unrecorded = false;
    if (!current)
        paramjournalWrite(m_root, &m_history->newest);
    m_history->newest.makeRoom();
    m_history->saved = m_history->newest.copyOfText();
}

bool ParamJournal::isModified() const
{
    return m_history->newest.text() != m_history->saved;
}

bool ParamJournal::undo()
{
    History& h = *m_history;
    if (h.steps.empty())
        return false;
    const History::Step& step = h.steps.back();
    ParamJournalText previous = h.newest;
    if (!h.putBack(step, previous)) {
        logError(QStringLiteral("%1: the undo journal does not hold the state before its last step")
                     .arg(m_root->path()));
        return false;
    }
    // Only the step's nodes are read back, unless the subtree changed unrecorded or a
    // node of the step is not there to read into.
    std::vector<Param*> targets;
    bool whole = m_unrecorded;
    for (const ParamJournalChange& change : step.changes) {
        Param* node = change.path.empty() ? nullptr : paramjournalResolve(m_root, change.path);
        whole = whole || !node;
        targets.push_back(node);
    }
    try {
        if (whole) {
            paramjournalApply(m_root, previous.text(), false);
        } else {
            for (size_t i = 0; i < targets.size(); ++i)
                paramjournalApply(targets[i], step.changes[i].before, step.changes[i].escaped);
        }
    } catch (...) {
        // A half-restored state is neither kept nor recorded: the transaction's
        // changes are rolled back and the history stays as it was.
        ParamSys::discardPending();
        throw;
    }
    m_serial = nextSerial();
    journals().restoring = true;
    bool accepted = false;
    try {
        accepted = ParamSys::deliverNotifications();
    } catch (...) {
        journals().restoring = false;
        throw;
    }
    journals().restoring = false;
    if (accepted) {
        h.newest = std::move(previous);
        h.newest.makeRoom();
        h.steps.pop_back();
        m_unrecorded = false;
        // The newest state is another one now: whoever compares it with the saved
        // state (a file's "needs saving") looks again.
        emit entriesAdded(m_root);
    }
    return accepted;
}

bool ParamJournal::replay()
{
    History& h = *m_history;
    // Every state the journal holds, newest first, then applied oldest first.
    std::vector<QByteArray> states{h.newest.text()};
    ParamJournalText state = h.newest;
    for (auto step = h.steps.rbegin(); step != h.steps.rend(); ++step) {
        if (!History::putBack(*step, state)) {
            logError(QStringLiteral("%1: the journal does not hold the states before its step %2")
                         .arg(m_root->path())
                         .arg(int(h.steps.rend() - step)));
            break;
        }
        states.push_back(state.text());
    }
    std::reverse(states.begin(), states.end());

    // A state the delivery refuses ends the replay; the subtree then goes back to the
    // newest state. Nothing of the replay is recorded.
    struct Restoring
    {
        Restoring() { journals().restoring = true; }
        ~Restoring() { journals().restoring = false; }
    } restoring;
    const auto apply = [this](const QByteArray& text) {
        try {
            paramjournalApply(m_root, text, false);
        } catch (...) {
            ParamSys::discardPending();
            throw;
        }
        return ParamSys::deliverNotifications();
    };
    for (const QByteArray& text : states) {
        if (!apply(text)) {
            apply(h.newest.text());
            return false;
        }
    }
    return true;
}

// --- the journal operations of ParamSys ------------------------------------------

void ParamSys::openJournal(Param* root)
{
    ParamSysLocker locker(false);
    if (find(root))
        return;
    journals().table.push_back(std::make_unique<ParamJournal>(root));
}

void ParamSys::closeJournal(Param* root)
{
    ParamSysLocker locker(false);
    auto& table = journals().table;
    for (auto it = table.begin(); it != table.end(); ++it) {
        if ((*it)->root() == root) {
            table.erase(it);
            return;
        }
    }
    throw Exception(QCoreApplication::translate("hmi::param::ParamJournal", "Closing the change journal of %1: it has none")
                        .arg(root ? root->path() : QString()),
                    InternalError);
}

int ParamSys::journalSize(Param* root)
{
    return require(root, "journalSize")->size();
}

bool ParamSys::isJournalModified(Param* root)
{
    return require(root, "isJournalModified")->isModified();
}

bool ParamSys::connectJournal(Param* root, const QObject* receiver, const char* member)
{
    ParamSysLocker locker(false);
    ParamJournal* journal = require(root, "connectJournal");
    return bool(QObject::connect(journal, SIGNAL(entriesAdded(hmi::param::Param*)), receiver, member,
                                 Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection)));
}

void ParamSys::resetJournal(Param* root)
{
    ParamSysLocker locker(false);
    require(root, "resetJournal")->reset();
}

Param* ParamSys::setJournalPaused(Param* node, bool paused, bool searchAncestors)
{
    ParamSysLocker locker(false);
    ParamJournal* journal = find(node);
    if (!journal && node && searchAncestors) {
        const Param* top = node->root();
        for (const Param* p = node->parentParam(); p && p != top && !journal; p = p->parentParam())
            journal = find(p);
    }
    if (!journal)
        return nullptr;
    if (!paused && journal->isPaused()) {
        journal->setPaused(false);
        journal->record();
    } else {
        journal->setPaused(paused);
    }
    return journal->root();
}

bool ParamSys::undo(Param* root)
{
    ParamSysLocker locker(false);
    return require(root, "undo")->undo();
}

bool ParamSys::replayJournal(Param* root)
{
    ParamSysLocker locker(false);
    return require(root, "replay")->replay();
}

void ParamSys::setJournalsSuspended(bool suspended)
{
    ParamSysLocker locker(false);
    Journals& data = journals();
    if (!suspended && data.suspended)
        for (const auto& journal : data.table)
            journal->record();
    data.suspended = suspended;
}

void ParamSys::recordJournals(const std::vector<CommittedNode>& committed)
{
    Journals& data = journals();
    if (data.restoring)
        return;
    for (const auto& journal : data.table) {
        // What happens meanwhile is caught up by one comparison of the whole subtree.
        if (data.suspended || journal->isPaused())
            journal->noteUnrecorded();
        else
            journal->recordCommitted(committed);
    }
}

} // namespace hmi::param
