#pragma once
// The layout item that shows, as read-only rich text, a summary of one open file's
// configuration: first what is wrong with it (nodes that fail their validity test, then
// the messages of the file's failing checks, overall, per probe and per scan), then the
// file, the inspection, the part, the encoder (encoded set-ups only), the probes and the
// scans, every detail a branch of a text tree.
//
//     auto* summary = new LayoutItemSummary(nullptr);
//     summary->bindFile(file);        // watches the file, its details and its configuration
//     summary->refresh();             // what the next repaint does when something changed
//
// The text is rebuilt lazily: every watched change (queued, unique) only marks it dirty
// and schedules a repaint, and the repaint rebuilds it once. GUI thread only.

#include "layout/layoutitem.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

class QTextEdit;

namespace hmi::param {
class Param;
}

namespace hmi::model {
class FileNode;
}

namespace hmi::layout {

class LayoutItemSummary : public LayoutItem
{
    Q_OBJECT
public:
    explicit LayoutItemSummary(QWidget* parent);
    ~LayoutItemSummary() override;

    // Unbinds first; a null file leaves the item unbound. Failures are logged and leave
    // an empty view.
    void bindFile(hmi::model::FileNode* file);
    void unbindFile();
    // Null once the node is gone.
    hmi::model::FileNode* file() const { return m_file ? m_fileNode : nullptr; }
    QTextEdit* textView() const { return m_textView; }
    const QString& text() const { return m_text; }
    bool isDirty() const { return m_dirty; }

    // Rebuilds and shows the text when something changed since the last build.
    void refresh();
    // The summary of the bound file as rich text, built under the tree lock; empty unbound.
    QString buildText() const;
    // The messages of the file's failing checks: every message when all is set, else
    // those about the named probe, else those about the named scan. A check that is a
    // group gives every message of its own failing checks, each group once.
    QStringList collectCheckMessages(bool all, const QString& probeName, const QString& scanName) const;

    void showText(const QString& text);
    void showPlainText(const QString& text);
    // Replaces the text by the picture, shrunk to the view when it is wider.
    void showImage(const QString& fileName);

    // The file id is the context's, else the record's; the item binds that open file.
    void restore(const LayoutItemRecord& record, const StLayoutContext& context) override;
    void save(LayoutItemRecord& record) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The line formats; every text is escaped for rich text.
    static QString treeLine(bool isLast, const QString& text);
    static QString treeLineIndented(bool isLast, const QString& text);
    static QString sectionHeading(const QString& text);
    static QString messageLine(const QString& text);
    // Coloured for the background in force: light on a dark one.
    static QString checkMessageLine(const QString& text);

    // The resource name of the picture showImage inserts.
    static constexpr char imageResourceName[] = "summaryImage";

public slots:
    void slotInvalidate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void collectFrom(const QList<hmi::param::Param*>& failing, bool all, const QString& probeName,
                     const QString& scanName, QStringList& messages,
                     QSet<const hmi::param::Param*>& expandedGroups) const;
    hmi::param::Param* detailNode() const;

    QTextEdit* m_textView = nullptr;
    // Guards m_fileNode: cleared when the node is deleted.
    QPointer<QObject> m_file;
    hmi::model::FileNode* m_fileNode = nullptr;
    QString m_text;
    bool m_dirty = true;
};

} // namespace hmi::layout
