// Writing a file to an FTP server, each write sent at once.
#include <kivctrl/qel_internet.h>

#include "platform/net_transfer.h"

#include <cstring>
#include <string>

namespace {

const char *const agent_name = "Corvane KIV";

} // namespace

class QelFtpWriter::Upload : public kiv::platform::NetUpload {
public:
    using NetUpload::NetUpload;
};

// The stored error starts as the URL's parse result; only the FTP scheme gets an upload, built
// with the agent name and the negation of binary, and the upload's error becomes the writer's.
QelFtpWriter::QelFtpWriter(const char *url, bool binary) : url_(url)
{
    err_ = url_.error();
    if (err_ != 0)
        return;
    if (url_.getScheme() != QEL_SCHEME_FTP) {
        err_ = QEL_NET_UNSUPPORTED_SCHEME;
        return;
    }
    upload_ = std::make_unique<Upload>(
        url_.getUrl(), kiv::platform::NetOptions{agent_name, !binary});
    err_ = upload_->error();
}

QelFtpWriter::~QelFtpWriter()
{
    close();
}

// Errors are sticky: once err_ is nonzero nothing more is sent and that code is returned. No
// upload with no error means close already ran, giving -1. Zero-length writes succeed without
// touching the upload.
int QelFtpWriter::send(const char *bytes, unsigned long n)
{
    if (err_ == 0 && !upload_)
        return -1; // closed
    if (err_ == 0 && n > 0)
        err_ = upload_->write(bytes, n);
    return err_;
}

// finish runs only while no error is stored, but the upload is dropped either way, so a second
// close just returns the kept code.
int QelFtpWriter::close()
{
    if (err_ == 0 && upload_)
        err_ = upload_->finish();
    upload_.reset();
    return err_;
}

int QelFtpWriter::write(const unsigned short *s)
{
    if (!s)
        return err_;
    std::string bytes;
    for (; *s; ++s) {
        // Each 16-bit unit goes out low byte first, so two units become four bytes; the
        // terminating zero is not sent.
        bytes.push_back(static_cast<char>(*s & 0xff));
        bytes.push_back(static_cast<char>(*s >> 8));
    }
    return send(bytes.data(), bytes.size());
}

int QelFtpWriter::write(const char *s)
{
    return s ? send(s, std::strlen(s)) : err_;
}

int QelFtpWriter::write(unsigned short c)
{
    const char bytes[2] = {static_cast<char>(c & 0xff), static_cast<char>(c >> 8)};
    return send(bytes, 2);
}

int QelFtpWriter::write(char c)
{
    return send(&c, 1);
}

unsigned long QelFtpWriter::writeb(const char *buf, unsigned long n)
{
    if (!buf)
        return 0;
    // All or nothing: n when the send succeeds, 0 on any error.
    return send(buf, n) == 0 ? n : 0;
}
