#pragma once
// An XML text as the list of what a reader meets in it, each element's attributes sorted
// by name: two texts with the same list differ at most in the order of attributes. White
// space between elements is kept, so the layout counts too.

#include <QByteArray>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

namespace hmi::param::test {

inline QStringList xmlTokens(const QByteArray& text)
{
    QStringList tokens;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            tokens << QStringLiteral("DTD ") + reader.text().toString();
            break;
        case QXmlStreamReader::StartElement: {
            QStringList attributes;
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                attributes << attribute.qualifiedName().toString() + QLatin1Char('=') + attribute.value().toString();
            std::sort(attributes.begin(), attributes.end());
            tokens << QLatin1Char('<') + reader.qualifiedName().toString() + QLatin1Char(' ')
                          + attributes.join(QLatin1Char(' '));
            break;
        }
        case QXmlStreamReader::EndElement:
            tokens << QStringLiteral("</") + reader.qualifiedName().toString();
            break;
        case QXmlStreamReader::Characters:
            tokens << QStringLiteral("text ") + reader.text().toString();
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        tokens << QStringLiteral("error ") + reader.errorString();
    return tokens;
}

} // namespace hmi::param::test
