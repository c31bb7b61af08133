// Construction, layout and wiring of the main window; opening photographs;
// the application-wide key filter and the close question.

#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include "image_viewport.h"
#include "panels/layers_panel.h"
#include "panels/measurements_panel.h"
#include "panels/photo_selector.h"
#include "panels/properties_panel.h"

namespace trevanox {

std::unique_ptr<ToolHost> make_window_tool_host(MainWindow& window);

MainWindow::MainWindow(std::unique_ptr<DialogHost> dialogs)
    : document(new Document(this)),
      project(document->project_slot()),
      settings(QStringLiteral("Velmuntor"), QStringLiteral("Trevanox")),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogHost>()),
      host_(make_window_tool_host(*this)),
      tools_(*host_),
      tool_(&tools_.get(ToolKind::Idle)),
      refiner_(*host_)
{
    setWindowTitle(tr("Trevanox – Fassaden-Entzerrung"));
    _fit_to_screen();
    _setup_history();
    _setup_ui();
    _setup_menu();
    _setup_toolbar();
    _setup_drawing_toolbar();
    _setup_shortcuts();
    _setup_recovery();
    qApp->installEventFilter(this);
    _show_status(tr("Bereit. Datei → Öffnen oder Bild per Drag & Drop."));
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    _discard_recovery();
    // The document, and with it the project, goes after every view and panel:
    // whatever they still report on their way out finds the project in place.
    document->setParent(nullptr);
    document->setParent(this);
}

void MainWindow::_fit_to_screen()
{
    // Without a window manager a window keeps the size it asks for, even one
    // larger than the screen: the first size comes from what the screen offers.
    QSize wanted(1400, 800);
    QSize least(1000, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableGeometry().size();
        wanted = wanted.boundedTo(available);
        least = least.boundedTo(available);
    }
    setMinimumSize(least);
    resize(wanted);
}

void MainWindow::set_dialog_host(std::unique_ptr<DialogHost> dialogs)
{
    dialogs_ = dialogs ? std::move(dialogs) : std::make_unique<QtDialogHost>();
    layers_panel->set_dialog_host(dialogs_.get());
}

