#pragma once
// Composes the one-line text that describes a file's configuration: the parts a pattern
// setting asks for (free texts named by tokens), then one part chosen by a mode (a
// counter, the part's kind or the encoder axes). The builder reaches the configuration
// only through four sources, so other contexts can be described by other sources.
//
//     DescriptionBuilder builder(findOwningFile(node));
//     QString text = builder.build(folder);

#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <utility>

namespace hmi::param {
class Param;
}

namespace hmi::model {

// Answers the nodes the builder reads, for a context node (a file node for the default
// sources). A source answers null for what its role does not cover.
class DescriptionSource
{
public:
    virtual ~DescriptionSource() = default;

    virtual hmi::param::Param* patternNode(hmi::param::Param* context) const;
    virtual hmi::param::Param* modeNode(hmi::param::Param* context) const;
    // Tokens 1 to 3 of the first source, 4 to 6 of the second.
    virtual hmi::param::Param* tokenNode(int token, hmi::param::Param* context) const;
    virtual hmi::param::Param* counterNode(hmi::param::Param* context) const;
    virtual hmi::param::Param* kindNode(hmi::param::Param* context) const;
    // The two described objects and, for one of them, its two described members.
    virtual std::pair<hmi::param::Param*, hmi::param::Param*> describedObjects(hmi::param::Param* context) const;
    virtual std::pair<hmi::param::Param*, hmi::param::Param*> describedMembers(hmi::param::Param* object) const;
};

class DescriptionBuilder
{
public:
    // With the default sources, which read the configuration of the file node context.
    explicit DescriptionBuilder(hmi::param::Param* context);
    DescriptionBuilder(hmi::param::Param* context, QSharedPointer<DescriptionSource> first,
                       QSharedPointer<DescriptionSource> second, QSharedPointer<DescriptionSource> third,
                       QSharedPointer<DescriptionSource> fourth);

    // extra: the folder in which the counter part looks for the next free number.
    QString build(const QString& extra);
    void addPart(const QString& text);
    QStringList parts() const { return m_parts; }

    QString counterPart(const QString& extra, const QString& baseName) const;
    QString kindPart() const;
    QString describedObjectsPart() const;
    // The part of token k (1 to 6); empty when the pattern names no such token.
    QString tokenPart(int token, const QString& pattern) const;

    // What patterns and parts are made of; fixed texts of the program.
    static const char* const tokens[6];
    static constexpr char markerText[] = "<name>";
    static constexpr char separator[] = "_";
    static constexpr QChar removedCharacter = QLatin1Char('_');
    static constexpr char kindPrefix[] = "part";
    static const char* const kindTexts[3];
    static const char* const objectFormats[2];
    static constexpr int objectFieldWidth = 8;
    static constexpr int counterWidth = 4;

private:
    void addModePart(const QString& extra);

    QSharedPointer<DescriptionSource> m_first;
    QSharedPointer<DescriptionSource> m_second;
    QSharedPointer<DescriptionSource> m_third;
    QSharedPointer<DescriptionSource> m_fourth;
    hmi::param::Param* m_context;
    QStringList m_parts;
};

} // namespace hmi::model
