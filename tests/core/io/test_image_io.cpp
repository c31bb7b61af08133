// Images from outside: the header's size is checked before decoding, and
// neither a lying header nor a FIFO can crash or block the program.

#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/io/image_codecs.h"
#include "core/io/image_io.h"
#include "core/project/project.h"

using namespace trevanox;

namespace {

struct Folder {
    QTemporaryDir dir;
    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
};

std::vector<uchar> encoded(const char* extension, int w, int h)
{
    std::vector<uchar> bytes;
    cv::imencode(extension, cv::Mat(h, w, CV_8UC3, cv::Scalar(40, 80, 120)), bytes);
    return bytes;
}

void write_bytes(const std::string& path, const std::vector<uchar>& bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// A small JPEG whose frame header claims width × height.
std::vector<uchar> jpeg_claiming(int width, int height)
{
    std::vector<uchar> bytes = encoded(".jpg", 16, 16);
    for (std::size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = uchar(height >> 8);
            bytes[i + 6] = uchar(height & 0xFF);
            bytes[i + 7] = uchar(width >> 8);
            bytes[i + 8] = uchar(width & 0xFF);
            return bytes;
        }
    }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

}  // namespace

// The codecs are loaded by name on first use; they must behave exactly as
// the linked library does, exceptions included (the callers catch them).
TEST(ImageCodecs, LoadedOnFirstUseTheyWriteAndReadAsOpenCVDoes)
{
    EXPECT_EQ(image_codecs_error(), std::nullopt);
    cv::Mat image(7, 5, CV_8UC3);
    cv::randu(image, 0, 255);
    std::vector<uchar> ours, theirs;
    ASSERT_TRUE(encode_image_bytes(".png", image, ours, {cv::IMWRITE_PNG_COMPRESSION, 3}));
    cv::imencode(".png", image, theirs, {cv::IMWRITE_PNG_COMPRESSION, 3});
    EXPECT_EQ(ours, theirs);

    Folder folder;
    write_bytes(folder.path("bild.png"), ours);
    const cv::Mat back = decode_image_file(folder.path("bild.png"), cv::IMREAD_COLOR);
    ASSERT_EQ(back.size(), image.size());
    EXPECT_EQ(cv::norm(back, image, cv::NORM_INF), 0.0);
    EXPECT_TRUE(decode_image_file(folder.path("fehlt.png"), cv::IMREAD_COLOR).empty());
    EXPECT_THROW(encode_image_bytes(".unbekannt", image, ours, {}), cv::Exception);
}

TEST(ImageHeader, ReadsTheSizeOfEveryCommonFormat)
{
    Folder folder;
    for (const char* extension : {".png", ".jpg", ".bmp", ".tif", ".webp", ".ppm", ".pam"}) {
        const std::string path = folder.path((std::string("bild") + extension).c_str());
        write_bytes(path, encoded(extension, 37, 23));
        const auto header = read_image_header(path);
        ASSERT_TRUE(header) << extension;
        EXPECT_EQ(header->width, 37) << extension;
        EXPECT_EQ(header->height, 23) << extension;
    }
    write_bytes(folder.path("text.png"), {'k', 'e', 'i', 'n'});
    EXPECT_FALSE(read_image_header(folder.path("text.png")));

    // PNM headers as other writers make them: comments, any blanks, a lossless WebP.
    const struct {
        const char* bytes;
        std::int64_t width, height;
    } headers[] = {
        {"P6\n# von Hand\n  37\t23 # Breite Höhe\n255\n", 37, 23},
        {"P2 37\r\n23 65535 ", 37, 23},
        {"P7\nDEPTH 3\nHEIGHT 23\nWIDTH 37\nMAXVAL 255\nENDHDR\n", 37, 23},
    };
    for (const auto& h : headers) {
        write_bytes(folder.path("kopf.pnm"), std::vector<uchar>(h.bytes, h.bytes + std::strlen(h.bytes)));
        const auto header = read_image_header(folder.path("kopf.pnm"));
        ASSERT_TRUE(header) << h.bytes;
        EXPECT_EQ(header->width, h.width) << h.bytes;
        EXPECT_EQ(header->height, h.height) << h.bytes;
    }
    write_bytes(folder.path("verlustfrei.webp"), [] {
        std::vector<uchar> bytes;
        cv::imencode(".webp", cv::Mat(23, 37, CV_8UC3, cv::Scalar(1, 2, 3)), bytes, {cv::IMWRITE_WEBP_QUALITY, 101});
        return bytes;
    }());
    const auto lossless = read_image_header(folder.path("verlustfrei.webp"));
    ASSERT_TRUE(lossless);
    EXPECT_EQ(lossless->width, 37);
    EXPECT_EQ(lossless->height, 23);
}

// Every format gets the same message for a size beyond the limit, read from
// its header before any decoding (a PNM of 60000 × 60000 said only that it
// could not be loaded).
TEST(ImageRead, EveryFormatBeyondTheLimitIsNamedTooLarge)
{
    Folder folder;
    const auto pnm = [](const std::string& header) {
        std::vector<uchar> bytes(header.begin(), header.end());
        bytes.resize(bytes.size() + 64, 0x80);
        return bytes;
    };
    std::vector<uchar> webp = encoded(".webp", 40, 30);
    // An extended WebP: the canvas size (minus one, 24 bits each) after the flags.
    const uchar vp8x[] = {'V', 'P', '8', 'X', 10, 0, 0, 0, 0, 0, 0, 0, 0x5F, 0xEA, 0x00, 0x5F, 0xEA, 0x00};
    std::copy(std::begin(vp8x), std::end(vp8x), webp.begin() + 12);
    const struct {
        const char* name;
        std::vector<uchar> bytes;
    } cases[] = {
        {"gross.ppm", pnm("P6\n60000 60000\n255\n")},
        {"gross.pgm", pnm("P5 # Kommentar\n60000\n60000 255\n")},
        {"gross.pam", pnm("P7\nWIDTH 60000\nHEIGHT 60000\nDEPTH 3\nMAXVAL 255\nENDHDR\n")},
        {"gross.webp", webp},
        {"gross.jpg", jpeg_claiming(60000, 60000)},
    };
    for (const auto& c : cases) {
        write_bytes(folder.path(c.name), c.bytes);
        const ImageRead read = read_image_file(folder.path(c.name));
        EXPECT_FALSE(read.ok()) << c.name;
        EXPECT_NE(read.error.find("Das Bild ist zu groß: 60000 × 60000 Pixel"), std::string::npos)
            << c.name << ": " << read.error;
    }
}

TEST(ImageRead, AHeaderBeyondTheDecoderLimitIsRefusedWithoutThrowing)
{
    // 60000 × 60000 makes the decoder itself throw; a truncated file too.
    Folder folder;
    std::vector<uchar> jpeg = jpeg_claiming(60000, 60000);
    write_bytes(folder.path("gross.jpg"), jpeg);
    jpeg.resize(std::min<std::size_t>(jpeg.size(), 300));
    write_bytes(folder.path("abgeschnitten.jpg"), jpeg);
    for (const char* name : {"gross.jpg", "abgeschnitten.jpg"}) {
        const ImageRead read = read_image_file(folder.path(name));
        EXPECT_FALSE(read.ok()) << name;
        EXPECT_NE(read.error.find("60000 × 60000 Pixel"), std::string::npos) << read.error;

        std::string reason;
        EXPECT_FALSE(Project::from_image(folder.path(name), &reason));
        EXPECT_EQ(reason, read.error);
    }

    // A project naming such images loads without them, as with any unreadable image.
    QFile json(QString::fromStdString(folder.path("p.json")));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(("{\"rectified_image_path\": \"gross.jpg\", \"source_image_path\": \"" + folder.path("gross.jpg") +
                "\"}").c_str());
    json.close();
    const Project project = Project::load(folder.path("p.json"));
    EXPECT_FALSE(project.has_active_image());
    EXPECT_TRUE(project.source_image.empty());
}

TEST(ImageRead, TheDecodedSizeIsLimitedByTheHeaderBeforeDecoding)
{
    Folder folder;
    write_bytes(folder.path("bild.png"), encoded(".png", 40, 30));
    EXPECT_TRUE(read_image_file(folder.path("bild.png"), 1200).ok());
    const ImageRead refused = read_image_file(folder.path("bild.png"), 1199);
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error.find("zu groß"), std::string::npos);