void MainWindow::_setup_ui()
{
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);

    main_splitter = new QSplitter(Qt::Horizontal, central);
    viewport_splitter = new QSplitter(Qt::Horizontal, main_splitter);
    // The source view with the photo selector above it, shown once the plane has several photographs.
    auto* source_side = new QWidget(viewport_splitter);
    auto* source_layout = new QVBoxLayout(source_side);
    source_layout->setContentsMargins(0, 0, 0, 0);
    source_layout->setSpacing(0);
    photo_selector = new PhotoSelector(source_side);
    source_viewport = new ImageViewport(tr("Quellbild"), source_side);
    source_layout->addWidget(photo_selector);
    source_layout->addWidget(source_viewport, 1);
    rectified_viewport = new ImageViewport(tr("Entzerrtes Bild"), viewport_splitter);
    viewport_splitter->addWidget(source_side);
    viewport_splitter->addWidget(rectified_viewport);
    viewport_splitter->setStretchFactor(0, 1);
    viewport_splitter->setStretchFactor(1, 1);

    right_panel = new QSplitter(Qt::Vertical, main_splitter);
    right_panel->setChildrenCollapsible(false);
    // In a low window the properties scroll instead of their rows running into each other.
    auto* properties_scroll = new QScrollArea(right_panel);
    properties_scroll->setWidgetResizable(true);
    properties_scroll->setFrameShape(QFrame::NoFrame);
    properties_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    properties_panel = new PropertiesPanel(properties_scroll);
    properties_scroll->setWidget(properties_panel);
    properties_scroll->setMinimumWidth(properties_panel->minimumWidth());
    properties_scroll->setMaximumWidth(properties_panel->maximumWidth());
    layers_panel = new LayersPanel(right_panel);
    layers_panel->set_dialog_host(dialogs_.get());
    measurements_panel = new MeasurementsPanel(right_panel);
    right_panel->addWidget(properties_scroll);
    right_panel->addWidget(layers_panel);
    right_panel->addWidget(measurements_panel);
    // The panels share the height as the user last divided it; at first the
    // properties get the most, as they have the most rows.
    const QByteArray divided = settings.value(QStringLiteral("side_panels")).toByteArray();
    if (divided.isEmpty() || !right_panel->restoreState(divided)) {
        right_panel->setStretchFactor(0, 5);
        right_panel->setStretchFactor(1, 3);
        right_panel->setStretchFactor(2, 3);
    }
    connect(right_panel, &QSplitter::splitterMoved, this,
            [this] { settings.setValue(QStringLiteral("side_panels"), right_panel->saveState()); });

    main_splitter->addWidget(viewport_splitter);
    main_splitter->addWidget(right_panel);
    main_splitter->setStretchFactor(0, 4);
    main_splitter->setStretchFactor(1, 1);
    layout->addWidget(main_splitter);
    setCentralWidget(central);

    // The views' input goes to the active tool.
    for (const auto& [view, side] : {std::pair{source_viewport, View::Source}, {rectified_viewport, View::Rectified}}) {
        connect(view, &ImageViewport::point_clicked, this, [this, side](int x, int y) { _route(side, &Tool::press, x, y); });
        connect(view, &ImageViewport::mouse_moved, this, [this, side](int x, int y) { _route(side, &Tool::move, x, y); });
        connect(view, &ImageViewport::mouse_released, this,
                [this, side](int x, int y) { _route(side, &Tool::release, x, y); });
        connect(view, &ImageViewport::point_double_clicked, this,
                [this, side](int x, int y) { _route(side, &Tool::double_click, x, y); });
    }
    // A right click in the rectified image picks the select tool.
    connect(rectified_viewport, &ImageViewport::right_clicked, this, [this] {
        if (project && project->has_active_image()) {
            act_select->setChecked(true);
            start_tool(ToolKind::Select);
        }
    });
    connect(photo_selector, &PhotoSelector::photo_chosen, this, &MainWindow::show_photo);
    connect(photo_selector, &PhotoSelector::remove_requested, this, &MainWindow::remove_shown_photo);
    connect(measurements_panel, &MeasurementsPanel::measurement_deleted, this, &MainWindow::_on_measurement_deleted);
    connect(measurements_panel, &MeasurementsPanel::visibility_changed, this,
            &MainWindow::_update_rectified_overlays);
    connect(properties_panel, &PropertiesPanel::dxf_export_changed, this, &MainWindow::_on_dxf_export_changed);
    connect(properties_panel, &PropertiesPanel::model_scale_changed, this, &MainWindow::_on_model_scale_changed);
    connect(layers_panel, &LayersPanel::layers_changed, this, &MainWindow::_on_layers_changed);
}

void MainWindow::_show_status(const QString& text)
{
    statusBar()->showMessage(text);
}

void MainWindow::_update_all()
{
    _update_source_overlays();
    _update_ui();
    _update_rectified_overlays();
    _update_drawing_overlays();
}

ImageViewport* MainWindow::_focused_viewport() const
{
    return source_viewport->hasFocus() ? source_viewport : rectified_viewport;
}

