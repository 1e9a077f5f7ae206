/*
 * Reads local files through C stdio, opened by localfile::open in "rb" or "r" mode, with
 * LocalFileReader reading lines on top. err_ is 1 when the open failed, -1 once a read meets the
 * end or falls short, and 0 after a good read or seek; iseof reports only the -1 state. In text
 * mode readch turns CR LF into LF, and both read methods are built from readch and unreadch, so
 * they share that translation. The destructor closes the file.
 */
#include <kivctrl/qel_localfile.h>

#include "streams/local_open.h"

#include <cctype>
#include <cstdio>

QelNarrowReaderImp::QelNarrowReaderImp(const char *path, bool binary)
    : file_(localfile::open(path, binary ? "rb" : "r")), binary_(binary)
{
    if (!file_)
        err_ = 1;
}

QelNarrowReaderImp::~QelNarrowReaderImp()
{
    if (file_)
        std::fclose(file_);
}

int QelNarrowReaderImp::readch()
{
    if (!file_)
        return -1;
    // The file is this reader's alone, so the stream's lock is not needed for each character.
    int c = getc_unlocked(file_);
    if (c == EOF) {
        err_ = -1;
        return -1;
    }
    // Text files written on Windows end their lines with CR LF.
    if (c == '\r' && !binary_) {
        // A lone CR is returned as CR with the character after it pushed back, and a CR at the
        // very end of the file stays CR.
        int next = getc_unlocked(file_);
        if (next == '\n')
            c = '\n';
        else if (next != EOF)
            std::ungetc(next, file_);
    }
    err_ = 0;
    return c;
}

int QelNarrowReaderImp::unreadch(int c)
{
    if (!file_ || c < 0)
        return -1;
    return std::ungetc(c, file_) == EOF ? -1 : c;
}

unsigned long QelNarrowReaderImp::readb(char *buf, unsigned long n)
{
    if (!file_ || !buf)
        return 0;
    if (!binary_)
        return QelFileReaderImp::readb(buf, n);
    unsigned long count = std::fread(buf, 1, n, file_);
    err_ = count < n ? -1 : 0;
    return count;
}

// True only after a read has actually hit the end, not while the position merely sits there.
bool QelNarrowReaderImp::iseof()
{
    return err_ == -1;
}

int QelNarrowReaderImp::seek(long offset, Origin origin)
{
    if (!file_)
        return -1;
    // Any origin other than Current or End is taken as SEEK_SET; a successful seek clears the end
    // state.
    int whence = origin == Current ? SEEK_CUR : origin == End ? SEEK_END : SEEK_SET;
    if (std::fseek(file_, offset, whence) != 0)
        return -1;
    err_ = 0;
    return 0;
}

long QelNarrowReaderImp::tell()
{
    return file_ ? std::ftell(file_) : -1;
}

// Skips leading whitespace, copies at most n non-space characters, then pushes back the character
// that stopped it, so a longer word continues on the next call; buf needs n + 1 bytes for the
// terminator. When only whitespace is left, buf is emptied and nullptr returned.
char *QelNarrowReaderImp::read(char *buf, unsigned long n)
{
    if (!file_ || !buf)
        return nullptr;
    int c = readch();
    while (c >= 0 && std::isspace(c))
        c = readch();
    if (c < 0) {
        buf[0] = '\0';
        return nullptr;
    }
    unsigned long i = 0;
    while (c >= 0 && !std::isspace(c) && i < n) {
        buf[i++] = static_cast<char>(c);
        c = readch();
    }
    if (c >= 0)
        unreadch(c);
    buf[i] = '\0';
    return buf;
}

LocalFileReader::LocalFileReader(const char *path, bool binary) : QelNarrowReaderImp(path, binary) {}

// Reads like fgets: at most n - 1 characters, stopping after a newline, which is kept; "abcdef\n"
// with n = 4 gives "abc". Nothing read at all, with n above 1, counts as end of file.
char *LocalFileReader::read(char *buf, unsigned long n)
{
    if (!file_ || !buf || n == 0)
        return nullptr;
    unsigned long i = 0;
    while (i + 1 < n) {
        int c = readch();
        if (c < 0)
            break;
        buf[i++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buf[i] = '\0';
    if (i == 0 && n > 1) {
        err_ = -1;
        return nullptr;
    }
    return buf;
}
