#pragma once
// Captures what the process writes to one of its standard streams while the
// object lives, through the file descriptor, so C stdio and Qt output both land.

#include <QByteArray>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

class CaptureStream
{
public:
    explicit CaptureStream(FILE* stream)
        : m_stream(stream)
        , m_fd(fileno(stream))
    {
        m_file.open();
        std::fflush(m_stream);
        m_saved = dup(m_fd);
        dup2(m_file.handle(), m_fd);
    }
    ~CaptureStream() { restore(); }

    // Stops capturing and returns everything written meanwhile.
    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(m_stream);
        dup2(m_saved, m_fd);
        close(m_saved);
        m_saved = -1;
    }

    FILE* m_stream;
    int m_fd;
    int m_saved = -1;
    QTemporaryFile m_file;
};
