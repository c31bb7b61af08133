// Menu bar, main toolbar, extra shortcuts and the one refresh of actions,
// panels and title.

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QStatusTipEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "dialogs/about_dialog.h"
#include "image_viewport.h"
#include "language_menu.h"
#include "main_window.h"
#include "tools/adjust_reference_tool.h"
#include "tools/calibration_tool.h"
#include "tools/lens_lines_tool.h"
#include "version.h"

namespace trevanox {

// Builds the menu bar, the main toolbar and the window-wide keys, and keeps their enabled state
// and the title in step with the project. _setup_menu creates the actions that _setup_toolbar
// places again, so it has to run first. Actions that need an image or a calibration start
// disabled, and _update_ui enables them from what the project holds. The handlers mostly pass
// control on to a tool, a viewport or another method of the window.
void MainWindow::_setup_menu()
{
    QMenuBar* bar = menuBar();

    QMenu* file_menu = bar->addMenu(tr("&Datei"));
    act_open = file_menu->addAction(tr("&Öffnen..."), this, &MainWindow::open_file);
    act_open->setShortcut(QKeySequence::Open);
    recent_menu = file_menu->addMenu(tr("Zuletzt geöffnet"));
    act_save = file_menu->addAction(tr("&Speichern"), this, [this] { save_project(); });
    act_save->setShortcut(QKeySequence::Save);
    act_save->setEnabled(false);
    act_save_as = file_menu->addAction(tr("Speichern &unter..."), this, [this] { save_project_as(); });
    act_save_as->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    act_save_as->setEnabled(false);
    act_print = file_menu->addAction(tr("Vorlage &drucken / als PDF…"), this,
                                     &MainWindow::_print_template);
    act_print->setShortcut(QKeySequence::Print);
    act_print->setEnabled(false);
    file_menu->addSeparator();
    // Quitting goes through close(), so the window gets its usual close event and can still
    // refuse.
    act_quit = file_menu->addAction(tr("&Beenden"), this, &QWidget::close);
    act_quit->setShortcut(QKeySequence::Quit);

    QMenu* edit_menu = bar->addMenu(tr("&Bearbeiten"));
    act_undo = edit_menu->addAction(tr("&Rückgängig"), this, &MainWindow::_undo);
    act_undo->setShortcut(QKeySequence::Undo);
    act_redo = edit_menu->addAction(tr("&Wiederholen"), this, &MainWindow::_redo);
    // The first entry is the primary shortcut and the one the menu displays; the second works as
    // an alternative.
    act_redo->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    _update_undo_actions();
    act_reset = edit_menu->addAction(tr("Komplett-&Reset"), this, &MainWindow::_reset);
    act_reset->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    edit_menu->addSeparator();
    act_adjust_corners = edit_menu->addAction(tr("&Ecken anpassen"), this,
                                              [this] { start_tool(ToolKind::AdjustCorners); });
    act_adjust_corners->setShortcut(QKeySequence(QStringLiteral("E")));
    act_adjust_corners->setEnabled(false);
    act_adjust_reference = edit_menu->addAction(tr("&Referenz anpassen"), this,
                                                [this] { start_tool(ToolKind::AdjustReference); });
    act_adjust_reference->setShortcut(QKeySequence(QStringLiteral("R")));
    act_adjust_reference->setEnabled(false);

    QMenu* tools_menu = bar->addMenu(tr("&Werkzeuge"));
    act_crop = tools_menu->addAction(tr("Zu&schneiden"), this, [this] { start_tool(ToolKind::Crop); });
    act_crop->setShortcut(QKeySequence(QStringLiteral("C")));
    act_crop->setEnabled(false);
    act_calibrate = tools_menu->addAction(tr("&Kalibrieren"), this, [this] { start_tool(ToolKind::Calibrate); });
    act_calibrate->setShortcut(QKeySequence(QStringLiteral("K")));
    act_calibrate->setEnabled(false);
    act_known_size = tools_menu->addAction(tr("Maße bek&annt…"), this, &MainWindow::_enter_known_size);
    act_known_size->setShortcut(QKeySequence(QStringLiteral("A")));
    act_known_size->setEnabled(false);
    act_auto_refine = tools_menu->addAction(tr("Automatisch &verfeinern"), this, &MainWindow::_auto_refine);
    act_auto_refine->setShortcut(QKeySequence(QStringLiteral("U")));
    act_auto_refine->setToolTip(tr("Ecken und Objektiv aus den geraden Kanten des Fotos verfeinern (U)"));
    act_auto_refine->setEnabled(false);
    act_auto_refine_after_corners = tools_menu->addAction(tr("Nach 4 Ecken automatisch verfeinern"));
    act_auto_refine_after_corners->setCheckable(true);
    // The stored value is set before the signal is connected, so restoring it does not write the
    // setting back.
    act_auto_refine_after_corners->setChecked(settings.value(QStringLiteral("auto_refine_after_corners"), false).toBool());
    connect(act_auto_refine_after_corners, &QAction::toggled, this,
            [this](bool on) { settings.setValue(QStringLiteral("auto_refine_after_corners"), on); });
    act_measure = tools_menu->addAction(tr("&Messen"), this, [this] { start_tool(ToolKind::Measure); });
    act_measure->setShortcut(QKeySequence(QStringLiteral("M")));
    act_measure->setEnabled(false);
    // This appends act_add_photo to the end of the file menu. The insertAction below then moves it
    // in front of the save entry, because Qt takes an action out of its old place when it is
    // inserted again.
    _setup_mosaic_actions(file_menu, tools_menu);
    file_menu->insertAction(act_save, act_add_photo);
    tools_menu->addSeparator();
    act_grid = tools_menu->addAction(tr("&Raster an/aus"));
    act_grid->setShortcut(QKeySequence(QStringLiteral("G")));
    act_grid->setCheckable(true);
    // Checked before the connection is made, so _toggle_grid is not called while the window is
    // still being set up.
    act_grid->setChecked(true);
    connect(act_grid, &QAction::toggled, this, &MainWindow::_toggle_grid);
    _setup_lens_menu(tools_menu);
    _setup_loupe(tools_menu);

    QMenu* help_menu = bar->addMenu(tr("&Hilfe"));
    act_about = help_menu->addAction(tr("Ü&ber Trevanox..."), this, &MainWindow::_show_about);
    // On macOS this role moves the entry into the application menu.
    act_about->setMenuRole(QAction::AboutRole);
    add_language_menu(help_menu, *this);

    _update_recent_menu();
}

// Places the actions made by _setup_menu rather than creating new ones, so a button and its menu
// entry share their enabled and checked state.
void MainWindow::_setup_toolbar()
{
    QToolBar* toolbar = addToolBar(tr("Werkzeuge"));
    toolbar->setIconSize(QSize(20, 20));
    toolbar->addAction(act_open);

    recent_tool_btn = new QToolButton(toolbar);
    recent_tool_btn->setText(tr("Zuletzt ▾"));
    recent_tool_btn->setToolTip(tr("Zuletzt geöffnete Projekte"));
    recent_tool_btn->setPopupMode(QToolButton::InstantPopup);
    // The same menu object as in the file menu, so filling it once serves both places.
    recent_tool_btn->setMenu(recent_menu);
    toolbar->addWidget(recent_tool_btn);

    toolbar->addAction(act_save);
    toolbar->addSeparator();
    toolbar->addAction(act_crop);
    toolbar->addAction(act_calibrate);
    toolbar->addAction(act_measure);
    toolbar->addSeparator();
    toolbar->addAction(act_quit);
    toolbar->addSeparator();
    toolbar->addAction(act_grid);
    toolbar->addSeparator();

    mode_label = new QLabel(tr("  Modus: –  "), toolbar);
    mode_label->setStyleSheet(
        QStringLiteral("font-weight: bold; padding: 2px 8px; background: #333; color: #0f0; border-radius: 3px;"));
    toolbar->addWidget(mode_label);
    // As wide as the longest mode name, so the toolbars do not shift with the mode.
    mode_label->ensurePolished();
    // The label has its style sheet applied by now, so the size hints below include the bold font
    // and the padding.
    int widest = 0;
    for (const QString& label : {AdjustReferenceTool::tr("Referenz anpassen"), LensLinesTool::tr("Linien begradigen"),
                                 CalibrationTool::tr("Kalibrieren (V)")}) {
        // Each candidate is put into the label itself and measured there. That way the width
        // follows the real font and the current translation.
        mode_label->setText(tr("  Modus: %1  ").arg(label));
        widest = std::max(widest, mode_label->sizeHint().width());
    }
    // Puts the idle text back after measuring; otherwise the last candidate would stay visible.
    mode_label->setText(tr("  Modus: –  "));
    mode_label->setMinimumWidth(widest);
}

// Puts the drawing toolbar on a row of its own when both toolbars do not fit side by side, and
// back beside the main one when they do.
void MainWindow::_arrange_toolbars()
{
    if (!draw_toolbar)
        return;
    // The main toolbar is reached through the mode label, which was created as its child.
    QToolBar* main_toolbar = qobject_cast<QToolBar*>(mode_label->parentWidget());
    // Toolbars docked in different areas do not compete for the same row, so their breaks are left
    // alone.
    if (!main_toolbar || toolBarArea(main_toolbar) != toolBarArea(draw_toolbar))
        return;
    // The 16 pixels are spare room. With hints of 700 and 500 the sum is 1216, so a window 1200
    // wide gets a second row and one 1216 wide does not.
    const int needed = main_toolbar->sizeHint().width() + draw_toolbar->sizeHint().width() + 16;
    const bool own_row = needed > width();
    // The break is touched only when the answer changes, since this runs on each resize and a
    // change of breaks causes a new layout.
    if (own_row != toolBarBreak(draw_toolbar)) {
        if (own_row)
            insertToolBarBreak(draw_toolbar);
        else
            removeToolBarBreak(draw_toolbar);
    }
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    // The base class handles the event first; the toolbars are arranged for the new width
    // afterwards.
    QMainWindow::resizeEvent(event);
    _arrange_toolbars();
}

void MainWindow::_setup_shortcuts()
{
    // A shortcut works only once its action belongs to a widget, hence the addAction on the
    // window. These actions appear in no menu, and the window owns them.
    const auto add = [this](const QString& keys, auto handler) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(keys));
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    add(QStringLiteral("Escape"), [this] { escape(); });
    // The keypad's Enter acts like Return.
    add(QStringLiteral("Return"), [this] { confirm(); });
    add(QStringLiteral("Enter"), [this] { confirm(); });
    // Deleting is left to the current tool, which is looked up when the key is pressed and not
    // when the shortcut is created.
    add(QStringLiteral("Delete"), [this] { tool_->key(Qt::Key_Delete, Qt::NoModifier); });
    add(QStringLiteral("Backspace"), [this] { tool_->key(Qt::Key_Backspace, Qt::NoModifier); });
    // The zoom keys ask for the focused viewport at each press, so they follow the user from one
    // view to the other.
    add(QStringLiteral("Ctrl++"), [this] { _focused_viewport()->zoom_in(); });
    add(QStringLiteral("Ctrl+-"), [this] { _focused_viewport()->zoom_out(); });
    add(QStringLiteral("Ctrl+0"), [this] { _focused_viewport()->fit_in_view(); });
    add(QStringLiteral("Ctrl+1"), [this] { _focused_viewport()->set_zoom_level(1.0); });
}

