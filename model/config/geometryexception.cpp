/*
 * Builds the messages of sound-path failures from a kind or a free text. Each constructor hands a
 * finished message to the base class, which is why kindText is static: it runs before the members
 * exist. fullText composes its text anew from the stored kind and item.
 */
#include "model/config/geometryexception.h"

namespace hmi::model {

namespace {

// Kinds 0 to 5 in order; null entries take the default text.
const char* const geometryKindTexts[] = {
    nullptr,
    QT_TRANSLATE_NOOP("hmi::model::GeometryException", "The sound path does not meet the surface"),
    QT_TRANSLATE_NOOP("hmi::model::GeometryException", "The sound path leaves the part"),
    QT_TRANSLATE_NOOP("hmi::model::GeometryException", "No sound path within the allowed skips"),
    QT_TRANSLATE_NOOP("hmi::model::GeometryException", "The geometry is degenerate"),
    QT_TRANSLATE_NOOP("hmi::model::GeometryException", "The geometry cannot be computed"),
};
const char geometryDefaultText[] = "Geometry error";
const char geometryItemPattern[] = " (%1)";
const char geometryFullPattern[] = "%1%2";

} // namespace

GeometryException::GeometryException(const QString& detail)
    : Exception(detail, NotFoundError)
    , m_kind(Detail)
    , m_detail(detail)
{
}

GeometryException::GeometryException(int kind, const QString& item)
    : Exception(kindText(kind), NotFoundError)
    , m_kind(kind)
    , m_item(item)
{
}

GeometryException::~GeometryException() = default;

QString GeometryException::kindText(int kind)
{
    // Kind 0 has a null entry and shares the default text with values outside the table, such as
    // -1 or 6.
    if (kind < 0 || kind >= int(std::size(geometryKindTexts)) || !geometryKindTexts[kind])
        return QLatin1String(geometryDefaultText);
    return tr(geometryKindTexts[kind]);
}

QString GeometryException::messageFor(int kind) const
{
    return kindText(kind);
}

QString GeometryException::itemText() const
{
    return m_item.isEmpty() ? QString() : QString::fromLatin1(geometryItemPattern).arg(m_item);
}

QString GeometryException::fullText() const
{
    // The two-argument arg fills both places in one pass, so an item named "W%1" keeps its percent
    // sign and digit.
    return QString::fromLatin1(geometryFullPattern).arg(messageFor(m_kind), itemText());
}

} // namespace hmi::model
