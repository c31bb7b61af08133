// The command line speaks the system's language: English under an English
// system, German under a German one or the plain C locale; the numbers are
// the same in both.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "cli/cli_process.h"
#include "support/window_fixture.h"

namespace trevanox::testing {
namespace {

TEST(CliLanguage, HelpAndReasonsFollowTheSystemLanguage)
{
    const CliRun english = run_cli({QStringLiteral("--help")}, {}, QStringLiteral("en_GB:en"));
    EXPECT_EQ(english.status, 0) << english;
    EXPECT_TRUE(english.out.startsWith(QStringLiteral("Usage:\n"))) << english;
    EXPECT_TRUE(english.out.contains(QStringLiteral("Exit status: 0 success"))) << english;

    const CliRun german = run_cli({QStringLiteral("--help")}, {}, QStringLiteral("de_DE"));
    EXPECT_TRUE(german.out.startsWith(QStringLiteral("Aufruf:\n"))) << german;

    // The plain C locale is the program's own language; French has no
    // catalogue and falls back to English.
    EXPECT_TRUE(run_cli({QStringLiteral("--help")}, {}, QStringLiteral("C")).out.startsWith(QStringLiteral("Aufruf:")));
    EXPECT_TRUE(run_cli({QStringLiteral("--help")}, {}, QStringLiteral("fr")).out.startsWith(QStringLiteral("Usage:")));

    const CliRun wrong = run_cli({QStringLiteral("rectify")}, {}, QStringLiteral("en"));
    EXPECT_EQ(wrong.status, 2) << wrong;
    EXPECT_EQ(wrong.err, QStringLiteral("trevanox-cli: No photo given.\nHelp: trevanox-cli --help\n")) << wrong;
}

TEST(CliLanguage, AnEnglishRunReportsInEnglishWithTheSameNumbers)
{
    QTemporaryDir dir;
    const QString photo = write_photo(dir.filePath(QStringLiteral("house.png")), 200, 150);
    const QStringList arguments = {QStringLiteral("rectify"), photo, QStringLiteral("--corners"),
                                   QStringLiteral("62,48,338,71,326,251,70,236"), QStringLiteral("--calibrate"),
                                   QStringLiteral("10,10,110,10,2.5"), QStringLiteral("--force")};
    const CliRun german = run_cli(arguments, QStringLiteral("de_DE.UTF-8"), QStringLiteral("de"));
    const CliRun english = run_cli(arguments, QStringLiteral("de_DE.UTF-8"), QStringLiteral("en"));
    ASSERT_EQ(german.status, 0) << german;
    ASSERT_EQ(english.status, 0) << english;
    EXPECT_TRUE(german.out.contains(QStringLiteral("Kalibriert: 40.0 px/m"))) << german;
    EXPECT_TRUE(english.out.contains(QStringLiteral("Calibrated: 40.0 px/m"))) << english;
    EXPECT_TRUE(english.out.contains(QStringLiteral("Rectified: "))) << english;
    EXPECT_FALSE(english.out.contains(QStringLiteral("Gespeichert"))) << english;
}

}  // namespace
}  // namespace trevanox::testing
