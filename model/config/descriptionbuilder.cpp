/*
 * Composes a short description of a file from the texts its pattern asks for, followed by one
 * closing part that a mode selects. build() drives the work and collects the pieces in m_parts,
 * while four sources find the nodes to read, starting from the context: the first gives pattern,
 * mode, counter and tokens 1 to 3, the second tokens 4 to 6, the third the kind and the fourth the
 * described objects. A source answers null for what it does not have, and the reading helpers turn
 * null into an empty text or -1, so a context that is not a file needs no special case.
 */
#include "model/config/descriptionbuilder.h"

#include "base/filekinds.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/leaf.h"
#include "param/paramsys.h"

namespace hmi::model {

using namespace hmi::param;

const char* const DescriptionBuilder::tokens[6] = {"<info1>", "<info2>", "<info3>", "<info4>", "<info5>", "<info6>"};
// Indexed by the code of the kind node, so the order must match the order of the shape's values.
const char* const DescriptionBuilder::kindTexts[3] = {"Flat", "Convex", "Concave"};
// Indexed by the position in describedObjects(): the scan axis takes the first format, the index
// axis the second. %1 is the start and %2 the length.
const char* const DescriptionBuilder::objectFormats[2] = {"S%1x%2", "I%1x%2"};

// These defaults all answer null, so a source overrides only the nodes it can supply.
Param* DescriptionSource::patternNode(Param* /*context*/) const
{
    return nullptr;
}

Param* DescriptionSource::modeNode(Param* /*context*/) const
{
    return nullptr;
}

Param* DescriptionSource::tokenNode(int /*token*/, Param* /*context*/) const
{
    return nullptr;
}

Param* DescriptionSource::counterNode(Param* /*context*/) const
{
    return nullptr;
}

Param* DescriptionSource::kindNode(Param* /*context*/) const
{
    return nullptr;
}

std::pair<Param*, Param*> DescriptionSource::describedObjects(Param* /*context*/) const
{
    return {nullptr, nullptr};
}

std::pair<Param*, Param*> DescriptionSource::describedMembers(Param* /*object*/) const
{
    return {nullptr, nullptr};
}

namespace {

ConfigNode* describedConfig(Param* context)
{
    // A null context or one of another type fails the cast and gives null, which the sources pass
    // on.
    auto* file = dynamic_cast<FileNode*>(context);
    return file ? file->config() : nullptr;
}

InspectionNode* describedInspection(Param* context)
{
    ConfigNode* config = describedConfig(context);
    return config ? config->inspection() : nullptr;
}

// The inspection's name is the pattern, its mode the mode, its first three free texts the
// tokens and its entry count the counter.
class InspectionTextSource : public DescriptionSource
{
public:
    Param* patternNode(Param* context) const override
    {
        InspectionNode* inspection = describedInspection(context);
        return inspection ? inspection->inspectionName() : nullptr;
    }
    Param* modeNode(Param* context) const override
    {
        InspectionNode* inspection = describedInspection(context);
        return inspection ? inspection->inspectionMode() : nullptr;
    }
    Param* tokenNode(int token, Param* context) const override
    {
        InspectionNode* inspection = describedInspection(context);
        // The bounds here and in FurtherTextSource must agree with the split in tokenPart(), which
        // asks the first source for tokens up to 3 and the second for the rest.
        return inspection && token >= 1 && token <= 3 ? inspection->infoTextLeaf(token) : nullptr;
    }
    Param* counterNode(Param* context) const override
    {
        InspectionNode* inspection = describedInspection(context);
        return inspection ? inspection->entryCount() : nullptr;
    }
};

// The inspection's free texts 4 to 6.
class FurtherTextSource : public DescriptionSource
{
public:
    Param* tokenNode(int token, Param* context) const override
    {
        InspectionNode* inspection = describedInspection(context);
        return inspection && token >= 4 && token <= 6 ? inspection->infoTextLeaf(token) : nullptr;
    }
};

// The part's shape.
class PartKindSource : public DescriptionSource
{
public:
    Param* kindNode(Param* context) const override
    {
        ConfigNode* config = describedConfig(context);
        return config && config->part() ? config->part()->shape() : nullptr;
    }
};

// The encoder's two axes, each described by its start and length.
class EncoderAxesSource : public DescriptionSource
{
public:
    std::pair<Param*, Param*> describedObjects(Param* context) const override
    {
        ConfigNode* config = describedConfig(context);
        EncoderSetupNode* setup = config ? config->encoderSetup() : nullptr;
        if (!setup)
            return {nullptr, nullptr};
        // The order matters: describedObjectsPart() picks the format by position.
        return {setup->scanAxis(), setup->indexAxis()};
    }
    std::pair<Param*, Param*> describedMembers(Param* object) const override
    {
        auto* axis = dynamic_cast<EncoderAxisNode*>(object);
        if (!axis)
            return {nullptr, nullptr};
        return {axis->start(), axis->length()};
    }
};

QString valueText(Param* node)
{
    const auto* leaf = dynamic_cast<const Leaf*>(node);
    if (!leaf)
        return QString();
    ParamSysLocker locker;
    return leaf->toString();
}

// The value of an integer or enumerated leaf; -1 for anything else.
int valueCode(Param* node)
{
    const auto* leaf = dynamic_cast<const Leaf*>(node);
    if (!leaf)
        return -1;
    ParamSysLocker locker;
    // A discrete leaf answers the position of its value among its named values, so reordering
    // those values would change which mode or kind is meant.
    if (leaf->isDiscrete())
        return indexOfNamedValue(leaf->values(false), leaf->toVariant());
    // A text that is not a whole number, such as "2.5", fails the conversion and counts as -1.
    bool ok = false;
    const int value = leaf->toString().toInt(&ok);
    return ok ? value : -1;
}

} // namespace

DescriptionBuilder::DescriptionBuilder(Param* context)
    : DescriptionBuilder(context, QSharedPointer<InspectionTextSource>::create(),
                         QSharedPointer<FurtherTextSource>::create(), QSharedPointer<PartKindSource>::create(),
                         QSharedPointer<EncoderAxesSource>::create())
{
}

DescriptionBuilder::DescriptionBuilder(Param* context, QSharedPointer<DescriptionSource> first,
                                       QSharedPointer<DescriptionSource> second,
                                       QSharedPointer<DescriptionSource> third,
                                       QSharedPointer<DescriptionSource> fourth)
    : m_first(std::move(first))
    , m_second(std::move(second))
    , m_third(std::move(third))
    , m_fourth(std::move(fourth))
    , m_context(context)
{
}

QString DescriptionBuilder::build(const QString& extra)
{
    const QString pattern = valueText(m_first->patternNode(m_context));
    // m_parts outlives the call, so without this a second build() would repeat the parts of the
    // first.
    m_parts.clear();
    // The marker as the whole pattern stands for the context's own name, and no token is looked
    // up.
    if (pattern == QLatin1String(markerText)) {
        addPart(m_context ? m_context->objectName() : QString());
    } else {
        // The pattern only tells which tokens are wanted. Parts follow the token numbers and other
        // text in the pattern is not copied: "<info3> of <info1>" gives text 1, then text 3.
        for (int token = 1; token <= int(std::size(tokens)); ++token)
            addPart(tokenPart(token, pattern));
    }
    // Comes last because the counter part uses the parts gathered so far as the base name of its
    // file search.
    addModePart(extra);
    return m_parts.join(QLatin1String(separator));
}

void DescriptionBuilder::addPart(const QString& text)
{
    // Skipping empty texts keeps the separator from appearing twice in a row or at an end.
    if (!text.isEmpty())
        m_parts << text;
}

QString DescriptionBuilder::tokenPart(int token, const QString& pattern) const
{
    // The range is tested first, since token - 1 indexes the table. The match ignores case, so
    // "<INFO2>" asks for token 2 as well.
    if (token < 1 || token > int(std::size(tokens))
        || !pattern.contains(QLatin1String(tokens[token - 1]), Qt::CaseInsensitive))
        return QString();
    const DescriptionSource& source = token <= 3 ? *m_first : *m_second;
    QString text = valueText(source.tokenNode(token, m_context)).trimmed();
    // trimmed() touches only the two ends, whereas this takes the character out wherever it
    // occurs.
    text.remove(removedCharacter);
    return text;
}

void DescriptionBuilder::addModePart(const QString& extra)
{
    // Any other code, including the -1 of a missing mode node, adds no closing part.
    switch (valueCode(m_first->modeNode(m_context))) {
    case 1: addPart(counterPart(extra, m_parts.join(QLatin1String(separator)))); break;
    case 2: addPart(kindPart()); break;
    case 3: addPart(describedObjectsPart()); break;
    default: break;
    }
}

QString DescriptionBuilder::counterPart(const QString& extra, const QString& baseName) const
{
    int number = valueCode(m_first->counterNode(m_context));
    if (!extra.isEmpty()) {
        const QString extension = fileKindExtensions(fileKindNames().at(2)).value(0);
        // The larger number wins: an entry count of 4 and a next file number of 7 give 7, while a
        // count of 9 would stay 9. With an empty extra no files are consulted and the entry count
        // stands alone.
        number = std::max(number, nextFileNumber(extra, baseName, extension));
    }
    // Zeros fill the number up to counterWidth; a longer number is not cut.
    return QStringLiteral("%1").arg(number, counterWidth, 10, QLatin1Char('0'));
}

QString DescriptionBuilder::kindPart() const
{
    const int kind = valueCode(m_third->kindNode(m_context));
    // A code outside the table leaves the text empty, so the part is then just the prefix.
    const QString text = kind >= 0 && kind < int(std::size(kindTexts)) ? QLatin1String(kindTexts[kind]) : QString();
    return QLatin1String(kindPrefix) + text;
}

QString DescriptionBuilder::describedObjectsPart() const
{
    const auto [first, second] = m_fourth->describedObjects(m_context);
    Param* const objects[2] = {first, second};
    QStringList texts;
    // Held over the whole loop, so the activity and the values of both objects are read from one
    // state of the tree.
    ParamSysLocker locker;
    for (int i = 0; i < 2; ++i) {
        // A skipped object does not shift the other: with the scan axis inactive, the index axis
        // still uses the "I" format.
        if (!objects[i] || !objects[i]->isActive())
            continue;
        const auto [a, b] = m_fourth->describedMembers(objects[i]);
        const auto* leafA = dynamic_cast<const Leaf*>(a);
        const auto* leafB = dynamic_cast<const Leaf*>(b);
        // Display texts 0 and 300 on the scan axis give "S0x300", apart from the padding to
        // objectFieldWidth. A member that is not a leaf leaves its field blank, but the letter and
        // the "x" remain.
        texts << QString::fromLatin1(objectFormats[i])
                     .arg(leafA ? paramDisplayText(leafA) : QString(), objectFieldWidth)
                     .arg(leafB ? paramDisplayText(leafB) : QString(), objectFieldWidth);
    }
    return texts.join(QLatin1String(separator));
}

} // namespace hmi::model
