// The real dialog host: the default button of a question is the one Enter answers.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "dialog_host.h"

using namespace trevanox;

TEST(QtDialogHost, EnterAnswersTheNamedDefaultButton)
{
    // Both answers are tried as the default, so a host that ignores the argument and always
    // prefers one button fails in one of the rows.
    const struct {
        QMessageBox::StandardButton default_button;
        QMessageBox::StandardButton want;
    } cases[] = {{QMessageBox::No, QMessageBox::No}, {QMessageBox::Yes, QMessageBox::Yes}};
    for (const auto& c : cases) {
        QtDialogHost host;
        QMessageBox::StandardButton shown_default = QMessageBox::NoButton;
        // show_box() returns only once the box is answered, so the key press has to come from a
        // timer that runs in the box's own event loop. It looks every 10 ms until the box is the
        // active modal widget.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                poll.stop();
                // Read before the key press, because Return closes the box.
                shown_default = box->standardButton(box->defaultButton());
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        poll.start();
        const auto answer = host.show_box(BoxKind::Question, nullptr, QStringLiteral("Komplett-Reset"),
                                          QStringLiteral("Wirklich zurücksetzen?"),
                                          QMessageBox::Yes | QMessageBox::No, c.default_button);
        EXPECT_EQ(shown_default, c.want);
        EXPECT_EQ(answer, c.want);
    }
}
