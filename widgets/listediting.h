#pragma once
// Adding and deleting the probes and scans of an open file's configuration. An add
// offers, in a chooser, a new element of each kind the file admits and a copy of each
// element of the list, and creates what was chosen; a delete refuses the last element
// and asks first. The two lists differ only in their traits (ProbeListTraits,
// ScanListTraits): one template does the work for both.
//
//     const QString name = ProbeListEditing::addProbe(editor, fileId);
//     if (!name.isNull()) editor->selectElement(name);
//
// GUI thread. The tree lock is held while the offer is made and while an element is made
// or removed, never while the chooser or a message box waits for the user. A failure is
// logged; what an add made before it failed is rolled back.

#include <QString>

class QWidget;

namespace hmi::param {
class ListParam;
class Param;
} // namespace hmi::param

namespace hmi::model {
class ConfigNode;
}

namespace hmi::widgets {

// The key of the product settings under which a product admits every kind of probe and
// scan, whatever the configuration's kind.
inline constexpr char allKindsSettingKey[] = "allowAllListKinds";

template <typename Traits>
class ListEditing
{
public:
    // The object name of the new element; a null string when nothing was added.
    static QString add(QWidget* parent, const QString& fileId);
    // True when the element was removed.
    static bool remove(const QString& fileId, const QString& name);
    // Whether the file admits elements of that kind (a probe category, a scan type).
    static bool isKindAllowed(const QString& fileId, int kind);
};

struct ProbeListTraits;
struct ScanListTraits;

class ProbeListEditing
{
public:
    static QString addProbe(QWidget* parent, const QString& fileId);
    // The widget is not used: the boxes have no parent.
    static bool deleteProbe(QWidget* widget, const QString& fileId, const QString& name);
    static bool isProbeCategoryAllowed(const QString& fileId, int category);
};

class ScanListEditing
{
public:
    static QString addScan(QWidget* parent, const QString& fileId);
    static bool deleteScan(QWidget* widget, const QString& fileId, const QString& name);
    static bool isScanTypeAllowed(const QString& fileId, int scanType);
};

// The configuration of an open file; ParamNotFoundException when there is none. The
// caller holds the tree lock.
hmi::model::ConfigNode* configOfFile(const QString& fileId);

// Reads the document's root element into element's place in the list, under element's
// name: the element that stands there afterwards.
hmi::param::Param* replaceListElementFromXml(hmi::param::ListParam* list, const class QDomDocument& document,
                                             hmi::param::Param* element);

} // namespace hmi::widgets
