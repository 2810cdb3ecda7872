/*
 * Compiles the common ValueLeaf instances once and supplies what they need outside the template:
 * the texts for a refused value, the JSON form of text lists and the Latin-1 setter.
 */
#include "param/valueleaf_impl.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace hmi::param {

namespace leaftexts {

namespace {
const char valueLeafContext[] = "hmi::param::ValueLeaf";
} // namespace

QString refusedValue(const QString& caption, const QString& displayText)
{
    // The arg() that takes both texts at once replaces the markers in one pass, so a "%2" inside a
    // caption stays as it is.
    return QCoreApplication::translate(valueLeafContext, "%1: the value of %2 is not acceptable here.").arg(caption, displayText);
}

QString outOfRange(const QString& caption, const QString& displayText, const QString& minimum, const QString& maximum)
{
    return QCoreApplication::translate(valueLeafContext, "%1: the value of %2 must lie between %3 and %4.")
        .arg(caption, displayText, minimum, maximum);
}

QString noLimit()
{
    return QCoreApplication::translate(valueLeafContext, "no limit");
}

} // namespace leaftexts

QString traits::textListText(const QStringList& value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact));
}

// Entries are gathered apart and assigned at the end, so a failure leaves value as it was.
// ["a","b"] gives two texts and [] an empty list; ["a",1] fails because of its number.
bool traits::parseTextList(const QString& text, QStringList& value)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return false;
    QStringList entries;
    const QJsonArray array = document.array();
    entries.reserve(array.size());
    for (const QJsonValue& entry : array) {
        if (!entry.isString())
            return false;
        entries << entry.toString();
    }
    value = entries;
    return true;
}

bool setTextFromAscii(TextLeaf& leaf, const QByteArray& text)
{
    return leaf.setValue(QString::fromLatin1(text));
}

// Each of these has an extern declaration in valueleaf.h, which keeps the files including that
// header from instantiating it themselves. A type declared there needs its line here, or its users
// do not link.
template class ValueLeaf<bool>;
template class ValueLeaf<qint32>;
template class ValueLeaf<quint32>;
template class ValueLeaf<double>;
template class ValueLeaf<QString>;
template class ValueLeaf<QDateTime>;
template class ValueLeaf<Point2>;
template class ValueLeaf<Point3>;
template class ValueLeaf<QHostAddress>;
template class ValueLeaf<QStringList>;

} // namespace hmi::param