    // A header's width and height of 2^32 - 1 each: their product leaves the
    // range of 64-bit numbers, and the size must still be refused.
    std::vector<uchar> huge = encoded(".png", 40, 30);
    std::fill(huge.begin() + 16, huge.begin() + 24, uchar(0xFF));
    write_bytes(folder.path("riesig.png"), huge);
    const ImageRead riesig = read_image_file(folder.path("riesig.png"));
    EXPECT_FALSE(riesig.ok());
    EXPECT_NE(riesig.error.find("4294967295 × 4294967295 Pixel"), std::string::npos) << riesig.error;

    for (const char* extension : {".webp", ".ppm"}) {
        const std::string path = folder.path((std::string("bild") + extension).c_str());
        write_bytes(path, encoded(extension, 40, 30));
        EXPECT_TRUE(read_image_file(path, 1200).ok()) << extension;
        EXPECT_NE(read_image_file(path, 1199).error.find("zu groß"), std::string::npos) << extension;
    }

    // The machine's limit stays below the decoder's own and leaves room for photographs.
    EXPECT_LE(decoded_pixel_limit(), std::int64_t(1) << 30);
    EXPECT_GE(decoded_pixel_limit(), std::int64_t(1) << 20);
}

TEST(ImageRead, BrokenDataAndFifosGiveNoImage)
{
    Folder folder;
    std::vector<uchar> png = encoded(".png", 40, 30);
    png.resize(png.size() / 2);
    write_bytes(folder.path("halb.png"), png);
    EXPECT_FALSE(read_image_file(folder.path("halb.png")).ok());

    // Opening a FIFO for reading would wait for a writer forever.
    alarm(20);
    ASSERT_EQ(mkfifo(folder.path("rohr.png").c_str(), 0600), 0);
    const ImageRead read = read_image_file(folder.path("rohr.png"));
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error, "Das ist keine gewöhnliche Datei.");
    alarm(0);
}

