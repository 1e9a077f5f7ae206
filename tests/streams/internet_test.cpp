#include <kivctrl/kivctrl.h>

#include "support/loopback_servers.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace kivtest;
namespace fs = std::filesystem;

namespace {

// Every test downloads into a cache under its own temporary directory and starts with an
// empty lookup table.
class InternetStreams : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TMPDIR", tmp.path().c_str(), 1);
        msg_send(MSG_DROP_CACHED_LOOKUPS, nullptr, 0);
    }
    void TearDown() override
    {
        msg_send(MSG_DROP_CACHED_LOOKUPS, nullptr, 0);
        unsetenv("TMPDIR");
    }

    std::string cache_dir() const { return tmp.path() + "/QELCache"; }

    // Number of regular files anywhere under the cache directory.
    int cached_files() const
    {
        int n = 0;
        if (fs::exists(cache_dir()))
            for (const auto &entry : fs::recursive_directory_iterator(cache_dir()))
                n += entry.is_regular_file();
        return n;
    }

    ScratchDir site{"net-site"};
    ScratchDir tmp{"net-tmp"};
};

// All bytes the reader yields through readch.
std::string read_all(QelFileReader &r)
{
    std::string s;
    for (int c = r.readch(); c >= 0; c = r.readch())
        s.push_back(static_cast<char>(c));
    return s;
}

std::unique_ptr<QelFileReader> open_reader(const std::string &name, int flags = QEL_STREAM_BINARY)
{
    return std::unique_ptr<QelFileReader>(QelCreateReaderInstance(name.c_str(), flags));
}

std::string cachename(const std::string &url)
{
    char out[QEL_PATH_MAX];
    return pathname_get_cachename(url.c_str(), out);
}

std::string all_bytes()
{
    std::string s;
    for (int i = 0; i < 256; ++i)
        s.push_back(static_cast<char>(i));
    return s + "\r\n\n\r";
}

} // namespace

// The first open downloads; later opens read the copy the table remembers, even after the
// server's file changed, until message 15 empties the table.
TEST_F(InternetStreams, DownloadsOnceUntilTableIsDropped)
{
    write_file(site.file("a.kvg"), "first");
    HttpServer http(site.path());
    ASSERT_TRUE(http.running());
    const std::string url = http.url("/a.kvg");

    auto first = open_reader(url);
    ASSERT_EQ(first->error(), 0);
    EXPECT_EQ(read_all(*first), "first");
    auto *cached = dynamic_cast<QelCachedHttpReader *>(first.get());
    ASSERT_NE(cached, nullptr);
    const std::string file = cached->getCacheFileName();
    EXPECT_EQ(file.rfind(cache_dir() + "/", 0), 0u) << file;
    EXPECT_EQ(fs::path(file).filename(), "a.kvg");
    EXPECT_EQ(cachename(url), file);

    write_file(site.file("a.kvg"), "second");
    EXPECT_EQ(read_all(*open_reader(url)), "first");

    msg_send(MSG_DROP_CACHED_LOOKUPS, nullptr, 0);
    auto again = open_reader(url);
    ASSERT_EQ(again->error(), 0);
    EXPECT_EQ(read_all(*again), "second");
    EXPECT_EQ(read_all(*first), "") << "the first reader is at its end";
    EXPECT_EQ(first->seek(0, QelFileReader::Begin), 0);
    EXPECT_EQ(read_all(*first), "first") << "a newer download never changes an open copy";
}

// Two URLs whose paths end in the same file name keep separate copies.
TEST_F(InternetStreams, SameFileNameInTwoPlacesKeepsTwoCopies)
{
    fs::create_directories(site.file("x"));
    fs::create_directories(site.file("y"));
    write_file(site.file("x/part.kvg"), "from x");
    write_file(site.file("y/part.kvg"), "from y");
    HttpServer http(site.path());
    ASSERT_TRUE(http.running());

    const std::string x = cachename(http.url("/x/part.kvg"));
    const std::string y = cachename(http.url("/y/part.kvg"));
    ASSERT_FALSE(x.empty());
    ASSERT_FALSE(y.empty());
    EXPECT_NE(x, y);
    EXPECT_EQ(read_file(x), "from x");
    EXPECT_EQ(read_file(y), "from y");
    EXPECT_EQ(read_all(*open_reader(http.url("/x/part.kvg"))), "from x");
}

