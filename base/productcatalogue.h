#pragma once
// The target instruments a configuration can be prepared for. Each product has a
// definition file of named values in the product directory; the catalogue lists
// the products there, loads a definition on first request and keeps it for good.
//
// Only ids that the directory lists are ever turned into paths, so an id read from a
// configuration file cannot reach a file outside the product directory.
// Not locked: use it from the GUI thread or under the tree lock.

#include <QCoreApplication> // Q_DECLARE_TR_FUNCTIONS
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>

namespace hmi {

using ProductDefinition = QHash<QString, QVariant>;

class ProductCatalogue
{
    Q_DECLARE_TR_FUNCTIONS(ProductCatalogue)
public:
    explicit ProductCatalogue(const QString& directory);

    // "<prefix>/share/vorlan/products" beside the program's "<prefix>/bin".
    static QString defaultDirectory();

    const QString& directory() const { return m_directory; }
    // The ids of the definition files of the directory, by name; the extension is
    // matched with its letter case, as the ids are loaded.
    QStringList listProductFiles() const;
    bool productFileExists(const QString& productId) const;
    QString productFileName(const QString& productId) const;
    // Loaded on the first request; the reference stays valid as long as the catalogue.
    // Exception code 5 for an id the directory does not list and for a missing or
    // malformed file; nothing is kept then, and the next request tries again.
    const ProductDefinition& productDefinition(const QString& productId);
    // The default product's "manufacturer" text; empty when it has none.
    QString defaultProductValue();

    // Exception code 5 naming the file for every failure.
    static ProductDefinition loadProductFile(const QString& fileName);
    // Lines of key=value, ';' comments and [section] headers, whose keys are stored as
    // "section/key"; the [General] header returns to plain keys. Exception code 5 for a
    // header without ']' and for an entry without '='.
    static ProductDefinition parseProductDefinition(const QByteArray& data);
    static const QString& defaultProductId();

private:
    QString m_directory;
    std::map<QString, ProductDefinition> m_definitions; // node-based: references stay valid
};

// The catalogue of the program's own product directory.
ProductCatalogue& productCatalogue();

// Moves the preferred texts that occur in list to its front, in the preferred order;
// duplicates of a preferred text collapse to one.
void orderByPreference(QStringList& list, const QStringList& preferred);

} // namespace hmi
