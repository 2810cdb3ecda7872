#pragma once
// The process-wide table of node texts selected by a node's text key: a label,
// a long and a medium text, all untranslated source texts. Complete before main
// runs and read-only afterwards, so it is read without a lock.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace hmi {

struct StByteArrayTriple
{
    QByteArray label;
    QByteArray longText;
    QByteArray mediumText;
};

// Creates the table on first use and (re)inserts every entry.
QHash<QString, StByteArrayTriple>* keyedTexts();

// Exact, case-sensitive lookups; an unknown key gives an empty text.
QByteArray keyedLabelText(const QString& key);
QByteArray keyedLongText(const QString& key);
QByteArray keyedMediumText(const QString& key);

} // namespace hmi