// A relative reference resolved against the URL of the document that names it.
TEST_F(InternetStreams, RelativeUrlResolvesAgainstItsDocument)
{
    fs::create_directories(site.file("asm/parts"));
    write_file(site.file("asm/parts/bolt.kvg"), "bolt");
    HttpServer http(site.path());
    ASSERT_TRUE(http.running());

    QelUrl part(http.url("/asm/sub/../main.kvasf").c_str(), "parts/bolt.kvg");
    ASSERT_EQ(part.error(), 0);
    EXPECT_EQ(std::string(part.getUrl()), http.url("/asm/parts/bolt.kvg"));
    EXPECT_EQ(read_all(*open_reader(part.getUrl())), "bolt");

    QelUrl absolute(http.url("/asm/main.kvasf").c_str(), "ftp://127.0.0.1:1/x.kvg");
    EXPECT_EQ(std::string(absolute.getUrl()), "ftp://127.0.0.1:1/x.kvg");
}

// Failed downloads: no copy, nothing in the table (a second open tries the server again),
// nothing left in the cache directory.
TEST_F(InternetStreams, FailedDownloadsLeaveNoCopy)
{
    HttpServer http(site.path());
    CutShortServer cut(1000, 100);
    ASSERT_TRUE(http.running());
    ASSERT_TRUE(cut.running());
    struct Case {
        std::string url;
        int error;
    };
    const Case cases[] = {
        {http.url("/missing.kvg"), QEL_NET_ERROR_STATUS},                                // 404 status
        {cut.url("/short.kvg"), QEL_NET_CUT_SHORT},                                   // fewer bytes than announced
        {"http://127.0.0.1:" + std::to_string(free_loopback_port()) + "/x.kvg", QEL_NET_NO_CONNECTION}, // refused
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto r = open_reader(c.url);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->error(), c.error);
            EXPECT_EQ(r->readch(), -1);
            EXPECT_STREQ(dynamic_cast<QelCachedInternetReader &>(*r).getCacheFileName(), "");
        }
        EXPECT_EQ(cachename(c.url), "");
    }
    EXPECT_EQ(cached_files(), 0);
}

// An empty file is a successful download of nothing.
TEST_F(InternetStreams, EmptyFileOpensEmpty)
{
    write_file(site.file("empty.kvg"), "");
    HttpServer http(site.path());
    ASSERT_TRUE(http.running());
    auto r = open_reader(http.url("/empty.kvg"));
    EXPECT_EQ(r->error(), 0);
    EXPECT_EQ(r->readch(), -1);
    EXPECT_TRUE(r->iseof());
}

// Binary transfers keep every byte; ASCII transfers turn the wire's CR LF into LF. A user
// name and password in the URL log in; a missing file is reply 550.
TEST_F(InternetStreams, FtpReadsBinaryAndAscii)
{
    write_file(site.file("bytes.bin"), all_bytes());
    write_file(site.file("lines.txt"), "one\ntwo\n\nthree");
    FtpServer ftp(site.path(), false, "kiv", "s3cret");
    ASSERT_TRUE(ftp.running());
    const std::string base = "ftp://kiv:s3cret@127.0.0.1:" + std::to_string(ftp.port());

    auto binary = open_reader(base + "/bytes.bin", QEL_STREAM_BINARY);
    ASSERT_EQ(binary->error(), 0);
    EXPECT_TRUE(read_all(*binary) == all_bytes());
    EXPECT_EQ(cachename(base + "/bytes.bin"), dynamic_cast<QelCachedFtpReader &>(*binary).getCacheFileName());

    auto ascii = open_reader(base + "/lines.txt", 0);
    ASSERT_EQ(ascii->error(), 0);
    EXPECT_EQ(read_all(*ascii), "one\ntwo\n\nthree");

    EXPECT_EQ(open_reader(base + "/missing.txt")->error(), QEL_NET_NO_REMOTE_FILE);
    EXPECT_EQ(open_reader(ftp.url("/bytes.bin"))->error(), QEL_NET_LOGIN_DENIED) << "anonymous is refused";
}

