// main() of the widget tests: an offscreen QApplication (the xcb plugin would
// abort without a display, also while ctest lists the tests at build time).

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + "/trevanox-test-runtime";
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toUtf8());
    }
    // Each test process gets settings of its own: the user's recent files stay
    // untouched, and tests running in parallel never see each other's lists.
    QTemporaryDir config_home;
    qputenv("XDG_CONFIG_HOME", config_home.path().toUtf8());
    // Recovery copies live in the data folder: a private one, too.
    QTemporaryDir data_home;
    qputenv("XDG_DATA_HOME", data_home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName("Trevanox");
    QApplication::setOrganizationName("Oskemar");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
