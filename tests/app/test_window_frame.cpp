// The window frame: construction state, opening photographs, the title and
// the close question.

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QDialog>
#include <QLineEdit>
#include <QTreeWidget>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "panels/layers_panel.h"
#include "panels/properties_panel.h"
#include "support/window_fixture.h"
#include "tools/select_tool.h"

using namespace trevanox;
using namespace trevanox::testing;

using WindowFrame = WindowTest;

// Checks the window as constructed, before the test opens a photo: idle tool, start title and
// hint, and the actions that need a photo or a rectified image disabled.
TEST_F(WindowFrame, StartsIdleWithTheConstructionTitleAndReadyText)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Trevanox – Fassaden-Entzerrung"));
    EXPECT_EQ(window->tool_kind(), ToolKind::Idle);
    EXPECT_EQ(status(), QStringLiteral("Bereit. Datei → Öffnen oder Bild per Drag & Drop."));
    EXPECT_EQ(window->mode_label->text(), QStringLiteral("  Modus: –  "));
    // The source view on the left (below the photo selector), the rectified one on the right.
    EXPECT_TRUE(window->viewport_splitter->widget(0)->isAncestorOf(window->source_viewport));
    // The right side is the rectified view itself, while the source view sits inside a container,
    // so only this side can be compared by pointer.
    EXPECT_EQ(window->viewport_splitter->widget(1), window->rectified_viewport);
    EXPECT_EQ(window->right_panel->count(), 3);
    for (QAction* a : {window->act_save, window->act_save_as, window->act_crop, window->act_calibrate,
                       window->act_measure, window->act_adjust_corners, window->act_adjust_reference})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(window->act_grid->isChecked());
}

TEST_F(WindowFrame, OpeningAPhotographStartsCornerPicking)
{
    open_photo(800, 600, QStringLiteral("house.png"));
    ASSERT_TRUE(window->project);
    EXPECT_EQ(window->tool_kind(), ToolKind::Corners);
    EXPECT_EQ(window->output_path, dir.filePath(QStringLiteral("house_rectified.png")));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Trevanox v1.1 – house_rectified.png"));
    EXPECT_EQ(status(), QStringLiteral("Bild geladen: house.png (800×600). Klicke 4 Referenzpunkte (OL → OR → UR → UL)."));
    EXPECT_FALSE(window->project->is_modified);
}

TEST_F(WindowFrame, AnUnreadablePhotoKeepsThePreviousProject)
{
    open_and_rectify();
    // The raw pointer is kept to prove identity: after the failed load the window must still hold
    // this very object, not an equal or freshly built one.
    Project* before = window->project.get();
    ASSERT_TRUE(before->is_modified);
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    // Closing flushes the text to disk, so the load fails on the content of an existing file and
    // not on a missing or empty one.
    file.close();

    window->load_file(broken);
    // An assertion that stops the test, because the next lines index the first box.
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].kind, BoxKind::Critical);
    EXPECT_EQ(dialogs->boxes[0].title, QStringLiteral("Fehler"));
    EXPECT_EQ(dialogs->boxes[0].text, QStringLiteral("Bild konnte nicht geladen werden:\n") + broken);
    EXPECT_EQ(window->project.get(), before);
    EXPECT_TRUE(window->project->is_modified);
    EXPECT_EQ(window->tool_kind(), ToolKind::Select);

    // Closing still asks about the unsaved work.
    dialogs->box_answers.push_back(QMessageBox::Cancel);
    // A close event starts out accepted, so a refused close shows up as the window having ignored
    // it. The answer has to be queued first, since the question is asked while sendEvent is still
    // running.
    QCloseEvent event;
    QApplication::sendEvent(window.get(), &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_EQ(dialogs->boxes.back().title, QStringLiteral("Ungespeicherte Änderungen"));
}

// The first project is calibrated from two points 200 pixels apart, so it has a grid spacing and
// corners that could leak into the second one.
TEST_F(WindowFrame, SecondPhotographAfterACalibratedProjectShowsNoCornersNorGrid)
{
    open_and_rectify();
    calibrate(2.0, 100, 100, 300, 100);
    ASSERT_TRUE(window->project->is_calibrated());
    open_photo(640, 480, QStringLiteral("other.png"));
    EXPECT_EQ(window->project->source_image.cols, 640);
    EXPECT_TRUE(window->project->corners.empty());
    // The grid action is checked from the start, so a spacing of zero must come from the new
    // project being uncalibrated.
    EXPECT_EQ(grid(window->rectified_viewport), std::make_pair(0.0, 0.0));
}

