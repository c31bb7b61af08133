/*
 * Checks the SVG template of a calibrated facade, as text line by line and once as rendered
 * pixels. facade() supplies a Project of known size and scale, _svg_document() turns it into text,
 * and split_lines() cuts that into the fourteen lines the tests index, with the image reference at
 * index 5. The saving tests compare the files from _save_svg() and save() with that text and with
 * the PNG bytes. Every test that indexes lines asserts their count first.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "core/io/json_writer.h"
#include "core/project/project.h"
#include "core/io/svg_export.h"

using namespace trevanox;

namespace {

// A 600 × 400 rectified image with some content, calibrated at 100 px/m.
Project facade(int model_scale)
{
    Project p;
    // cv::Mat takes rows before columns, so this is 600 wide and 400 high: 6 m × 4 m at 100 px/m.
    // The white patch gives the decoded image something to differ in if it were shifted or
    // cropped.
    p.rectified_full = cv::Mat(400, 600, CV_8UC3, cv::Scalar(40, 90, 200));
    p.rectified_full(cv::Rect(100, 50, 200, 120)).setTo(cv::Scalar(255, 255, 255));
    p.pixels_per_meter = 100.0;
    // A scale of 0 draws at real size, 6000 × 4000 mm here; 1000 brings the same facade down to 6
    // × 4 mm.
    p.model_scale = model_scale;
    return p;
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    const std::string end = TEXT_LINE_END;
    std::size_t from = 0;
    // The next search starts behind the whole line end, so a two-byte end counts once and an empty
    // line comes out as an empty string.
    for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + end.size();
    }
    // Without this check, text behind the last line end would be dropped unnoticed. It is an
    // EXPECT because GoogleTest's fatal assertions need a function returning void.
    EXPECT_EQ(from, text.size()) << "text after the last line end";
    return lines;
}

// Holds the line's indentation too, since it is compared from the first character on.
const std::string IMAGE_PREFIX = R"(         xlink:href="data:image/png;base64,)";

// Checks the embedded PNG decodes to the project's active image.
void expect_embedded_image(const std::string& line, const cv::Mat& image)
{
    // rfind with position 0 can match only at the start, which makes it a prefix test. It also
    // ensures that the line is long enough for the substr calls below.
    ASSERT_EQ(line.rfind(IMAGE_PREFIX, 0), 0u) << line.substr(0, 60);
    ASSERT_EQ(line.substr(line.size() - 3), "\"/>");
    // The 3 stands for the closing quote, slash and angle bracket checked just above.
    const std::string base64 = line.substr(IMAGE_PREFIX.size(), line.size() - IMAGE_PREFIX.size() - 3);
    const QByteArray png = QByteArray::fromBase64(QByteArray::fromStdString(base64));
    const cv::Mat decoded = cv::imdecode(std::vector<uchar>(png.begin(), png.end()), cv::IMREAD_COLOR);
    ASSERT_EQ(decoded.size(), image.size());
    // PNG is lossless, so the largest difference in any channel must be exactly zero.
    EXPECT_EQ(cv::norm(decoded, image, cv::NORM_INF), 0.0);
}

}  // namespace

TEST(SvgExport, RealSizeWithoutModelScale)
{
    const Project p = facade(0);
    const std::vector<std::string> lines = split_lines(p._svg_document());
    ASSERT_EQ(lines.size(), 14u);
    // The viewBox runs from (-2, -6) to (6006, 4002): 2 mm spare on the left and below, 6 mm above
    // and on the right, where the two texts stand. The empty sixth entry keeps the indexes in step
    // with the document.
    const std::vector<std::string> expected = {
        R"(<?xml version="1.0" encoding="UTF-8"?>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")",
        // The page reaches past the image so the frame's stroke and both texts lie on it.
        R"(     width="6008.00mm" height="4008.00mm")",
        R"(     viewBox="-2.00 -6.00 6008.00 4008.00">)",
        R"(  <image x="0" y="0" width="6000.00" height="4000.00" preserveAspectRatio="none")",
        "",
        R"(  <rect x="0" y="0" width="6000.00" height="4000.00")",
        R"(        fill="none" stroke="#ff0000" stroke-width="0.5"/>)",
        R"(  <text x="3000.00" y="-2" text-anchor="middle")",
        R"(        font-size="3" fill="#ff0000">6.00m (6000.0 mm Realmass)</text>)",
        R"(  <text x="6002.00" y="2000.00" text-anchor="start")",
        R"(        font-size="3" fill="#ff0000")",
        R"x(        transform="rotate(90,6002.00,2000.00)">4.00m (4000.0 mm Realmass)</text>)x",
        "</svg>",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 5)
            continue;  // the embedded image, checked below
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
    expect_embedded_image(lines[5], p.rectified_full);
}

TEST(SvgExport, ModelScaleOneToThousand)
{
    const Project p = facade(1000);
    const std::vector<std::string> lines = split_lines(p._svg_document());
    ASSERT_EQ(lines.size(), 14u);
    // A 6 × 4 mm model: the texts are far longer than the image; the page
    // holds them whole (25 characters of at most 2.1 mm each).
    EXPECT_EQ(lines[2], R"(     width="56.00mm" height="62.00mm")");
    // The 25 characters take up to 52.5 mm. Centred on x = 3 they span -23.25 to 29.25, within the
    // page's -25 to 31. The rotated text starts at y = 2 and runs down to 54.5, within the page's
    // lower edge at 56.
    EXPECT_EQ(lines[3], R"(     viewBox="-25.00 -6.00 56.00 62.00">)");
    EXPECT_EQ(lines[4], R"(  <image x="0" y="0" width="6.00" height="4.00" preserveAspectRatio="none")");
    EXPECT_EQ(lines[6], R"(  <rect x="0" y="0" width="6.00" height="4.00")");
    EXPECT_EQ(lines[8], R"(  <text x="3.00" y="-2" text-anchor="middle")");
    EXPECT_EQ(lines[9], R"(        font-size="3" fill="#ff0000">6.00m (6.0 mm Modellmass)</text>)");
    EXPECT_EQ(lines[10], R"(  <text x="8.00" y="2.00" text-anchor="start")");
    EXPECT_EQ(lines[12], R"x(        transform="rotate(90,8.00,2.00)">4.00m (4.0 mm Modellmass)</text>)x");
}

TEST(SvgExport, AnisotropicCroppedPageUsesVerticalScaleAndActiveImage)
{
    Project p = facade(0);
    // The cropped image must win over rectified_full, which is still set and would give a width of
    // 6000 mm.
    p.rectified_cropped = cv::Mat(100, 300, CV_8UC3, cv::Scalar(1, 2, 3));
    p.calibration_mode = CALIBRATION_ANISOTROPIC;
    // With the horizontal scale alone the height would come out as 1000 mm instead of 2500.
    p.pixels_per_meter_v = 40.0;
    const std::vector<std::string> lines = split_lines(p._svg_document());
    ASSERT_EQ(lines.size(), 14u);
    // 300 px at 100 px/m and 100 px at 40 px/m: a 3 m × 2.5 m image, stretched
    // to it (its pixel aspect is 3:1, the page's 6:5).
    EXPECT_EQ(lines[2], R"(     width="3008.00mm" height="2508.00mm")");
    EXPECT_EQ(lines[4], R"(  <image x="0" y="0" width="3000.00" height="2500.00" preserveAspectRatio="none")");
    EXPECT_EQ(lines[12], R"x(        transform="rotate(90,3002.00,1250.00)">2.50m (2500.0 mm Realmass)</text>)x");
    expect_embedded_image(lines[5], p.rectified_cropped);
}

TEST(SvgExport, SaveSvgWritesTheFileAndReportsFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Project p = facade(160);
    const std::string path = QDir(dir.path()).filePath("f.svg").toStdString();
    // An empty string means success; on failure the returned text is the message.
    EXPECT_EQ(p._save_svg(path), "");
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), p._svg_document());

    // f.svg is a regular file by now, so no folder can exist beneath it and the write has to fail.
    const std::string blocked = QDir(dir.path()).filePath("f.svg/sub/x.svg").toStdString();
    EXPECT_NE(p._save_svg(blocked), "");

    Project uncalibrated = facade(0);
    // Without a scale there is no size in millimetres. _svg_document throws, while _save_svg turns
    // the same failure into a message and must leave no file behind.
    uncalibrated.pixels_per_meter = 0;
    EXPECT_THROW(uncalibrated._svg_document(), WriteError);
    EXPECT_NE(uncalibrated._save_svg(QDir(dir.path()).filePath("u.svg").toStdString()), "");
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("u.svg")));
}

// The saved set encodes the image once: the SVG embeds the very bytes of the PNG file.
TEST(SvgExport, SaveEmbedsTheSavedPngBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Project p = facade(160);
    const QString png = dir.filePath(QStringLiteral("f.png"));
    ASSERT_TRUE(p.save(png.toStdString()).ok());
    QFile image(png);
    QFile svg(dir.filePath(QStringLiteral("f.svg")));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly) && svg.open(QIODevice::ReadOnly));
    const std::vector<std::string> lines = split_lines(svg.readAll().toStdString());
    ASSERT_EQ(lines.size(), 14u);
    expect_embedded_image(lines[5], p.rectified_full);
    const std::string base64 = lines[5].substr(IMAGE_PREFIX.size(), lines[5].size() - IMAGE_PREFIX.size() - 3);
    // Comparing the bytes is stricter than comparing pixels: two different encodings of one image
    // could pass the check above but not this one.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(base64)), image.readAll());
}

TEST(SvgExport, Base64MatchesTheStandardEncodingAtEveryPaddingLength)
{
    // The literal is split because the F and a of Fassade are hex digits and would extend the
    // escape before them. The length is given because the first byte is zero.
    const std::string bytes("\x00\xff\x10" "Fassade\x80", 11);
    // Lengths 0 to 11 meet each remainder modulo 3, hence no, one and two padding characters, and
    // the empty input.
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        // The leading x shows that append_base64 adds to the string instead of replacing it.
        std::string out = "x";
        append_base64(out, reinterpret_cast<const unsigned char*>(bytes.data()), n);
        EXPECT_EQ(out, "x" + QByteArray(bytes.data(), static_cast<qsizetype>(n)).toBase64().toStdString()) << n;
        EXPECT_EQ(out.size(), 1 + base64_size(n));
    }
}

// Common SVG readers refuse an attribute longer than SVG_MAX_EMBEDDED_BYTES:
// past it the template names the saved image beside it, as a relative URL.
TEST(SvgExport, AnEmbeddingTooLongForReadersNamesTheImageFileInstead)
{
    const Project p = facade(0);
    // Base64 turns 3 bytes into 4 characters, and the integer division keeps whole groups only.
    // With a limit of 102, say, 80 characters remain: 20 groups, or 60 bytes. A 61st byte would
    // need another group and pass the limit.
    const std::size_t largest = (SVG_MAX_EMBEDDED_BYTES - 22) / 4 * 3;  // "data:image/png;base64," is 22 bytes
    struct Case {
        std::size_t png_size;
        std::string image_file;
        std::string href;  // empty: embedded
    };
    const Case cases[] = {
        {largest, "Haus Ost.png", ""},
        {largest + 1, "Haus Ost&1%.png", R"(         xlink:href="Haus%20Ost%261%25.png"/>)"},
        {largest + 1, "", ""},  // no file beside it: embedded all the same
    };
    for (const Case& c : cases) {
        // These bytes are no real PNG; the cases look only at the prefix and the length, so any
        // filling will do.
        const std::vector<uchar> png(c.png_size, 7);
        const std::vector<std::string> lines = split_lines(p._svg_document(&png, c.image_file));
        ASSERT_EQ(lines.size(), 14u);
        if (c.href.empty()) {
            EXPECT_EQ(lines[5].rfind(IMAGE_PREFIX, 0), 0u);
            EXPECT_EQ(lines[5].size(), IMAGE_PREFIX.size() + base64_size(c.png_size) + 3) << c.png_size;
        } else {
            EXPECT_EQ(lines[5], c.href);
        }
        EXPECT_EQ(lines[13], "</svg>");
    }
}

// Rendered by a real SVG renderer (which shows only the page), the frame and
// both texts lie wholly on the page: the red ink keeps clear of its edges.
TEST(SvgExport, RenderedPageHoldsFrameAndTextsWhole)
{
    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (renderer.isEmpty())
        GTEST_SKIP() << "rsvg-convert fehlt (Paket librsvg2-bin)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const int scale : {87, 160, 1000}) {
        Project p = facade(scale);
        // The blue-green-red wall colour (40, 90, 200) falls inside the range searched for below
        // and would count as ink.
        p.rectified_full.setTo(cv::Scalar(128, 128, 128));  // no red in the image itself
        p.calibration_mode = CALIBRATION_ANISOTROPIC;
        p.pixels_per_meter_v = 80.0;
        const QString svg = dir.filePath(QStringLiteral("t.svg"));
        const QString png = dir.filePath(QStringLiteral("t.png"));
        ASSERT_EQ(p._save_svg(svg.toStdString()), "");
        const QString dpi = QStringLiteral("200");  // about 8 pixels per millimetre
        QProcess process;
        process.start(renderer, {QStringLiteral("--dpi-x"), dpi, QStringLiteral("--dpi-y"), dpi,
                                 QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), png, svg});
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const cv::Mat page = cv::imread(png.toStdString(), cv::IMREAD_COLOR);
        ASSERT_FALSE(page.empty());
        cv::Mat red;
        // Channels are in the order blue, green, red. The limits take in pure red and darker or
        // slightly blended edge pixels, but neither the grey image nor the white page.
        cv::inRange(page, cv::Scalar(0, 0, 150), cv::Scalar(110, 110, 255), red);
        const cv::Rect ink = cv::boundingRect(red);
        // Without any red the bounding box is empty and the checks below would prove nothing.
        ASSERT_GT(ink.area(), 0) << "1:" << scale;
        EXPECT_GT(ink.x, 0) << "1:" << scale;
        EXPECT_GT(ink.y, 0) << "1:" << scale;
        // x + width is the column just past the ink, so this asks for at least one clear column at
        // the right edge.
        EXPECT_LT(ink.x + ink.width, page.cols) << "1:" << scale;
        EXPECT_LT(ink.y + ink.height, page.rows) << "1:" << scale;
    }
}
