#pragma once
// The base of every CSV export and import. A subclass writes its rows in write() (after
// the header block that beginDocument() writes) or reads an opened file in read(); the
// caller builds it on its stack with a parent inside a main window and calls save() or
// load(). Long exports run their rows through writeRows(), under a cancellable progress
// dialog; a cancelled export leaves no file behind, and an earlier file of the name as it was.
//
//     MyExporter exporter(this, data);
//     if (!exporter.save(path))
//         showCritical(tr("The file %1 could not be written.").arg(path));
//
// GUI thread only; the tree is read under its lock.

#include "ui/csvdocument.h"

#include <QWidget>

class QIODevice;
class QProgressDialog;

namespace hmi::ui {

class CsvFile : public QWidget
{
    Q_OBJECT
public:
    // The labels of the header block. Each begins with "#", so that readers take the
    // block for header lines; the last row is the format version readers accept.
    struct HeaderLabels
    {
        static constexpr char file[] = "#File";
        static constexpr char application[] = "#Application";
        static constexpr char applicationVersion[] = "#Application version";
        static constexpr char acquisition[] = "#Acquisition";
        static constexpr char fileVersion[] = "#File version";
        static constexpr char formatVersion[] = "#CSV format version";
    };
    // The format version the header block states.
    static constexpr int formatVersion = 1;
    // Joins the data version to the file version in the header block.
    static constexpr char versionJoiner[] = ".";

    explicit CsvFile(QWidget* parent);
    ~CsvFile() override;

    // Writes the file; false when it could not be opened, a write failed, or the user
    // cancelled the export (an earlier file of that name then stays as it was).
    bool save(const QString& fileName);
    // Reads the file; false when it could not be opened or read() refused it.
    bool load(const QString& fileName);
    // The same on a device the caller supplies (opened and closed here).
    bool saveTo(QIODevice* device);
    bool loadFrom(QIODevice* device);

    // The whole document; this class writes the header block only.
    virtual void write(QIODevice* device);
    // Reads an opened device; this class reads nothing and answers false.
    virtual bool read(QIODevice* device);
    // One data row of a long export; this class only counts it.
    virtual void writeNextRow();
    // Ends an export: the pending row is written, or, after a cancel, the file removed.
    virtual void finish();

    // The file being exported: empty until beginDocument found one.
    QString fileId() const { return m_fileId; }
    CsvDocument& document() { return m_document; }
    int rowIndex() const { return m_rowIndex; }
    int rowCount() const { return m_rowCount; }
    QProgressDialog* progressDialog() const { return m_progress; }
    // Whether the last save ended because the user cancelled it (no write failed then).
    bool wasCancelled() const { return m_cancelled; }

protected:
    // Attaches the device, finds the window's current file and writes the header block;
    // without a current file there is no block.
    void beginDocument(QIODevice* device);
    // Runs count rows through writeNextRow() under a progress dialog, then finish().
    void writeRows(int count);
    // What writeNextRow() calls once its row is written: counts it and shows the progress.
    void rowWritten();
    // A new progress dialog from minimum to maximum, at minimum. Application-modal: while
    // the export or import runs, no other window may close the file or this one's parent.
    QProgressDialog* startProgress(const QString& label, const QString& title, int minimum, int maximum);

    CsvDocument m_document;
    QString m_fileId;
    // The exporter's source object, for the subclasses that take one.
    quintptr m_parameter = 0;
    QString m_text;
    int m_rowIndex = 0;
    int m_rowCount = 0;
    QProgressDialog* m_progress = nullptr;

private:
    // Set when finish() ended a cancelled export (a file device is removed then).
    bool m_cancelled = false;
};

} // namespace hmi::ui
