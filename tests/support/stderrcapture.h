/*
 * Swaps the standard error descriptor for a temporary file and puts it back on destruction or at
 * the first call of lines().
 */
#pragma once

#include <QStringList>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

// Sends standard error to a file for its lifetime.
class StderrCapture
{
public:
    StderrCapture()
    {
        if (!m_file.open())
            return;
        std::fflush(stderr);
        // Stays -1 when the file cannot be opened, which makes restore() do nothing.
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }

    QStringList lines()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        // Buffered text must reach the file before the descriptor changes back.
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};