TEST_F(InternetStreams, FtpWriterStoresWhatIsWritten)
{
    FtpServer ftp(site.path(), true);
    ASSERT_TRUE(ftp.running());
    {
        std::unique_ptr<QelFileWriter> w(QelCreateWriterInstance(ftp.url("/out.bin").c_str(), QEL_STREAM_BINARY));
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->error(), 0);
        EXPECT_EQ(w->write('A'), 0);
        EXPECT_EQ(w->write("bc"), 0);
        EXPECT_EQ(w->write(static_cast<unsigned short>(0x4443)), 0);
        const unsigned short wide[] = {'E', 0x100, 0};
        EXPECT_EQ(w->write(wide), 0);
        const std::string bytes = all_bytes();
        EXPECT_EQ(w->writeb(bytes.data(), bytes.size()), bytes.size());
        EXPECT_EQ(w->writeln(), 0);
        EXPECT_EQ(dynamic_cast<QelFtpWriter &>(*w).close(), 0);
    }
    EXPECT_TRUE(read_file(site.file("out.bin")) == std::string("AbcCDE\0\0\1", 9) + all_bytes() + "\n");

    // A server that lets nobody write refuses the file when it is opened.
    FtpServer read_only(site.path(), false);
    ASSERT_TRUE(read_only.running());
    std::unique_ptr<QelFileWriter> denied(QelCreateWriterInstance(read_only.url("/no.bin").c_str(), QEL_STREAM_BINARY));
    ASSERT_NE(denied, nullptr);
    EXPECT_NE(denied->error(), 0);
    EXPECT_NE(denied->write('x'), 0);

    EXPECT_EQ(QelCreateWriterInstance("http://127.0.0.1:1/x.kvg", 0), nullptr) << "HTTP cannot be written";
}

// The body read as it arrives: byte by byte across buffer refills, with push-back, and in
// blocks larger than the buffer.
TEST_F(InternetStreams, HttpReaderReadsTheResponseDirectly)
{
    std::string body;
    for (int i = 0; i < 5000; ++i)
        body.push_back(static_cast<char>('a' + i % 26));
    write_file(site.file("body.txt"), body);
    HttpServer http(site.path());
    ASSERT_TRUE(http.running());

    QelHttpReader r(http.url("/body.txt").c_str());
    ASSERT_EQ(r.error(), 0);
    std::string got;
    for (int i = 0; i < 1500; ++i)
        got.push_back(static_cast<char>(r.readch()));
    EXPECT_EQ(r.unreadch('!'), '!');
    EXPECT_EQ(r.readch(), '!');
    char block[3000];
    ASSERT_NE(r.read(block, sizeof block), nullptr);
    got.append(block, sizeof block);
    got += read_all(r);
    EXPECT_EQ(got, body);
    EXPECT_NE(r.error(), 0) << "reading past the end";
    EXPECT_EQ(r.tell(), -1);

    QelHttpReader missing(http.url("/missing.txt").c_str());
    EXPECT_EQ(missing.error(), QEL_NET_ERROR_STATUS);
    EXPECT_EQ(missing.readch(), -1);
    char small[4];
    EXPECT_EQ(missing.read(small, sizeof small), nullptr);
}