bool MainWindow::event(QEvent* event)
{
    // Menus and tool buttons send empty status tips while the pointer passes
    // over them; the status bar keeps its text until the program replaces it.
    if (event->type() == QEvent::StatusTip && static_cast<QStatusTipEvent*>(event)->tip().isEmpty())
        return true;
    // Status tips that carry text and all other events take the normal path.
    return QMainWindow::event(event);
}

void MainWindow::_show_about()
{
    AboutDialog dialog(this);
    dialogs_->exec_dialog(dialog);
}

// Call this after a change to the project that affects what the user may do. It derives the whole
// state anew, so callers need not know which actions are concerned.
void MainWindow::_update_ui()
{
    // Each flag tests the project pointer first, so without a project they are all false and the
    // actions below are disabled.
    const bool has_rectified = project && project->has_active_image();
    const bool calibrated = project && project->is_calibrated();
    const bool four_corners = project && project->corners.size() == 4;
    const bool has_source = project && !project->source_image.empty();

    act_save->setEnabled(has_rectified);
    act_save_as->setEnabled(has_rectified);
    // Printing needs both, an image to print and a scale to print it at.
    act_print->setEnabled(has_rectified && calibrated);
    act_crop->setEnabled(has_rectified);  // a stored cut gets its full image back when cropping starts
    act_calibrate->setEnabled(has_rectified);
    act_measure->setEnabled(calibrated);
    // These three work on the photograph and its corners, so they need the source image as well as
    // all four points.
    act_adjust_corners->setEnabled(four_corners && has_source);
    act_known_size->setEnabled(four_corners && has_source);
    act_auto_refine->setEnabled(four_corners && has_source);
    act_adjust_reference->setEnabled(calibrated);

    _update_lens_actions();
    _update_photo_selector();
    _update_drawing_toolbar_state();
    _update_mode_label();
    _refresh_panels();
    _update_title();
}

void MainWindow::_update_title()
{
    // The file name appears only once the project has an output path, and the star only together
    // with it. A modified project named wall would end in " – wall *"; without a path the title is
    // just the program and its version.
    QString title = QStringLiteral("Trevanox v%1").arg(QString::fromLatin1(APP_VERSION));
    if (project && output_path) {
        title += QStringLiteral(" – ") + QFileInfo(*output_path).fileName();
        if (project->is_modified)
            title += QStringLiteral(" *");
    }
    setWindowTitle(title);
}

}  // namespace trevanox
