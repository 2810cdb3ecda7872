#include "param/paramjournal.h"

#include "base/exception.h"
#include "base/logger.h"
#include "param/param.h"
#include "param/param_p.h"
#include "param/xmlcontext.h"
#include "param/xmlcontext_p.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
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

// A number never handed out before, for a layout of a journal text.
quint64 paramjournalNextLayout()
{
    static std::atomic<quint64> issued{0};
    return issued.fetch_add(1, std::memory_order_relaxed) + 1;
}

// How many nodes ahead a pass over a commit's nodes asks for their memory.
constexpr size_t paramjournalPrefetchDistance = 8;
// How many targets apart the stages of paramjournalPrefetchTargets ask.
constexpr size_t paramjournalPrefetchStage = 3;

} // namespace

// The journal's own forms, named outside the anonymous namespace because the history
// holds them.
namespace journalforms {

// What a commit's walks towards the root found for the nodes they passed (inside a
// journal's subtree, or below a committed node), so that later walks stop there: the
// nodes of one change share most of their ancestors, which are then read once, not once
// per node. It may forget a node (a later one of the same slot takes its place): a walk
// then only goes further up. A change of many nodes (points following their view) queues
// tens of thousands of them, each leaf and stamp with a parent of its own: a slot per
// address costs a fraction of a growing table of every parent met.
class ParamjournalWalkMemo
{
public:
    // Forgets every answer: the slots of another walk's answers stay as they are.
    void forget() { ++m_epoch; }
    // The answer noted for node, or null.
    const bool* find(const Param* node) const
    {
        const Slot& slot = m_slots[slotOf(node)];
        return slot.node == node && slot.epoch == m_epoch ? &slot.answer : nullptr;
    }
    void note(const Param* node, bool answer) { m_slots[slotOf(node)] = {node, m_epoch, answer}; }

private:
    static constexpr int slotBits = 8;
    static size_t slotOf(const Param* node) { return addressSlot(node, 64 - slotBits); }
    struct Slot
    {
        const Param* node;
        quint64 epoch;
        bool answer;
    };

    std::array<Slot, size_t(1) << slotBits> m_slots{};
    quint64 m_epoch = 1;
};

// A set of nodes for the span of one commit, by address: a commit's nodes are told apart
// and looked up once each, where sorting them cost more than the rest of its bookkeeping.
class ParamjournalNodeSet
{
public:
    // Empties the set, with room for count nodes.
    void reset(size_t count)
    {
        const size_t size = halfFullTableSize(count);
        m_slots.assign(size, nullptr);
        m_shift = 64 - __builtin_ctzll(size);
        m_mask = size - 1;
    }
    // False when node is in the set already.
    bool insert(const Param* node)
    {
        const Param** table = m_slots.data();
        for (size_t i = slotOf(node);; i = (i + 1) & m_mask) {
            if (table[i] == node)
                return false;
            if (!table[i]) {
                table[i] = node;
                return true;
            }
        }
    }
    bool contains(const Param* node) const
    {
        const Param* const* table = m_slots.data();
        for (size_t i = slotOf(node);; i = (i + 1) & m_mask) {
            if (table[i] == node)
                return true;
            if (!table[i])
                return false;
        }
    }

private:
    size_t slotOf(const Param* node) const { return addressSlot(node, m_shift); }