TEST(ImageRead, OnlyPhotographFormatsReachTheDecoder)
{
    Folder folder;
    for (const char* extension : {".png", ".jpg", ".bmp", ".tif", ".webp", ".ppm"}) {
        const std::string path = folder.path((std::string("bild") + extension).c_str());
        write_bytes(path, encoded(extension, 37, 23));
        EXPECT_TRUE(read_image_file(path).ok()) << extension;
    }
    // Formats no facade photograph comes in are not decoded, whatever the name says.
    for (const char* extension : {".hdr", ".ras"}) {
        const std::string path = folder.path((std::string("bild") + extension).c_str());
        write_bytes(path, encoded(extension, 37, 23));
        EXPECT_FALSE(read_image_file(path).ok()) << extension;
    }
    // A broken medical image made the decoder abort the whole program, also
    // behind a broken WebP header, whose decoder passes it on.
    for (const char* crasher : {"dicom_gdcm_abbruch.dcm", "webp_kaputt_dicom_marke.webp"}) {
        const QString photo = QString::fromStdString(folder.path("foto.jpg"));
        QFile::remove(photo);
        QFile::copy(QStringLiteral(TREVANOX_TEST_DATA "/../../fuzz/crashers/image_decode/") + crasher, photo);
        ASSERT_TRUE(QFileInfo::exists(photo)) << crasher;
        EXPECT_FALSE(read_image_file(photo.toStdString()).ok()) << crasher;
    }
    // The same behind a broken PNM header ("P6" without the blank after it).
    QFile crasher(QStringLiteral(TREVANOX_TEST_DATA "/../../fuzz/crashers/image_decode/webp_kaputt_dicom_marke.webp"));
    ASSERT_TRUE(crasher.open(QIODevice::ReadOnly));
    QByteArray pnm = crasher.readAll();
    pnm.replace(0, 3, "P6x");
    write_bytes(folder.path("foto.ppm"), std::vector<uchar>(pnm.begin(), pnm.end()));
    EXPECT_FALSE(read_image_file(folder.path("foto.ppm")).ok());
}