TEST_F(WindowFrame, CloseQuestionAnswers)
{
    // NoButton stands for a box dismissed without a choice. It has to count like Cancel, or
    // unsaved work would be lost without consent.
    const struct {
        QMessageBox::StandardButton answer;
        bool closes;
    } cases[] = {{QMessageBox::Discard, true}, {QMessageBox::Cancel, false}, {QMessageBox::NoButton, false}};
    open_and_rectify();
    for (const auto& c : cases) {
        // Set again in each round, so that the question is due whatever the previous answer left
        // behind.
        window->project->is_modified = true;
        dialogs->box_answers.push_back(c.answer);
        QCloseEvent event;
        // Sending the event directly, unlike calling close(), does not hide the window on
        // acceptance, so the same window can be asked again in the next round.
        QApplication::sendEvent(window.get(), &event);
        EXPECT_EQ(event.isAccepted(), c.closes) << int(c.answer);
    }
    // Without changes the window closes without asking.
    window->project->is_modified = false;
    // Boxes from the rounds above stay in the list, so only an unchanged count shows that nothing
    // was asked.
    const auto asked = dialogs->boxes.size();
    QCloseEvent event;
    QApplication::sendEvent(window.get(), &event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_EQ(dialogs->boxes.size(), asked);
}

// Save is the one answer whose outcome depends on a further step: the close may go ahead only once
// the project has really been written.
TEST_F(WindowFrame, CloseWithSaveClosesOnlyAfterASuccessfulSave)
{
    open_and_rectify();
    // Save into the output path beside the photo succeeds: the window closes.
    dialogs->box_answers.push_back(QMessageBox::Save);
    QCloseEvent saved;
    QApplication::sendEvent(window.get(), &saved);
    EXPECT_TRUE(saved.isAccepted());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("house_rectified.json"))));

    // Without an output path the save dialog opens; cancelling it keeps the window open.
    window->project->is_modified = true;
    window->output_path.reset();
    dialogs->box_answers.push_back(QMessageBox::Save);
    QCloseEvent cancelled;
    QApplication::sendEvent(window.get(), &cancelled);
    EXPECT_FALSE(cancelled.isAccepted());
    // The flag must survive the cancelled dialog, otherwise the next close would drop the work
    // without a question.
    EXPECT_TRUE(window->project->is_modified);
}

TEST_F(WindowFrame, ArrowKeysMoveTheSelectedElementOnlyFromAView)
{
    open_and_rectify();
    auto line = std::make_shared<LineElement>();
    // The line is built by hand instead of being clicked, so it needs the id of an existing layer.
    // The drawing shares the object, which lets the checks below read moves straight from this
    // pointer.
    line->layer_id = window->project->drawing.layers.front()->id;
    line->x1 = 10, line->y1 = 10, line->x2 = 100, line->y2 = 10;
    window->project->drawing.add_element(line);
    window->tools().select().select(line->id);
    ASSERT_EQ(window->tool_kind(), ToolKind::Select);
    // Cleared after the setup, so that a set flag at the end can only come from the arrow keys.
    window->project->is_modified = false;

    // The name field of an open dialog keeps its arrow keys.
    QDialog dialog(window.get());
    QLineEdit edit(&dialog);
    edit.setText(QStringLiteral("abc"));
    dialog.setModal(true);
    dialog.show();
    edit.setFocus();
    edit.setCursorPosition(3);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&edit, Qt::Key_Left);
    // Three presses take the cursor from 3 to 0; a key swallowed by the window would leave it
    // short of the start.
    EXPECT_EQ(edit.cursorPosition(), 0);
    // Even a key that reaches a view while the dialog is open does not move it.
    QTest::keyClick(window->rectified_viewport, Qt::Key_Left);
    dialog.close();

    // So do the window's own panels.
    window->activateWindow();
    // Keyboard focus takes effect only in an active window, so the focus changes below rely on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* tree = window->layers_panel->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);
    // One check covers the field, the open dialog and the layer tree: a leaked Down key, for
    // instance, would have made y1 11.
    EXPECT_EQ(std::vector<double>({line->x1, line->y1}), std::vector<double>({10, 10}));
    EXPECT_FALSE(window->project->is_modified);

    // Typed into a view with the focus, they move the element by whole pixels.
    window->rectified_viewport->setFocus();
    QTest::keyClick(window->rectified_viewport, Qt::Key_Left);
    // One pixel left of 10 is 9, and the coordinate must still count as an integer, not merely
    // equal one.
    EXPECT_EQ(double(line->x1), 9.0);
    EXPECT_TRUE(line->x1.is_integer());
    window->source_viewport->setFocus();
    // Shift makes the step ten pixels, so y1 goes from 10 to 0. The source view is used here
    // because either view may move the element.
    QTest::keyClick(window->source_viewport, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(double(line->y1), 0.0);
    EXPECT_TRUE(window->project->is_modified);
}