// A download that does not fit on the cache's file system fails with 112 and leaves
// nothing behind. Needs a small file system: a 64 KiB tmpfs (root only).
TEST_F(InternetStreams, FullDiskFailsWith112)
{
    ScratchDir small("net-small");
    if (mount("tmpfs", small.path().c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    std::shared_ptr<void> unmount(nullptr, [&](void *) { umount2(small.path().c_str(), MNT_DETACH); });
    setenv("TMPDIR", small.path().c_str(), 1);

    write_file(site.file("big.bin"), std::string(256 * 1024, 'z'));
    write_file(site.file("fits.bin"), std::string(4 * 1024, 'f'));
    HttpServer http(site.path());
    ASSERT_TRUE(http.running());

    EXPECT_EQ(open_reader(http.url("/big.bin"))->error(), QEL_NET_DISK_FULL);
    EXPECT_EQ(cachename(http.url("/big.bin")), "");
    int left = 0;
    for (const auto &entry : fs::recursive_directory_iterator(small.path()))
        left += entry.is_regular_file();
    EXPECT_EQ(left, 0);
    EXPECT_EQ(read_all(*open_reader(http.url("/fits.bin"))), std::string(4 * 1024, 'f'));
}

// https URLs are HTTP streams; the server's certificate must be trusted.
TEST_F(InternetStreams, HttpsVerifiesTheCertificate)
{
    EXPECT_EQ(pathname_get_type("https://example.org/a.kvg"), FILE_TYPE_HTTP);
    const std::string cert = tmp.file("cert.pem");
    const std::string key = tmp.file("key.pem");
    const std::string make_cert = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                                  " -addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert +
                                  " >/dev/null 2>&1";
    if (std::system(make_cert.c_str()) != 0)
        GTEST_SKIP() << "openssl cannot make a certificate here";
    write_file(site.file("a.kvg"), "secret");
    HttpsServer https(site.path(), cert, key);
    ASSERT_TRUE(https.running());
    EXPECT_EQ(open_reader(https.url("/a.kvg"))->error(), QEL_NET_UNTRUSTED_SERVER) << "self-signed: not trusted";
}

TEST(QelUrl, SchemesComponentsAndErrors)
{
    struct Case {
        const char *url;
        QelInternetFileScheme scheme;
    };
    const Case cases[] = {
        {"http://h/a", QEL_SCHEME_HTTP},     {"HTTPS://h/a", QEL_SCHEME_HTTPS},
        {"ftp://h/a", QEL_SCHEME_FTP},       {"file:///tmp/a", QEL_SCHEME_FILE},
        {"gopher://h/a", QEL_SCHEME_GOPHER}, {"C:\\parts\\a.kvg", QEL_SCHEME_FILE},
        {"MEM:scratch", QEL_SCHEME_UNKNOWN}, {"mailto:me@h", QEL_SCHEME_UNKNOWN},
        {"http://", QEL_SCHEME_UNKNOWN},     {"zz://h/a", QEL_SCHEME_UNKNOWN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QelUrl(c.url).getScheme(), c.scheme) << c.url;

    QelUrl u("ftp://me:pw@Host.example:2121/d/../dir/a b.kvg");
    EXPECT_EQ(u.error(), 0);
    EXPECT_STREQ(u.getHostname(), "Host.example");
    EXPECT_STREQ(u.getUsername(), "me");
    EXPECT_STREQ(u.getPassword(), "pw");
    EXPECT_STREQ(u.getPath(), "/dir/a%20b.kvg");
    EXPECT_EQ(u.getPort(), 2121);
    std::string path(u.getPathSize(), '?');
    u.getPath(path.data());
    EXPECT_EQ(path, "/dir/a%20b.kvg");

    QelUrl bad("http://");
    EXPECT_NE(bad.error(), 0);
    EXPECT_EQ(bad.getPathSize(), 0);
    EXPECT_STREQ(bad.getHostname(), "");
}

TEST(QelUrl, AbbreviatedFormShortensHostThenPath)
{
    QelUrl u("http://www.example.com/models/engine/bolt.kvg");
    struct Case {
        int size;
        const char *expected;
    };
    const Case cases[] = {
        {100, "http://www.example.com/models/engine/bolt.kvg"},
        {46, "http://www.example.com/models/engine/bolt.kvg"},
        {45, "http:/.../models/engine/bolt.kvg"},
        {32, "http:/.../bolt.kvg"},
        {12, "bolt.kvg"},
        {8, ""},
    };
    for (const Case &c : cases) {
        char out[128] = "junk";
        EXPECT_STREQ(u.getAbbreviatedUrl(out, c.size), c.expected) << c.size;
    }
}
