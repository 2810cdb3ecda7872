#pragma once
// A small drop target of the parameter debug window: it shows whether something is being
// dragged over it and saves the bytes of one format of what is dropped on it (the dragged
// nodes' XML of the parameter tree) to a file the user names.

#include <QLabel>

class QMimeData;

namespace hmi::widgets {

class DropZoneLabel : public QLabel
{
    Q_OBJECT
public:
    // The format whose bytes a drop saves.
    static const char* savedFormat();

    explicit DropZoneLabel(QWidget* parent = nullptr);

    static QString idleText();
    static QString activeText();

public slots:
    // The idle text on the dark background; changed() with no data.
    void clear();

signals:
    // Nothing in the window listens; it tells what is being dragged over the zone.
    void changed(const QMimeData* data = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showIdle();
};

} // namespace hmi::widgets
