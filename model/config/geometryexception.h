#pragma once
// The failure the sound-path geometry reports when a computation cannot be carried out:
// the common exception (code 2) with a kind, the item concerned and a free detail text.
// A detail text makes the detail kind (5) and is then the message itself; the other
// kinds take their message from a fixed table.
//
//     throw GeometryException(GeometryException::NoIntersection, wedgeName);

#include "base/exception.h"

#include <QCoreApplication> // Q_DECLARE_TR_FUNCTIONS

namespace hmi::model {

class GeometryException : public Exception
{
    Q_DECLARE_TR_FUNCTIONS(hmi::model::GeometryException)
public:
    enum Kind {
        Unspecified = 0,
        NoIntersection = 1,
        OutsidePart = 2,
        NoPathWithinSkips = 3,
        DegenerateGeometry = 4,
        Detail = 5
    };

    explicit GeometryException(const QString& detail);
    GeometryException(int kind, const QString& item);
    // The default copy keeps the message: a thrown exception is a copy.
    GeometryException(const GeometryException& other) = default;
    GeometryException& operator=(const GeometryException& other) = default;
    ~GeometryException() override;

    int kind() const { return m_kind; }
    QString item() const { return m_item; }
    QString detail() const { return m_detail; }

    // The text of a kind: the table's for 0 to 5, the default text for any other.
    virtual QString messageFor(int kind) const;
    // Empty without an item; otherwise the item in a short pattern.
    QString itemText() const;
    // The kind's text followed by the item part.
    QString fullText() const;

    static QString kindText(int kind);

private:
    int m_kind;
    QString m_item;
    QString m_detail;
};

} // namespace hmi::model