QString MainWindow::_open_dialog_folder() const
{
    // The folder last opened from, else the pictures folder, else home.
    const QString last = settings.value(QStringLiteral("last_open_folder")).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

void MainWindow::open_file()
{
    const QString path = dialogs_->open_file_name(
        this, tr("Datei öffnen"), _open_dialog_folder(),
        tr("Alle unterstützten (*.json *.jpg *.jpeg *.png *.bmp *.tif *.tiff);;"
                       "Projektdateien (*.json);;"
                       "Bilddateien (*.jpg *.jpeg *.png *.bmp *.tif *.tiff);;"
                       "Alle Dateien (*)"));
    if (!path.isEmpty())
        load_file(path);
}

void MainWindow::load_file(const QString& path)
{
    if (_refuse_while_busy())
        return;
    settings.setValue(QStringLiteral("last_open_folder"), QFileInfo(path).absolutePath());
    if (QFileInfo(path).suffix().toLower() == QLatin1String("json"))
        _load_project(path);
    else
        _load_new_image(path);
}

void MainWindow::_load_new_image(const QString& path)
{
    if (const auto existing = _find_existing_project(path)) {
        if (_load_project(*existing))
            _show_status(tr("Bestehendes Projekt gefunden und geladen: %1")
                             .arg(QFileInfo(*existing).fileName()) +
                         _load_note);
        return;
    }

    std::string reason;
    std::optional<Project> loaded;
    try {
        loaded = _in_background(tr("Lade Bild %1 …").arg(QFileInfo(path).fileName()),
                                [&] { return Project::from_image(path.toStdString(), &reason); }, Stop::DropResult);
    } catch (const Cancelled&) {
        return;  // the open project stays as it was
    }
    if (!loaded) {
        QString text = tr("Bild konnte nicht geladen werden:\n%1").arg(path);
        if (!reason.empty())
            text += QStringLiteral("\n\n") + QString::fromStdString(reason);
        dialogs_->critical(this, tr("Fehler"), text);
        return;
    }
    project = std::make_unique<Project>(std::move(*loaded));
    _drop_interrupted_state();
    document->reset();
    const QFileInfo info(path);
    output_path = info.dir().filePath(info.completeBaseName() + QStringLiteral("_rectified.png"));

    _shown_photo = 0;
    _show_source_photo();
    rectified_viewport->set_image(cv::Mat());
    rectified_viewport->set_grid(0, 0);

    _find_lens_profile();
    _switch_tool(&tools_.get(ToolKind::Corners), LeaveReason::Interrupted);
    _update_loupe();
    _update_source_overlays();
    _update_ui();

    const cv::Mat& image = project->source_image;
    _show_status(tr("Bild geladen: %1 (%2×%3). Klicke 4 Referenzpunkte (OL → OR → UR → UL).")
                     .arg(info.fileName(), QString::number(image.cols), QString::number(image.rows)));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Keys typed into one of the two views go to the active tool (the arrow
    // keys move the selected element): in a text field, a list or an open
    // dialog they keep their own meaning.
    if (event->type() == QEvent::KeyPress && (watched == source_viewport || watched == rectified_viewport) &&
        static_cast<QWidget*>(watched)->hasFocus() && !QApplication::activeModalWidget() &&
        !QApplication::activePopupWidget()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        const bool arrow = k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down;
        if (arrow && project && tool_->key(k, key->modifiers()))
            return true;
    }
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        _forward_loupe_key(watched, *static_cast<QKeyEvent*>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (_refuse_while_busy()) {
        event->ignore();
        return;
    }
    if (project && project->is_modified) {
        const auto answer = dialogs_->show_box(
            BoxKind::Question, this, tr("Ungespeicherte Änderungen"),
            tr("Es gibt ungespeicherte Änderungen.\nVor dem Beenden speichern?"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Save && !project->has_active_image()) {
            // Only the photograph and its corners exist: no file would be
            // written. Say so, then close as the answer promised.
            dialogs_->show_box(BoxKind::Information, this, tr("Nichts zu speichern"),
                               tr("Es gibt noch kein entzerrtes Bild – nichts zu speichern.\n"
                                              "Das Programm wird ohne Speichern beendet."));
        } else if (answer == QMessageBox::Save) {
            // Close only when the project really was saved: a cancelled save
            // dialog or a failed write keeps the window and the work open.
            if (!save_project()) {
                event->ignore();
                return;
            }
        } else if (answer != QMessageBox::Discard) {
            event->ignore();
            return;
        }
    }
    event->accept();
    _discard_recovery();  // a normal end: nothing to recover
}

}  // namespace trevanox