    std::vector<const Param*> m_slots;
    int m_shift = 60;
    size_t m_mask = 0;
};

// Which wide parent holds which of its children, as the children lists stood at a
// layout of them (childListsLayout()): a commit of one value of every scan asks it for
// thousands of nodes, commit after commit, while the lists rarely change. Each parent
// has a small table of its own, which stays in the cache while its children are asked in
// a row (one table of every child met spread each commit's questions over megabytes).
class ParamjournalChildIndex
{
public:
    // Forgets every parent when the children lists may have changed since they were read.
    void follow(quint64 layout)
    {
        if (layout == m_layout)
            return;
        m_layout = layout;
        m_tableOf.clear();
        m_tables.clear();
        m_lastParent = nullptr;
    }
    // Whether node is among parent's children; a parent's children are read at its first
    // question.
    bool holds(const Param* parent, const Param* node)
    {
        if (parent != m_lastParent) {
            if (const int* known = m_tableOf.find(parent)) {
                m_last = size_t(*known);
            } else {
                const QList<Param*>& children = parent->children();
                m_last = m_tables.size();
                m_tables.emplace_back().reset(size_t(children.size()));
                for (const Param* child : children)
                    m_tables.back().insert(child);
                m_tableOf.insert(parent, int(m_last));
            }
            m_lastParent = parent;
        }
        return m_tables[m_last].contains(node);
    }

private:
    quint64 m_layout = ~quint64(0);
    NodeMap<int> m_tableOf;
    std::vector<ParamjournalNodeSet> m_tables;
    const Param* m_lastParent = nullptr;
    size_t m_last = 0;
};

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
        forgetLayout();
        m_escaped = startTagHolds(paramjournalEscapedMark);
        return true;
    }

    // The text as it stands when it cannot be indexed: it is then only ever taken whole.
    void setWhole(const QByteArray& bytes)
    {
        if (assign(bytes))
            return;
        m_text = bytes;
        m_elements.clear();
        forgetLayout();
        m_escaped = false;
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
    QByteArray copyOfText()
    {
        settle();
        return QByteArray(m_text.constData(), m_text.size());
    }

    // Nodes found to have no element in the text (values that stored files leave out): a
    // commit that changes one of them and leaves it out again need not look for it. Kept
    // while only elements without children are replaced, which cannot bring one in.
    bool isKnownAbsent(const Param* node) const { return m_absent.find(node) != nullptr; }
    void noteAbsent(const Param* node) { m_absent.insert(node, true); }

    // Where earlier commits found nodes' elements, kept on the same terms as the nodes
    // known to be absent: an edit finds its leaf without searching its ancestors' children
    // again. A place is only a guess until its tag and parent are checked: a node's
    // address may since name another node.
    int placeOf(const Param* node) const
    {
        const int* found = m_placed.find(node);
        return found ? *found : -1;
    }
    void notePlace(const Param* node, int index) { m_placed.insert(node, index); }
    int parentOf(int index) const { return m_elements[size_t(index)].parent; }

    // The first child of the element whose tag is name, searched in place order.
    int childTagged(int parent, const QString& name) const
    {
        for (int c = parent + 1; c < m_elements[size_t(parent)].next; c = m_elements[size_t(c)].next)
            if (tagIs(c, name))
                return c;
        return -1;
    }
    // Whether the element's tag is name, compared without converting it where it is ASCII
    // (a node's name nearly always is).
    bool tagIs(int index, const QString& name) const
    {
        const int size = int(name.size());
        const int start = m_elements[size_t(index)].start + 1;
        // A name's UTF-8 is never shorter than its characters.
        if (start + size >= m_text.size())
            return false;
        const char* bytes = m_text.constData() + start;
        const ushort* chars = reinterpret_cast<const ushort*>(name.constData());
        // Without an early exit: lookups compare many tags, and names are short.
        ushort high = 0;
        bool same = true;
#if defined(__SSE2__)
        // Eight characters at a time, the last eight overlapping the ones before: every
        // load lies within the name and the text (the compiler made no vector code of the
        // loop below, a character took five instructions).
        if (size >= 8) {
            __m128i seen = _mm_setzero_si128();
            __m128i differ = _mm_setzero_si128();
            const auto compare = [&](int at) {
                const __m128i wide = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at));
                seen = _mm_or_si128(seen, wide);
                const __m128i text = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + at));
                differ = _mm_or_si128(differ, _mm_xor_si128(_mm_packus_epi16(wide, wide), text));
            };
            for (int k = 0; k + 8 <= size; k += 8)
                compare(k);
            compare(size - 8);
            high = xmlcontextBeyondAscii(seen) ? 0x80 : 0;
            // Only the low eight bytes hold the packed name.
            same = (_mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) & 0xFF) == 0xFF;
        } else
