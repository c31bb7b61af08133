// Recovery copies: a killed program's copy is found at the next start, a
// running program's copy is left alone.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "core/project/recovery.h"

using namespace trevanox;

namespace {

// Only the JSON varies between calls, which lets a test tell which write it finds on disk.
RecoverySnapshot snapshot(const std::string& json)
{
    RecoverySnapshot s;
    s.project_json = json;
    s.image = cv::Mat(6, 8, CV_8UC3, cv::Scalar(1, 2, 3));
    s.output_path = "/daten/haus_rectified.png";
    s.saved_at = "2026-12-15T20:45:10";
    return s;
}

// The marker keeps a file that cannot be opened from passing as an empty one.
QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

}  // namespace

// A forked child plays the killed program while this process keeps its own session open under the
// same root, so the search has to tell the two apart.
TEST(Recovery, TheCopyOfAKilledProgramIsFoundAndARunningOneIsNot)
{
    QTemporaryDir root;
    RecoverySession running(root.path());
    ASSERT_EQ(running.write(snapshot("{\"laufend\": true}")), "");

    // The child reports through this pipe after its writes; without the wait, the kill could land
    // before a copy exists.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RecoverySession session(root.path());
        // Writing twice checks replacement: the search below must find the second JSON, not the
        // first.
        const bool written = session.write(snapshot("{\"a\": 1}")).empty() &&
                             session.write(snapshot("{\"a\": 2}")).empty();
        const char byte = written ? '1' : '0';
        (void)!write(ready[1], &byte, 1);
        // The child must not leave this loop, or it would run the remaining tests as a second
        // process. SIGKILL runs no destructors, so its session gets no chance to tidy up.
        for (;;)
            pause();  // killed in the middle of work
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    kill(child, SIGKILL);
    // Until it is reaped, the killed child stays a zombie whose process id still exists.
    waitpid(child, nullptr, 0);

    const std::vector<FoundRecovery> found = find_abandoned_recoveries(root.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(read_all(found[0].json_path()), QByteArray("{\"a\": 2}"));
    EXPECT_EQ(found[0].saved_at, "2026-12-15T20:45:10");
    EXPECT_EQ(found[0].output_path, "/daten/haus_rectified.png");
    EXPECT_TRUE(QFileInfo(found[0].image_path()).isFile());

    remove_recovery(found[0]);
    EXPECT_TRUE(find_abandoned_recoveries(root.path()).empty());
    running.remove();
    EXPECT_TRUE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(Recovery, AnIncompleteCopyIsRemovedNotOffered)
{
    QTemporaryDir root;
    {
        // The inner scope ends the session before the search starts.
        RecoverySession session(root.path());
        ASSERT_EQ(session.write(snapshot("{}")), "");
        QFile::remove(QDir(session.folder()).filePath("info.json"));
    }  // left behind, as by a crash during the first write
    EXPECT_TRUE(find_abandoned_recoveries(root.path()).empty());
    EXPECT_TRUE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}
