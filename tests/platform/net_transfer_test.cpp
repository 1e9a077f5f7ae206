#include "platform/net_transfer.h"
#include "platform/net_url.h"
#include "support/loopback_servers.h"

#include <gtest/gtest.h>

#include <random>

using namespace kiv::platform;
using namespace kivtest;

namespace {

std::string random_bytes(std::size_t n)
{
    std::mt19937 gen(7);
    std::string s(n, '\0');
    for (char &c : s)
        c = static_cast<char>(gen());
    return s;
}

NetOptions options(bool ascii = false)
{
    return NetOptions{"test agent", ascii};
}

} // namespace

// A body several times larger than what a download buffers arrives intact through small
// reads, across the pauses the reader's slowness causes.
TEST(NetTransfer, LargeBodyThroughSmallReads)
{
    ScratchDir dir("net-large");
    const std::string body = random_bytes(3 * 1024 * 1024 + 17);
    write_file(dir.file("big.bin"), body);
    HttpServer http(dir.path());
    ASSERT_TRUE(http.running());

    NetDownload download(http.url("/big.bin"), options());
    ASSERT_EQ(download.error(), 0);
    std::string got;
    char block[1000];
    while (std::size_t n = download.read(block, sizeof block))
        got.append(block, n);
    EXPECT_EQ(download.error(), 0);
    EXPECT_EQ(download.response_code(), 200);
    EXPECT_EQ(got.size(), body.size());
    EXPECT_TRUE(got == body);
}

// Blocks written one at a time reach the server as one file; the server's refusal shows at
// construction.
TEST(NetTransfer, UploadInBlocksAndRefusal)
{
    ScratchDir dir("net-upload");
    FtpServer writable(dir.path(), true);
    ASSERT_TRUE(writable.running());
    const std::string body = random_bytes(300 * 1024);
    {
        NetUpload upload(writable.url("/up.bin"), options());
        ASSERT_EQ(upload.error(), 0);
        for (std::size_t at = 0; at < body.size(); at += 4096)
            ASSERT_EQ(upload.write(body.data() + at, std::min<std::size_t>(4096, body.size() - at)), 0);
        EXPECT_EQ(upload.finish(), 0);
    }
    EXPECT_TRUE(read_file(dir.file("up.bin")) == body);

    FtpServer read_only(dir.path(), false);
    ASSERT_TRUE(read_only.running());
    NetUpload refused(read_only.url("/denied.bin"), options());
    EXPECT_NE(refused.error(), 0);
    EXPECT_NE(refused.write("x", 1), 0);
}

TEST(NetUrl, SplitsResolvesAndRejects)
{
    UrlParts parts;
    ASSERT_EQ(url_parse("FTP://me:secret@127.0.0.1:2121/a/../dir/f%20x.kvg", false, parts), 0);
    EXPECT_EQ(parts.scheme, "ftp");
    EXPECT_EQ(parts.host, "127.0.0.1");
    EXPECT_EQ(parts.user, "me");
    EXPECT_EQ(parts.password, "secret");
    EXPECT_EQ(parts.port, 2121);
    EXPECT_EQ(parts.path, "/dir/f%20x.kvg");
    EXPECT_EQ(parts.canonical, "ftp://me:secret@127.0.0.1:2121/dir/f%20x.kvg");

    ASSERT_EQ(url_parse("http://h/a/../b", true, parts), 0);
    EXPECT_EQ(parts.path, "/a/../b");
    EXPECT_EQ(parts.port, 0);

    EXPECT_NE(url_parse("http://", false, parts), 0);

    std::string out;
    ASSERT_EQ(url_resolve("http://h:81/asm/sub/a.kvasf", "../parts/b c.kvg", out), 0);
    EXPECT_EQ(out, "http://h:81/asm/parts/b%20c.kvg");
    ASSERT_EQ(url_resolve("http://h/asm/a.kvasf", "ftp://other/x.kvg", out), 0);
    EXPECT_EQ(out, "ftp://other/x.kvg");
}