#endif
            for (int k = 0; k < size; ++k) {
                high |= chars[k];
                same &= bytes[k] == char(chars[k]);
            }
        if (high >= 0x80) {
            const QByteArray utf8 = name.toUtf8();
            return tagIs(index, utf8.constData(), int(utf8.size()));
        }
        return same && isTagEnd(bytes[size]);
    }
    // The children of a wide parent sorted by tag, then place, kept while the elements
    // stay where they are: null until listChildren made them.
    const std::vector<int>* listedChildren(int parent) const
    {
        const auto it = m_listed.constFind(parent);
        return it == m_listed.constEnd() ? nullptr : &*it;
    }
    const std::vector<int>& listChildren(int parent)
    {
        // Each tag found once, not at each of the sort's comparisons.
        struct Tagged
        {
            std::pair<const char*, int> tag;
            int index;
        };
        std::vector<Tagged> tagged;
        for (int c = parent + 1; c < m_elements[size_t(parent)].next; c = m_elements[size_t(c)].next)
            tagged.push_back({tagSpan(c), c});
        std::sort(tagged.begin(), tagged.end(), [](const Tagged& a, const Tagged& b) {
            const std::pair<const char*, int>& x = a.tag;
            const std::pair<const char*, int>& y = b.tag;
            const int order = std::memcmp(x.first, y.first, size_t(std::min(x.second, y.second)));
            if (order != 0)
                return order < 0;
            return x.second != y.second ? x.second < y.second : a.index < b.index;
        });
        std::vector<int> sorted;
        sorted.reserve(tagged.size());
        for (const Tagged& t : tagged)
            sorted.push_back(t.index);
        return *m_listed.insert(parent, std::move(sorted));
    }
    bool tagIs(int index, const char* name, int size) const
    {
        const int start = m_elements[size_t(index)].start + 1;
        const int after = start + size;
        return after < m_text.size() && std::memcmp(m_text.constData() + start, name, size_t(size)) == 0
               && isTagEnd(m_text.at(after));
    }

    const QByteArray& text()
    {
        settle();
        return m_text;
    }
    // Whether the text as it stands is other, compared in place: asked after every edit
    // (a file's "needs saving"), where laying the text out would copy it.
    bool textEquals(const QByteArray& other) const
    {
        int from = 0;
        int at = 0; // in other
        const auto same = [&](const char* data, int size) {
            const bool equal = other.size() - at >= size && std::memcmp(other.constData() + at, data, size_t(size)) == 0;
            at += size;
            return equal;
        };
        for (const auto& [index, value] : m_pending) {
            const Element& e = m_elements[size_t(index)];
            if (!same(m_text.constData() + from, e.start - from) || !same(value.constData(), int(value.size())))
                return false;
            from = e.end;
        }
        return same(m_text.constData() + from, int(m_text.size()) - from) && at == other.size();
    }
    bool isEmpty() const { return m_elements.empty(); }
    int elementCount() const { return int(m_elements.size()); }
    QByteArray elementText(int index) const
    {
        const Element& e = m_elements[size_t(index)];
        const auto own = m_pending.find(index);
        if (own != m_pending.end())
            return own->second;
        auto inner = m_pending.upper_bound(index);
        if (inner == m_pending.end() || inner->first >= e.next)
            return m_text.mid(e.start, e.end - e.start);
        // Values replaced inside the element since the text was laid out: put together.
        QByteArray result;
        int from = e.start;
        for (; inner != m_pending.end() && inner->first < e.next; ++inner) {
            const Element& value = m_elements[size_t(inner->first)];
            result.append(m_text.constData() + from, value.start - from);
            result.append(inner->second);
            from = value.end;
        }
        result.append(m_text.constData() + from, e.end - from);
        return result;
    }
    // Whether text, past the document type line it may start with, is that element's text.
    bool elementIs(int index, const char* text, int size) const
    {
        if (size >= 2 && text[0] == '<' && text[1] == '!') {
            const char* line = static_cast<const char*>(std::memchr(text, '\n', size_t(size)));
            if (!line)
                return false;
            size -= int(line + 1 - text);
            text = line + 1;
        }
        const Element& e = m_elements[size_t(index)];
        const auto pending = m_pending.lower_bound(index);
        if (pending != m_pending.end() && pending->first < e.next) {
            // A value waiting beside the text is compared where it waits.
            if (pending->first == index) {
                const QByteArray& own = pending->second;
                return own.size() == size && std::memcmp(own.constData(), text, size_t(size)) == 0;
            }
            const QByteArray own = elementText(index);
            return own.size() == size && std::memcmp(own.constData(), text, size_t(size)) == 0;
        }
        return e.end - e.start == size && std::memcmp(m_text.constData() + e.start, text, size_t(size)) == 0;
    }
    // Whether the texts of the element's document are escaped (a mark on the top element).
    bool isEscaped() const { return m_escaped; }

    // The element at the path of tags below the top one, or -1.
    int find(const QStringList& path) const
    {
        if (m_elements.empty())
            return -1;
        int at = 0;
        for (const QString& name : path) {
            at = childTagged(at, name);
            if (at < 0)
                return -1;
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
        const auto own = m_pending.find(index);
        if (own != m_pending.end())
            return own->second.left(tagEnd(own->second, 0));
        const Element& e = m_elements[size_t(index)];
        return m_text.mid(e.start, tagEnd(m_text, e.start) - e.start);
    }

    // What a lookup of elements found stands while this stays.
    quint64 layout() const { return m_layout; }

    // Whether bytes are one element that closes itself, as assign() would index them.
    static bool isOneEmptyElement(const char* bytes, int size)
    {
        if (size < 4 || bytes[0] != '<' || bytes[1] == '?' || bytes[1] == '!' || bytes[1] == '/'
            || bytes[size - 2] != '/')
            return false;
        // As written, values quoted with '"' alone and no '>' in them: then the first '>' is
        // the last byte, and an even number of quotes closes every value before it.
        if (std::memchr(bytes, '>', size_t(size - 1)) == nullptr && std::memchr(bytes, '\'', size_t(size)) == nullptr)
            return std::count(bytes, bytes + size, '"') % 2 == 0;
        return tagEnd(bytes, size, 0) == size;
    }
    // Whether the element at index has no children and the tag of element, one element
    // that closes itself (isOneEmptyElement): it can then take element's place as a value.
    bool takesValue(int index, const char* element, int size) const
    {
        if (index <= 0 || m_elements[size_t(index)].next != index + 1)
            return false;
        const std::pair<const char*, int> tag = tagSpan(index);
        return tag.second + 1 < size && std::memcmp(element + 1, tag.first, size_t(tag.second)) == 0
               && isTagEnd(element[tag.second + 1]);
    }
    // Puts a value in place of the element at index, which takesValue() accepted, without
    // indexing it: it waits beside the text as replace() leaves a value.
    void replaceValue(int index, const QByteArray& element)
    {
        m_pending[index] = element;
        if (m_pending.size() > std::max<size_t>(64, m_elements.size() / 16))
            settle();
    }

    // Puts the one element of fragment in the place of the element at index.
    bool replace(int index, const ParamJournalText& fragment)
    {
        if (fragment.m_elements.empty())
            return false;
        // A value (an element without children, in place of one with the same tag) waits
        // beside the text: putting it in would move everything behind it, which for a
        // large state costs more than the rest of a commit.
        if (index > 0 && fragment.m_elements.size() == 1 && m_elements[size_t(index)].next == index + 1) {
            const std::pair<const char*, int> tag = fragment.tagSpan(0);
            if (tagIs(index, tag.first, tag.second)) {
                m_pending[index] = fragment.m_text;
                if (m_pending.size() > std::max<size_t>(64, m_elements.size() / 16))
                    settle();
                return true;
            }
        }
        settle();
        const Element old = m_elements[size_t(index)];
        if (fragment.m_elements.size() != 1 || old.next != index + 1)
            forgetPlaces();
        else
            m_layout = paramjournalNextLayout(); // the same places, yet perhaps another tag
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
        m_escaped = startTagHolds(paramjournalEscapedMark);
        return true;
    }

    // Puts the values waiting beside the text into it, in one pass over the text.
    void settle()
    {
        if (m_pending.empty())
            return;
        // Each place in the text moves by the growth of the values that end before it.
        std::vector<std::pair<int, int>> shifts; // a value's old end, the growth up to it
        shifts.reserve(m_pending.size());
        QByteArray text;
        int grown = 0;
        for (const auto& [index, value] : m_pending) {
            const Element& e = m_elements[size_t(index)];
            grown += int(value.size()) - (e.end - e.start);
            shifts.emplace_back(e.end, grown);
        }
        text.reserve(int(m_text.size()) + std::max(grown, 0) + int(m_text.size()) / 8 + 256);
        int from = 0;
        for (const auto& [index, value] : m_pending) {
            const Element& e = m_elements[size_t(index)];
            text.append(m_text.constData() + from, e.start - from);
            text.append(value);
            from = e.end;
        }
        text.append(m_text.constData() + from, int(m_text.size()) - from);
        const auto shiftAt = [&shifts](int place) {
            const auto it = std::upper_bound(shifts.begin(), shifts.end(), place,
                                             [](int p, const std::pair<int, int>& s) { return p < s.first; });
            return it == shifts.begin() ? 0 : std::prev(it)->second;
        };
        const int first = m_pending.begin()->first;
        for (size_t i = 0; i < m_elements.size(); ++i) {
            Element& e = m_elements[i];
            if (e.end <= shifts.front().first && int(i) < first)
                continue; // wholly before the first value
            e.start += shiftAt(e.start);
            e.end += shiftAt(e.end);
        }
        m_text = std::move(text);
        m_pending.clear();
    }

private:
    // Whether the top element's start tag holds mark.
    bool startTagHolds(const char* mark) const
    {
        const char* begin = m_text.constData();
        const char* end = begin + std::max(tagEnd(m_text, 0), 0);
        const char* const markEnd = mark + std::strlen(mark);
        return std::search(begin, end, mark, markEnd) != end;
    }

    void forgetLayout()
    {
        forgetPlaces();
        m_pending.clear();
    }
    void forgetPlaces()
    {
        m_absent.clear();
        m_placed.clear();
        m_listed.clear();
        m_layout = paramjournalNextLayout();
    }

    static bool isTagEnd(char c) { return c == ' ' || c == '/' || c == '>' || c == '\t' || c == '\n' || c == '\r'; }

    bool tagIs(int index, const QByteArray& name) const { return tagIs(index, name.constData(), int(name.size())); }

    // Past the '>' of the tag that starts at start (quoted values may hold anything).
    static int tagEnd(const QByteArray& text, int start) { return tagEnd(text.constData(), int(text.size()), start); }
    static int tagEnd(const char* text, int size, int start)
    {
        char quote = 0;
        for (int i = start + 1; i < size; ++i) {
            const char c = text[i];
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

    static bool startsAt(const QByteArray& text, int at, const char* marker)
    {
        const size_t size = std::strlen(marker);
        return size_t(text.size() - at) >= size && std::memcmp(text.constData() + at, marker, size) == 0;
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
            } else if (startsAt(text, i, "<!--")) {
                i = skipPast(text, i, "-->");
            } else if (startsAt(text, i, "<![CDATA[")) {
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
    // Names the places of the elements and their tags: a copy of the text shares it, and
    // any change of them takes a new one, never used by another text.
    quint64 m_layout = paramjournalNextLayout();
    NodeMap<bool> m_absent;
    NodeMap<int> m_placed;
    QHash<int, std::vector<int>> m_listed;
    // Values replaced since the text was laid out, by element (see replace).
    std::map<int, QByteArray> m_pending;
    bool m_escaped = false;
};

// One node's element before and after a step, found again by the names from below the
// journal's root (an empty path is the root's whole element).
struct ParamJournalChange
{
    QStringList path; // shared with the journal's paths of nodes while they stand
    QByteArray before;
    QByteArray after;
    bool escaped; // the texts are escaped, as in a document marked so
};

// The elements of a commit's nodes in the newest text, found as find() finds them by the
// nodes' paths. The nodes of one change share their parents: each parent's element is
// found once, and the children of a parent asked for many are looked up by tag. What was
// found of the parents is kept from commit to commit while the text's elements and tags
// stay where they are and no node of the tree was added, taken out, renamed or deleted:
// an edit of one value would otherwise walk its chain of ancestors in the text each time.
class ParamjournalElementLookup
{
public:
    ParamjournalElementLookup(ParamJournalText& text, const Param* root)
        : m_text(text)
        , m_root(root)
    {
    }

    // Before each commit: forgets the parents found when what they were found by changed.
    void follow(quint64 textLayout, quint64 childLayout)
    {
        if (textLayout == m_textLayout && childLayout == m_childLayout)
            return;
        m_textLayout = textLayout;
        m_childLayout = childLayout;
        m_recent.clear();
        m_elements.clear();
        m_searches.clear();
        m_lastParent = nullptr;
        m_lastParentAt = -1;
    }

    // Each node a commit writes is asked for once; their parents are held for the others,
    // and the nodes themselves for the next commits (most edits change what the last did).
    int elementOf(const Param* node)
    {
        if (node == m_root)
            return 0;
        if (const int* known = m_elements.find(node))
            return *known;
        const int at = find(node);
        m_elements.insert(node, at);
        return at;
    }

private:
    int parentElement(const Param* parent)
    {
        if (parent == m_root)
            return 0;
        // The nodes of a commit come in runs of siblings.
        if (parent == m_lastParent)
            return m_lastParentAt;
        const int at = knownOrFound(parent);
        m_lastParent = parent;
        m_lastParentAt = at;
        return at;
    }

    int knownOrFound(const Param* parent)
    {
        for (const std::pair<const Param*, int>& known : m_recent)
            if (known.first == parent)
                return known.second;
        if (const int* cached = m_elements.find(parent))
            return *cached;
        const int at = find(parent);
        if (m_recent.size() < m_recent.capacity())
            m_recent.push_back({parent, at});
        else
            m_elements.insert(parent, at);
        return at;
    }

    int find(const Param* node)
    {
        const Param* parent = node->parentParam();
        const int parentAt = parent ? parentElement(parent) : -1;
        if (parentAt < 0)
            return -1;
        const QString& name = node->objectName();
        const int placed = m_text.placeOf(node);
        if (placed >= 0 && m_text.parentOf(placed) == parentAt && m_text.tagIs(placed, name))
            return placed;
        const int at = childNamed(parentAt, name);
        if (at >= 0)
            m_text.notePlace(node, at);
        return at;
    }

    // A parent asked for fewer children than this in one commit is searched in place
    // order: listing and sorting a wide parent's children costs more than a few searches.
    // The text keeps a listing until its elements move, so that the first edit of each
    // value of a wide parent does not pass all its siblings.
    static constexpr int searchesBeforeListing = 4;
    static constexpr int directLookups = 12;

    // A search in the text steps over each child's subtree and compares its tag there,
    // and most nodes a commit of many asks for (derived values) have no element, so each
    // such search passes every child.
    int childNamed(int parentAt, const QString& name)
    {
        const std::vector<int>* listed = m_text.listedChildren(parentAt);
        if (!listed) {
            if (++m_searches[parentAt] <= searchesBeforeListing)
                return m_text.childTagged(parentAt, name);
            listed = &m_text.listChildren(parentAt);
        }
        if (listed->size() <= size_t(directLookups)) {
            for (int c : *listed)
                if (m_text.tagIs(c, name))
                    return c;
            return -1;
        }
        const QByteArray wanted = name.toUtf8();
        const auto it = std::lower_bound(listed->begin(), listed->end(), wanted, [this](int c, const QByteArray& w) {
            const std::pair<const char*, int> tag = m_text.tagSpan(c);
            const int order = std::memcmp(tag.first, w.constData(), size_t(std::min(tag.second, int(w.size()))));
            return order != 0 ? order < 0 : tag.second < int(w.size());
        });
        return it != listed->end() && m_text.tagIs(*it, wanted.constData(), int(wanted.size())) ? *it : -1;
    }

    ParamJournalText& m_text;
    const Param* m_root;
    quint64 m_textLayout = 0;
    quint64 m_childLayout = ~quint64(0);
    // The parents of a commit of one value (a few ancestors) are held in place, more hashed.
    QVarLengthArray<std::pair<const Param*, int>, 16> m_recent;
    NodeMap<int> m_elements;
    const Param* m_lastParent = nullptr;
    int m_lastParentAt = -1;
    QHash<int, int> m_searches;
};

} // namespace journalforms

namespace {

using journalforms::ParamJournalChange;
using journalforms::ParamJournalText;
using journalforms::ParamjournalChildIndex;
using journalforms::ParamjournalElementLookup;
using journalforms::ParamjournalNodeSet;
using journalforms::ParamjournalWalkMemo;

// The element of node and its subtree at the persistent level, as the journal keeps it:
// without the marks a document's top element gets.
bool paramjournalWrite(const Param* node, ParamJournalText* out)
{
    out->setWhole(XmlContext::elementBytes(node, XmlContext::Persistent));
    return !out->isEmpty();
}

// The names of the nodes from below root down to node.
QStringList paramjournalPathOf(const Param* node, const Param* root)
{
    QStringList path;
    path.reserve(8);
    for (const Param* p = node; p && p != root; p = p->parentParam())
        path.push_back(p->objectName());
    std::reverse(path.begin(), path.end());
    return path;
}

// Writes the element of a node of the subtree, as paramjournalWrite writes it, not yet
// indexed (a commit finds most of them unchanged); true when the parent's writer leaves
// it out (nothing but a version, unless a list is involved), and then it is not kept.
bool paramjournalWriteChild(const Param* node, XmlElementWriter& writer)
{
    const XmlContext::ElementShape shape = writer.write(node);
    const bool plainParent = node->parentParam()->kind() != Param::ListKind && node->kind() != Param::ListKind;
    const int ownAttributes = node->version() != 1 ? 1 : 0;
    return shape.isNull || (plainParent && !shape.hasChildNodes && shape.attributes <= ownAttributes);
}

// Asks for the memory that the left-out check and the writer read of the targets some
// turns ahead of target i, in stages, each from what the stage before brought in: a
// node, then its private record (its children list and attributes), then its children.
// Those of a commit of a value that every scan follows lie spread over the heap, and
// reading them in turn waited on memory more than it worked.
void paramjournalPrefetchTargets(const std::vector<const Param*>& targets, size_t i)
{
    if (i + 3 * paramjournalPrefetchStage < targets.size())
        targets[i + 3 * paramjournalPrefetchStage]->prefetch();
    if (i + 2 * paramjournalPrefetchStage < targets.size()) {
        const auto* record = reinterpret_cast<const char*>(&targets[i + 2 * paramjournalPrefetchStage]->children());
        __builtin_prefetch(record);
        __builtin_prefetch(record + 64);
    }
    if (i + paramjournalPrefetchStage < targets.size())
        for (const Param* child : targets[i + paramjournalPrefetchStage]->children())
            child->prefetch();
}

// Whether node's element would carry nothing, asked of the attributes of its subtree alone
// (as the text writer decides to leave an element out): false where that cannot tell (a
// class with a writer of its own, a list). The node's parent is no list. Its own attributes
// are told by their fields, without writing them: the version alone never keeps an element,
// so an element carries something exactly when a mark or an attribute of its class is
// written. added is any set, emptied before use.
inline bool paramjournalOwnCarriesNothing(const Param* node, const XmlContext& context, XmlAttributes& added)
{
    if (node->hasOwnXml() || node->kind() == Param::ListKind || node->writesPersistentMarks())
        return false;
    added.clear();
    node->addXmlAttributes(added, context);
    return added.size() == 0;
}

bool paramjournalCarriesNothing(const Param* node, const XmlContext& context, XmlAttributes& added)
{
    if (!paramjournalOwnCarriesNothing(node, context, added))
        return false;
    // Most children are leaves (a derived value's stamp): asked here, without a call each.
    for (const Param* child : node->children()) {
        if (!paramjournalOwnCarriesNothing(child, context, added))
            return false;
        for (const Param* grandchild : child->children())
            if (!paramjournalCarriesNothing(grandchild, context, added))
                return false;
    }
    return true;
}

// Whether node, which the newest state leaves out, is left out as it stands, without
// writing it: a change of a value that many derived ones follow commits hundreds that
// stored files never hold, and writing each of them to find it left out cost more than
// the rest of the commit. context is at the persistent level.
bool paramjournalStaysLeftOut(const Param* node, const XmlContext& context, XmlAttributes& added)
{
    return node->parentParam()->kind() != Param::ListKind && paramjournalCarriesNothing(node, context, added);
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

Param* paramjournalResolve(Param* root, const QStringList& path)
{
    Param* node = root;
    for (const QString& name : path) {
        node = node->tryChild(name);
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
                      QStringList& path, bool escaped, std::vector<ParamJournalChange>& out)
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
        path.push_back(QString::fromUtf8(tags[k]));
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

    // The wide parents that commits met, with their children, kept across commits.
    ParamjournalChildIndex wideParents;
    // Writes the elements of commits, made at the first of them and kept with its room.
    std::optional<XmlElementWriter> elementWriter;
    // How many nodes' activity the last commit that wrote elements asked, and the table
    // that holds the answers during a commit, kept with its room.
    int activitiesAsked = 0;
    NodeMap<bool> activityAnswers;
    // Finds the elements of commits' nodes in the newest state, made at the first commit.
    std::optional<journalforms::ParamjournalElementLookup> lookup;
    // The layout of the children lists for which insideMemo's answers stand.
    quint64 insideLayout = ~quint64(0);

    // The paths of the nodes that commits changed lately, by address, kept while no node
    // is added, taken out, renamed or deleted: the steps share them, and an edit of a value
    // reads none of its ancestors' names again (they had mostly left the cache).
    struct PathSlot
    {
        const Param* node = nullptr;
        QStringList path;
    };
    static constexpr int pathSlotBits = 6;
    std::array<PathSlot, size_t(1) << pathSlotBits> paths;
    quint64 pathsLayout = ~quint64(0);
    const QStringList& pathOf(const Param* node, const Param* root, quint64 childLayout)
    {
        if (pathsLayout != childLayout) {
            pathsLayout = childLayout;
            for (PathSlot& slot : paths)
                slot.node = nullptr;
        }
        PathSlot& slot = paths[addressSlot(node, 64 - pathSlotBits)];
        if (slot.node != node) {
            slot.node = node;
            slot.path = paramjournalPathOf(node, root);
        }
        return slot.path;
    }

    // The lists a commit works in, kept with their room: an edit of one value would
    // otherwise spend as much on growing them as on its own element.
    struct Scratch
    {
        std::vector<const ParamSys::CommittedNode*> inside;
        std::vector<const Param*> walked;
        std::vector<const ParamSys::CommittedNode*> candidates;
        std::vector<quint64> candidateSerials;
        std::vector<char> first;
        ParamjournalNodeSet counted;
        std::vector<const Param*> topmost;
        std::vector<const Param*> targets;
        std::vector<int> places;
        // Per change, the index of its element among written, or -1 for a value, which
        // takes the change's text as it stands.
        std::vector<int> writtenOf;
        std::vector<ParamJournalText> written;
        // Whether nodes lie inside the subtree, kept across commits while no node changes
        // its parent or leaves the tree (see insideLayout).
        ParamjournalWalkMemo insideMemo;
        ParamjournalWalkMemo belowMemo; // a node that is or lies below a counted one, up to the root
        void clear()
        {
            belowMemo.forget();
            inside.clear();
            walked.clear();
            candidates.clear();
            candidateSerials.clear();
            first.clear();
            topmost.clear();
            targets.clear();
            places.clear();
            writtenOf.clear();
            written.clear();
        }
    } scratch;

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
        if (int(steps.size()) + 1 >= maximumEntries) {
            // The list of the step that falls out takes the next commit's changes.
            spareChanges = std::move(steps.front().changes);
            spareChanges.clear();
            steps.erase(steps.begin());
        }
        steps.push_back({std::move(changes)});
    }
    // The emptied list of a step that fell out, with its room.
    std::vector<ParamJournalChange> spareChanges;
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

void ParamJournal::notify()
{
    // Set before posting: a delivery that runs meanwhile clears it and reads the change.
    if (!m_noticePending->exchange(true))
        emit entriesAdded(m_root);
}

bool ParamJournal::connectReceiver(const QObject* receiver, const char* member)
{
    // The clearing delivery is connected first, so that it runs before the receiver's slot
    // of the same notice: a change the slot makes, or one made after it, posts again.
    const std::shared_ptr<std::atomic<bool>> pending = m_noticePending;
    const QMetaObject::Connection clearing =
        connect(this, &ParamJournal::entriesAdded, receiver, [pending] { pending->store(false); }, Qt::QueuedConnection);
    if (!QObject::connect(this, SIGNAL(entriesAdded(hmi::param::Param*)), receiver, member,
                          Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection))) {
        disconnect(clearing);
        return false;
    }
    // A notice posted before anyone listened was taken by no one.
    m_noticePending->store(false);
    return true;
}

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
        QStringList path;
        paramjournalDiff(h.newest, 0, fresh, 0, m_root, path, h.newest.isEscaped(), changes);
    }
    // The changes put into the newest state where they are, rather than the fresh text
    // taken whole, keep what the state knows of where its nodes' elements are.
    bool inPlace = true;
    for (const ParamJournalChange& change : changes) {
        ParamJournalText element;
        const int at = change.path.empty() ? -1 : h.newest.find(change.path);
        inPlace = at >= 0 && element.assign(change.after) && h.newest.replace(at, element);
        if (!inPlace)
            break;
    }
    if (!inPlace || h.newest.text() != fresh.text())
        h.newest = std::move(fresh);
    h.newest.makeRoom();
    h.push(std::move(changes));
    notify();
}

void ParamJournal::recordCommitted(const std::vector<ParamSys::CommittedNode>& committed)
{
    History& h = *m_history;
    // The committed nodes inside the subtree, found by their parents as they were at
    // their commit: a node that a later hook deleted is never read.
    History::Scratch& scratch = h.scratch;
    scratch.clear();
    std::vector<const ParamSys::CommittedNode*>& inside = scratch.inside;
    const Param* parentOutside = nullptr;
    const Param* parentInside = nullptr;
    ParamjournalWalkMemo& insideMemo = scratch.insideMemo;
    const quint64 childLayout = childListsLayout();
    if (h.insideLayout != childLayout) {
        insideMemo.forget();
        h.insideLayout = childLayout;
    }
    std::vector<const Param*>& walked = scratch.walked;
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
            bool isInside = false;
            walked.clear();
            for (const Param* p = parent; p; p = p->parentParam()) {
                if (p == m_root) {
                    isInside = true;
                    break;
                }
                if (const bool* known = insideMemo.find(p)) {
                    isInside = *known;
                    break;
                }
                walked.push_back(p);
            }
            for (const Param* p : walked)
                insideMemo.note(p, isInside);
            if (!isInside) {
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
    // The step that a full journal lets fall out at this commit's push was taken many
    // edits ago, and its memory has mostly left the cache since: asked for now, it is at
    // hand when it is freed, not waited for then.
    const std::vector<ParamJournalChange>* falling =
        int(h.steps.size()) + 1 >= maximumEntries ? &h.steps.front().changes : nullptr;
    if (falling)
        __builtin_prefetch(falling->data());

    // A node whose last change is no later than the newest state already stands in it
    // as it is (a reset inside the transaction that changed it, as a file load does):
    // writing it again would only find it equal.
    const quint64 newestSerial = m_serial;
    // Those still in their parents whose content counts (values and lists; a plain node's
    // element is only the sum of its children's). A change of one value of every scan
    // commits hundreds of nodes of wide parents: each such parent's children are indexed
    // once, not searched for each node, and stay indexed for the next commits while no
    // list of children changes anywhere.
    ParamjournalChildIndex& wideParents = h.wideParents;
    wideParents.follow(childLayout);
    std::vector<const ParamSys::CommittedNode*>& candidates = scratch.candidates;
    std::vector<quint64>& candidateSerials = scratch.candidateSerials;
    // Nodes in a row share their parent, and with it the list of siblings.
    const Param* siblingsOf = nullptr;
    const QList<Param*>* siblings = nullptr;
    // The sizes of the lists a loop does not change are read once: the lists' pushes
    // might write any memory as far as the compiler knows, and each turn read them again.
    const size_t insideCount = inside.size();
    for (size_t i = 0; i < insideCount; ++i) {
        // The nodes lie spread over the tree: asked for some turns ahead, by address alone,
        // as a node may since have been deleted (it is then never read).
        if (i + paramjournalPrefetchDistance < insideCount) {
            const auto* ahead = reinterpret_cast<const char*>(inside[i + paramjournalPrefetchDistance]->node);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        const ParamSys::CommittedNode* entry = inside[i];
        if (entry->parent != siblingsOf) {
            siblingsOf = entry->parent;
            siblings = &siblingsOf->children();
        }
        const bool alive = siblings->size() <= 32 ? siblings->contains(const_cast<Param*>(entry->node))
                                                  : wideParents.holds(entry->parent, entry->node);
        if (!alive || !entry->node->isSerialCounted())
            continue;
        // Kept: by the time the commit's nodes are told apart, most have left the cache.
        const quint64 serial = entry->node->serial();
        if (serial <= newestSerial)
            continue;
        candidates.push_back(entry);
        candidateSerials.push_back(serial);
    }
    // Each node once, at its first place in the commit.
    std::vector<char>& first = scratch.first;
    const size_t candidateCount = candidates.size();
    first.resize(candidateCount);
    ParamjournalNodeSet& counted = scratch.counted;
    counted.reset(candidateCount);
    for (size_t i = 0; i < candidateCount; ++i)
        first[i] = counted.insert(candidates[i]->node) ? 1 : 0;
    // Only the topmost: an element holds its descendants'.
    std::vector<const Param*>& topmost = scratch.topmost;
    ParamjournalWalkMemo& belowMemo = scratch.belowMemo;
    for (size_t i = 0; i < candidateCount; ++i) {
        if (!first[i])
            continue;
        const ParamSys::CommittedNode* entry = candidates[i];
        bool below = false;
        walked.clear();
        // A node alone is the topmost of its commit.
        for (const Param* p = candidateCount > 1 ? entry->parent : nullptr; p && p != m_root; p = p->parentParam()) {
            if (const bool* known = belowMemo.find(p)) {
                below = *known;
                break;
            }
            if (counted.contains(p)) {
                below = true;
                break;
            }
            walked.push_back(p);
        }
        for (const Param* p : walked)
            belowMemo.note(p, below);
        if (!below)
            topmost.push_back(entry->node);
        m_serial = std::max(m_serial, candidateSerials[i]);
    }

    // A node below one whose writer alters its children's elements is written as part of
    // that ancestor's element: its own element may not be in the text as it writes it.
    if (m_root->altersChildXml()) {
        m_serial = 0;
        record();
        return;
    }
    std::vector<const Param*>& targets = scratch.targets;
    QSet<const Param*> alteringTargets;
    // Nodes in a row share their parent, and with it the answer.
    const Param* lastParent = nullptr;
    const Param* lastAltering = nullptr;
    for (const Param* node : topmost) {
        const Param* parent = node->parentParam();
        if (parent != lastParent) {
            lastParent = parent;
            lastAltering = paramjournalAlteringAncestor(node, m_root);
        }
        const Param* altering = lastAltering;
        if (!altering) {
            targets.push_back(node);
        } else if (!alteringTargets.contains(altering)) {
            alteringTargets.insert(altering);
            targets.push_back(altering);
        }
    }

    std::vector<ParamJournalChange> changes = std::move(h.spareChanges);
    h.spareChanges.clear();
    std::vector<ParamJournalText>& written = scratch.written;
    std::vector<int>& places = scratch.places;
    std::vector<int>& writtenOf = scratch.writtenOf;
    if (!h.lookup)
        h.lookup.emplace(h.newest, m_root);
    ParamjournalElementLookup& lookup = *h.lookup;
    lookup.follow(h.newest.layout(), childLayout);
    // The commit's nodes share their ancestors, whose activity each of them asks. Sized as
    // the last commit's was: the commits of one edit ask about as many, and a memo grown
    // by doubling from a small start copied itself many times.
    const ActivityMemo activities(h.activityAnswers, h.activitiesAsked);
    XmlAttributes added;
    std::optional<XmlElementWriter>& writer = h.elementWriter;
    if (!writer)
        writer.emplace(XmlContext::Persistent);
    const XmlContext& context = writer->context();
    for (size_t i = 0; i < targets.size(); ++i) {
        paramjournalPrefetchTargets(targets, i);
        const Param* node = targets[i];
        if (h.newest.isKnownAbsent(node) && paramjournalStaysLeftOut(node, context, added))
            continue;
        const bool leftOut = paramjournalWriteChild(node, *writer);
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
        if (at >= 0 && !leftOut && h.newest.elementIs(at, writer->data(), writer->size()))
            continue;
        // A value in place of a value (nearly every change of an edit): its text need not be
        // indexed, it only waits beside the newest state until that is laid out again.
        if (at >= 0 && !leftOut && ParamJournalText::isOneEmptyElement(writer->data(), writer->size())
            && h.newest.takesValue(at, writer->data(), writer->size())
            && std::string_view(writer->data(), size_t(writer->size())).find(paramjournalEscapedMark)
                   == std::string_view::npos) {
            changes.push_back({h.pathOf(node, m_root, childLayout), h.newest.elementText(at),
                               QByteArray(writer->data(), writer->size()), false});
            places.push_back(at);
            writtenOf.push_back(-1);
            continue;
        }
        ParamJournalText after;
        if (!leftOut)
            after.setWhole(QByteArray(writer->data(), writer->size()));
        // An element that the newest state does not hold (not written before, or not where
        // its node's name says), or that is left out now: the whole subtree is compared
        // instead.
        if (at < 0 || leftOut || after.isEmpty() || after.isEscaped() || !after.tagIs(0, node->objectName())) {
            m_serial = 0;
            record();
            return;
        }
        QByteArray before = h.newest.elementText(at);
        changes.push_back({h.pathOf(node, m_root, childLayout), std::move(before), after.text(), false});
        writtenOf.push_back(int(written.size()));
        written.push_back(std::move(after));
        places.push_back(at);
    }
    h.activitiesAsked = activities.size();
    if (changes.empty())
        return;
    if (falling) {
        for (size_t i = 0; i < std::min<size_t>(falling->size(), 4); ++i) {
            const ParamJournalChange& change = (*falling)[i];
            __builtin_prefetch(const_cast<QByteArray&>(change.before).data_ptr());
            __builtin_prefetch(const_cast<QByteArray&>(change.after).data_ptr());
        }
    }
    // The places found stand until a replacement changes the number of elements (the
    // elements replaced are disjoint: none is below another).
    bool moved = false;
    for (size_t i = 0; i < changes.size(); ++i) {
        const int count = h.newest.elementCount();
        const int at = moved ? h.newest.find(changes[i].path) : places[i];
        const QByteArray& value = changes[i].after;
        if (writtenOf[i] < 0 && (!moved || h.newest.takesValue(at, value.constData(), int(value.size())))) {
            h.newest.replaceValue(at, value);
            continue;
        }
        if (writtenOf[i] < 0) {
            ParamJournalText element;
            element.assign(value);
            h.newest.replace(at, element);
        } else {
            h.newest.replace(at, written[size_t(writtenOf[i])]);
        }
        moved = moved || h.newest.elementCount() != count;
    }
    h.push(std::move(changes));
    notify();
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
    return !m_history->newest.textEquals(m_history->saved);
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
        notify();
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
    return journal->connectReceiver(receiver, member);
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