TEST_F(WindowFrame, CloseWithSaveButNothingToSaveSaysWhyAndCloses)
{
    open_photo();
    // Opening leaves the flag clear, so it is set by hand to make the close question appear
    // although nothing has been rectified.
    window->project->is_modified = true;  // e.g. after a full reset
    dialogs->box_answers.push_back(QMessageBox::Save);
    QCloseEvent event;
    QApplication::sendEvent(window.get(), &event);
    EXPECT_TRUE(event.isAccepted());
    // The first box is the close question, the second the explanation. No file dialog may follow,
    // as there is no result to write.
    ASSERT_EQ(dialogs->boxes.size(), 2u);
    EXPECT_EQ(dialogs->boxes[1].kind, BoxKind::Information);
    EXPECT_EQ(dialogs->boxes[1].title, QStringLiteral("Nichts zu speichern"));
    EXPECT_EQ(dialogs->file_dialogs_run, 0);
    EXPECT_TRUE(dialogs->dialogs_run.empty());
}

// At the smallest window size every drawing tool stays on screen and the
// properties' rows keep apart; a wide window keeps both toolbars on one row.
TEST_F(WindowFrame, TheFirstWindowFitsTheScreen)
{
    // The offscreen screen is smaller than the window's usual first size.
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Guards the test itself: on a wider screen the usual size would fit anyway and the checks
    // below would prove nothing.
    ASSERT_LT(available.width(), 1400);
    MainWindow fresh(std::make_unique<ScriptedDialogHost>());
    EXPECT_LE(fresh.width(), available.width());
    EXPECT_LE(fresh.height(), available.height());
    // The minimum has to fit as well, because a window cannot be shrunk below it.
    EXPECT_LE(fresh.minimumWidth(), available.width());
    EXPECT_LE(fresh.minimumHeight(), available.height());
}

TEST_F(WindowFrame, MinimumSizeKeepsToolsAndPropertiesReadable)
{
    open_and_rectify();
    window->resize(window->minimumSize());
    // Lets the pending layout work finish before geometry and visibility are read.
    QApplication::processEvents();
    ASSERT_EQ(window->size(), QSize(1000, 600));
    for (QAction* action : window->draw_toolbar->actions()) {
        // A toolbar that is too narrow hides its surplus buttons behind an extension button, so
        // visibility tells whether a tool still fits.
        if (QWidget* button = window->draw_toolbar->widgetForAction(action)) {
            EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
        }
    }
    std::vector<QRect> rows;
    for (QLabel* label : window->properties_panel->findChildren<QLabel*>()) {
        if (!label->isVisible())
            continue;
        // Labels may have different parents, so their boxes are mapped to the panel before each is
        // compared with the ones collected earlier.
        const QRect box(label->mapTo(window->properties_panel, QPoint(0, 0)), label->size());
        for (const QRect& other : rows)
            EXPECT_FALSE(box.intersects(other)) << label->text().toStdString();
        rows.push_back(box);
    }
    // Without a minimum count the overlap check would also pass on a panel showing hardly a label.
    EXPECT_GE(rows.size(), 10u);

    window->resize(1920, 1000);
    QApplication::processEvents();
    EXPECT_FALSE(window->toolBarBreak(window->draw_toolbar));
}
