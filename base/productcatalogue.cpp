/*
 * Finds product definitions as ini files in one directory and reads each on first request into a
 * cache of key and value pairs. Ids come from the directory listing, and a definition is loaded
 * only for a listed id. Parsing reports the offending line as text, and the callers turn that into
 * an Exception, with the file name when a file was read. A shared catalogue for the default
 * directory is built on first use, and a separate helper moves preferred entries to the front of a
 * list.
 */
#include "base/productcatalogue.h"

#include "base/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <exception>

namespace hmi {

namespace {

const QString fileNamePattern = QStringLiteral("%1.ini");
const QString nameFilter = QStringLiteral("*.ini");
const QChar commentMark = QLatin1Char(';');
const QChar sectionMark = QLatin1Char('[');
const QChar sectionClosingMark = QLatin1Char(']');
const QChar separator = QLatin1Char('=');
const QString sectionJoiner = QStringLiteral("/");
const QString generalSection = QStringLiteral("General");
const QString defaultValueKey = QStringLiteral("manufacturer");

} // namespace

ProductCatalogue::ProductCatalogue(const QString& directory)
    : m_directory(directory)
{
}

// Needs the application object to exist, since the path starts from the executable's directory: a
// program in /opt/app/bin looks below /opt/app/share.
QString ProductCatalogue::defaultDirectory()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vorlan/products"));
}

QStringList ProductCatalogue::listProductFiles() const
{
    QStringList ids;
    // Case-sensitive like the file system: an id is loaded through the file-name pattern,
    // so "Upper.INI" is no product file.
    const QFileInfoList files =
        QDir(m_directory).entryInfoList({nameFilter}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    for (const QFileInfo& file : files)
        ids << file.baseName();
    return ids;
}

bool ProductCatalogue::productFileExists(const QString& productId) const
{
    // The listing cuts names at the first dot, so "a.b.ini" is listed as "a" although the pattern
    // leads to "a.ini"; the second test makes sure that this file exists.
    return listProductFiles().contains(productId) && QFileInfo(productFileName(productId)).isFile();
}

QString ProductCatalogue::productFileName(const QString& productId) const
{
    return QDir(m_directory).filePath(fileNamePattern.arg(productId));
}

const ProductDefinition& ProductCatalogue::productDefinition(const QString& productId)
{
    const auto found = m_definitions.find(productId);
    if (found != m_definitions.end())
        return found->second;
    if (!listProductFiles().contains(productId))
        throw Exception(tr("There is no product %1 in %2.").arg(productId, m_directory), InternalError);
    // The file is read before the entry is made, so a failed load leaves nothing in the cache and
    // the next call tries again. Once loaded, later changes to the file are not seen.
    return m_definitions.emplace(productId, loadProductFile(productFileName(productId))).first->second;
}

QString ProductCatalogue::defaultProductValue()
{
    return productDefinition(defaultProductId()).value(defaultValueKey).toString();
}

namespace {

// Parses the definition; false with the offending line's description in error. Kept
// apart from the Exception so that a file's error is told once, with the file's name
// and a single internal-error notice.
bool parseDefinition(const QByteArray& data, ProductDefinition& definition, QString& error)
{
    QString section;
    QTextStream stream(data);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.isEmpty() || line.front() == commentMark)
            continue;
        if (line.front() == sectionMark) {
            const int end = line.indexOf(sectionClosingMark);
            if (end < 0) {
                error = ProductCatalogue::tr("Section header without closing bracket: %1").arg(line);
                return false;
            }
            // For "[ab]" the bracket is at 3, so two characters from position 1 are taken. Keys of
            // the general section get no prefix, like those before the first header.
            section = line.mid(1, end - 1);
            if (section == generalSection)
                section.clear();
            continue;
        }
        // The first '=' divides the line, so a value may contain more of them: "f=2=3" in section
        // S is stored as "S/f" with the value "2=3". Spaces around it are kept.
        const int at = line.indexOf(separator);
        if (at < 0) {
            error = ProductCatalogue::tr("Product line without '=': %1").arg(line);
            return false;
        }
        const QString key = line.left(at);
        definition.insert(section.isEmpty() ? key : section + sectionJoiner + key, line.mid(at + 1));
    }
    return true;
}

} // namespace

ProductDefinition ProductCatalogue::loadProductFile(const QString& fileName)
{
    QString error;
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(tr("Cannot open the product file %1.").arg(fileName), InternalError);
        const QByteArray data = file.readAll();
        file.close();
        ProductDefinition definition;
        // When parsing fails, control leaves the try block normally and reaches the throw at the
        // end, which adds the file name to the line's description.
        if (parseDefinition(data, definition, error))
            return definition;
    } catch (const Exception&) {
        throw; // names the file already
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        throw Exception(tr("Cannot read the product file %1.").arg(fileName), InternalError);
    }
    throw Exception(tr("Cannot read the product file %1: %2").arg(fileName, error), InternalError);
}

ProductDefinition ProductCatalogue::parseProductDefinition(const QByteArray& data)
{
    ProductDefinition definition;
    QString error;
    if (!parseDefinition(data, definition, error))
        throw Exception(error, InternalError);
    return definition;
}

const QString& ProductCatalogue::defaultProductId()
{
    static const QString id = QStringLiteral("generic");
    return id;
}

ProductCatalogue& productCatalogue()
{
    static ProductCatalogue catalogue(ProductCatalogue::defaultDirectory());
    return catalogue;
}

void orderByPreference(QStringList& list, const QStringList& preferred)
{
    // Runs backwards because each prepend goes in front of the earlier ones. With a, b, c and the
    // preference c, b the list becomes b, a, c and then c, b, a. Preferred entries that are not in
    // the list are not added, and repeated ones shrink to one.
    for (auto it = preferred.crbegin(); it != preferred.crend(); ++it) {
        if (list.removeAll(*it) > 0)
            list.prepend(*it);
    }
}

} // namespace hmi
