/*
 * Writes the configuration tree of one open file as CSV rows, a titled section at a time. write()
 * works in two steps, taking the tree lock and looking the configuration up by file id anew for
 * each. writeSection() goes through a node's children, and writeParameterRows() descends from each
 * to its leaves, whose rows writeValueRow() writes. A value that fails to read adds to
 * m_unreadable instead of ending the export, and the total is logged after the last section.
 */
#include "ui/csvconfigurationexporter.h"

#include "base/logger.h"
#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanlistnode.h"
#include "model/config/wedgenode.h"
#include "model/definitions/parametertraits.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/leaf.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

#include <QProgressDialog>

#include <exception>

namespace hmi::ui {

using hmi::model::ConfigNode;
using hmi::model::FileNode;
using hmi::model::FilesSection;
using hmi::model::ProbeNode;
using hmi::param::Leaf;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {
// The configuration of the open file of that id; null once the file is closed. Caller
// holds the tree lock.
const ConfigNode* configOf(const QString& fileId)
{
    FilesSection* files = FilesSection::instance();
    // A child of another type gives null here, just as an absent files section does.
    auto* file = files ? dynamic_cast<FileNode*>(files->tryChild(fileId)) : nullptr;
    return file ? file->config() : nullptr;
}
} // namespace

CsvConfigurationExporter::CsvConfigurationExporter(QWidget* parent, int scanIndex)
    : CsvFile(parent)
{
    // The index is kept in the inherited m_parameter as a pointer-sized unsigned number; -1
    // becomes its all-ones value, which scanIndex() casts back to -1.
    m_parameter = quintptr(qintptr(scanIndex));
}

void CsvConfigurationExporter::write(QIODevice* device)
{
    beginDocument(device);
    if (m_fileId.isEmpty())
        return;
    m_unreadable = 0;
    // A dialog left from an earlier run is dropped first; deleting null has no effect.
    delete m_progress;
    m_progress = new QProgressDialog(tr("Exporting the configuration details..."), tr("Cancel"), 0, 100, this);
    // Application-modal: no other window may close the file while it is read.
    m_progress->setWindowModality(Qt::ApplicationModal);
    m_progress->setWindowTitle(tr("Configuration Details Export"));
    m_progress->setValue(0);
    // The dialog handles events whenever its value changes, and a handler may close the
    // file: the value changes with the lock released, and the file is looked up again.
    {
        ParamSysLocker locker;
        const ConfigNode* config = configOf(m_fileId);
        if (!config)
            return finish();
        m_document.writeSingleFieldRow(tr("Configuration Details"));
        writeSection(tr("Inspection"), config->inspection());
        writeSection(tr("Part"), config->part());
    }
    m_progress->setValue(50);
    {
        ParamSysLocker locker;
        const ConfigNode* config = configOf(m_fileId);
        if (!config)
            return finish();
        int probeNumber = 0;
        const QList<Param*> probes = config->probes() ? config->probes()->children() : QList<Param*>();
        for (Param* element : probes) {
            // The number follows the position in the list, so an element that is no ProbeNode
            // still uses one up and later titles keep matching.
            ++probeNumber;
            auto* probe = dynamic_cast<ProbeNode*>(element);
            const Param* wedges = probe ? probe->wedgeList() : nullptr;
            // The wedge list is left out of the probe's own section because each wedge gets a
            // section of its own just below.
            writeSection(tr("Probe %1").arg(probeNumber), element, wedges);
            if (!wedges)
                continue;
            int wedgeNumber = 0;
            for (const Param* wedge : wedges->children())
                writeSection(tr("Probe %1 Wedge %2").arg(probeNumber).arg(++wedgeNumber), wedge);
        }
        const QList<Param*> scans = config->scans() ? config->scans()->children() : QList<Param*>();
        const int only = scanIndex();
        for (int i = 0; i < scans.size(); ++i) {
            // With -1 no scan is skipped; with 2 only scans.at(2) passes, under the title "Scan
            // 3".
            if (only >= 0 && i != only)
                continue;
            writeSection(tr("Scan %1").arg(i + 1), scans.at(i));
        }
        if (only >= scans.size())
            logWarning(QStringLiteral("Configuration export: the file has no scan %1").arg(only + 1));
    }
    if (m_unreadable > 0)
        logWarning(QStringLiteral("Configuration export: %1 values could not be read and were left out")
                       .arg(m_unreadable));
    finish();
}

void CsvConfigurationExporter::writeSection(const QString& title, const Param* node, const Param* leftOut)
{
    if (!node)
        return;
    m_document.writeSingleFieldRow(title);
    for (const Param* child : node->children()) {
        if (child == leftOut)
            continue;
        // A node that cannot answer costs its own rows, not the rest of the export.
        try {
            writeParameterRows(child, 0);
        } catch (const std::exception& e) {
            // The failure may have come after some cells of a row were added; ending that row
            // keeps them out of the next one.
            if (!m_document.row().isEmpty())
                m_document.endRow();
            // Counts one for the whole child, however many values were lost with it; rows finished
            // before the failure stay.
            ++m_unreadable;
            logWarning(QStringLiteral("Configuration export: %1: %2").arg(child->path(), QString::fromLocal8Bit(e.what())));
        }
    }
}

void CsvConfigurationExporter::writeParameterRows(const Param* node, int depth)
{
    // Tested before descending, so an unmarked node takes its whole subtree out of the export.
    if (!node->isMarked())
        return;
    if (dynamic_cast<const Leaf*>(node)) {
        writeValueRow(node, depth);
        return;
    }
    const QList<Param*>& children = node->children();
    // A list gets its title row even with one child or none, while another node without children
    // writes nothing.
    if (children.size() >= 2 || node->kind() == Param::ListKind) {
        indent(depth);
        m_document.writeSingleFieldRow(node->label());
        for (const Param* child : children)
            writeParameterRows(child, depth + 1);
    } else if (children.size() == 1) {
        // A lone child takes its parent's place at the same depth, so a chain of single nodes adds
        // neither titles nor indentation.
        writeParameterRows(children.first(), depth);
    }
}

void CsvConfigurationExporter::indent(int depth)
{
    for (int i = 0; i < depth; ++i)
        m_document.addField(QLatin1String(indentField));
}

void CsvConfigurationExporter::writeValueRow(const Param* node, int depth)
{
    // The static cast relies on writeParameterRows() having tested the node as a Leaf.
    const auto* leaf = static_cast<const Leaf*>(node);
    // What the user sees: the display holder's value, in the holder's unit.
    const auto* shown = dynamic_cast<const Leaf*>(leaf->holder());
    if (!shown)
        shown = leaf;
    // Texts and unit are fetched before the first cell is added, so a failed read leaves no
    // half-written row.
    QStringList values;
    QString unit;
    try {
        if (const auto* list = dynamic_cast<const hmi::param::TextListLeaf*>(shown))
            values = list->value();
        else
            values << shown->roundedText();
        unit = hmi::model::parameterUnitText(shown);
    } catch (const std::exception&) {
        ++m_unreadable;
        return;
    }
    indent(depth);
    m_document.addField(leaf->label());
    for (const QString& value : values)
        m_document.addField(value);
    if (!unit.isEmpty())
        m_document.addField(unit);
    m_document.endRow();
}

} // namespace hmi::ui
