#pragma once
// The main window: owns the views and side panels, menus and toolbars, and
// wires them to the document and the tools. Every interaction mode is a tool
// (app/tools/): the window keeps one active tool and routes the views' input
// and the mode keys to it. The implementation is split by concern over the
// main_window_*.cpp files.

#include <QMainWindow>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/cancel.h"
#include "core/lens/lens_profiles.h"
#include "core/project/project.h"
#include "core/project/recovery.h"
#include "dialog_host.h"
#include "document.h"
#include "tools/auto_refiner.h"
#include "tools/tool_box.h"
#include "tools/tool_host.h"
#include "tools/work_carrier.h"

class QAction;
class QActionGroup;
class QKeyEvent;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QThreadPool;
class QTimer;
class QToolBar;
class QToolButton;

namespace trevanox {

class BusyInputGuard;
class ImageViewport;
class LayersPanel;
class MeasurementsPanel;
class PhotoSelector;
class PropertiesPanel;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int MAX_RECENT = 10;

    explicit MainWindow(std::unique_ptr<DialogHost> dialogs = nullptr);
    ~MainWindow() override;

    // The seam for message boxes and dialogs; tests install a scripted one.
    void set_dialog_host(std::unique_ptr<DialogHost> dialogs);
    DialogHost& dialogs() { return *dialogs_; }

    void open_file();
    QString _open_dialog_folder() const;
    void load_file(const QString& path);

    // Long work runs off the GUI thread: `_in_background` shows `text` in the
    // status bar with a busy cursor, runs `work` on a pool thread and returns
    // its result (or rethrows what it threw) once done, the window painting
    // meanwhile. Other input is dropped while it runs. Work that may be
    // stopped shows "Abbrechen" beside the bar; the button or Escape asks it
    // to stop (`cancel_check` is the work's check), and `_in_background` then
    // throws Cancelled with "Abgebrochen: …" in the status bar.
    enum class Stop {
        Never,       // cannot be stopped
        DropResult,  // after a request to stop, any result is dropped
        ByWork,      // the work decides: it throws Cancelled when it stopped in time
    };
    bool is_busy() const { return !_busy_text.isEmpty(); }
    template <class Work>
    std::invoke_result_t<Work&> _in_background(const QString& text, Work work, Stop stop = Stop::Never)
    {
        std::optional<std::invoke_result_t<Work&>> result;
        _run_busy(text, [&] { result.emplace(work()); }, stop);
        return std::move(*result);
    }
    // The button's and Escape's request to stop the work in progress.
    void cancel_work();
    // Whether the work in progress was asked to stop; safe on any thread.
    bool cancel_requested() const;
    // The check for the work in progress (asked on its thread); empty when none runs.
    CancelCheck cancel_check() const;
    QProgressBar* busy_bar() const { return busy_bar_; }
    QPushButton* cancel_button() const { return cancel_button_; }
    // For tests: runs on the worker thread before each long work starts.
    std::function<void()> before_work_hook;
    // An undo or redo that swaps images of this many pixels or more shows
    // the busy cursor and bar while it runs.
    std::int64_t large_image_pixels = 20000000;
    // While long work runs, a request that would start another says so and is refused.
    bool _refuse_while_busy();

    // The tools and the active one.
    ToolBox& tools() { return tools_; }
    Tool& tool() const { return *tool_; }
    ToolKind tool_kind() const { return tool_->kind(); }
    void set_tool(ToolKind kind, const QString& message = {});
    // The tool's menu entry or key: it starts when the project allows it.
    void start_tool(ToolKind kind);
    void escape();   // Escape: the active tool cancels or steps back
    void confirm();  // Return
    void _reset();   // Komplett-Reset

signals:
    // Long work began (its status text is shown) and ended.
    void work_started(const QString& text);
    void work_finished();

public:
    // Project files (returns whether the project was saved / opened).
    bool save_project();
    bool save_project_as();
    bool _load_project(const QString& json_path);
    std::optional<QString> _find_existing_project(const QString& image_path) const;
    QStringList _get_recent_files() const;
    void _add_recent_file(const QString& path);
    void _update_recent_menu();
    void _on_recent_file_clicked(const QString& path);
    void _clear_recent_files();
    bool _write_project(const QString& path);

    // "Vorlage drucken / als PDF…": the template tiled over printed pages.
    void _print_template();

    // Several photographs of the plane: "Foto hinzufügen…" chooses one and
    // adds it by its matching features (or, when they fail and the user
    // agrees, by "Passpunkte"); add_photo_file does it for a path. The
    // source view shows one photograph at a time.
    void add_photo();
    bool add_photo_file(const QString& path);
    std::size_t shown_photo() const { return _shown_photo; }
    void show_photo(std::size_t index);
    void remove_shown_photo();  // "Foto entfernen"

    // Crash recovery: while the project has unsaved changes, a copy is kept
    // below `recovery_root` (written off the GUI thread, at most every
    // RECOVERY_INTERVAL_MS); a normal close removes it. At start-up,
    // offer_recovery asks whether to restore a copy that a crashed or killed
    // program left and returns whether one was restored.
    static constexpr int RECOVERY_INTERVAL_MS = 30000;
    bool offer_recovery();
    RecoverySnapshot _recovery_snapshot() const;
    void _update_recovery();      // the timer's step: write, or remove when saved
    void _wait_for_recovery();    // until the copy being written is on disk
    // For tests: runs on the recovery thread before a copy is written.
    std::function<void()> recovery_write_hook;
    void _discard_recovery();
    QString recovery_root;

    // The document owns the open project and its edit history: every
    // completed change goes through it, undo and redo too.
    Document* document;
    // The open project, in the document's slot; empty while none is open.
    std::unique_ptr<Project>& project;
    std::optional<QString> output_path;
    QSettings settings;
    // A canvas of more than this many pixels is refused before the warp
    // allocates it (0: the limit derived from the machine's memory).
    std::int64_t canvas_pixel_limit = 0;

    // Widgets.
    ImageViewport* source_viewport = nullptr;
    ImageViewport* rectified_viewport = nullptr;
    QSplitter* main_splitter = nullptr;
    QSplitter* viewport_splitter = nullptr;
    QSplitter* right_panel = nullptr;
    PropertiesPanel* properties_panel = nullptr;
    LayersPanel* layers_panel = nullptr;
    MeasurementsPanel* measurements_panel = nullptr;
    PhotoSelector* photo_selector = nullptr;

    // Actions and menus.
    QAction* act_open = nullptr;
    QAction* act_save = nullptr;
    QAction* act_save_as = nullptr;
    QAction* act_print = nullptr;
    QAction* act_add_photo = nullptr;
    QAction* act_control_points = nullptr;
    QAction* act_quit = nullptr;
    QAction* act_undo = nullptr;
    QAction* act_redo = nullptr;
    QAction* act_reset = nullptr;
    QAction* act_adjust_corners = nullptr;
    QAction* act_adjust_reference = nullptr;
    QAction* act_crop = nullptr;
    QAction* act_calibrate = nullptr;
    QAction* act_known_size = nullptr;
    QAction* act_auto_refine = nullptr;
    QAction* act_auto_refine_after_corners = nullptr;
    QAction* act_measure = nullptr;
    QAction* act_grid = nullptr;
    QAction* act_straighten_lines = nullptr;
    QAction* act_lens_profile = nullptr;
    QAction* act_lens_from_photos = nullptr;
    QAction* act_remove_lens_correction = nullptr;
    QAction* act_loupe = nullptr;
    QAction* act_about = nullptr;
    QMenu* recent_menu = nullptr;
    QToolButton* recent_tool_btn = nullptr;
    QLabel* mode_label = nullptr;
    QToolBar* draw_toolbar = nullptr;
    QActionGroup* draw_action_group = nullptr;
    QAction* act_select = nullptr;
    QAction* act_draw_line = nullptr;
    QAction* act_draw_rect = nullptr;
    QAction* act_draw_polygon = nullptr;
    QAction* act_draw_circle = nullptr;
    QAction* act_draw_arc = nullptr;
    QToolButton* preset_tool_btn = nullptr;

    // Refreshes.
    void _update_all();
    void _update_ui();
    void _update_title();
    void _update_source_overlays();
    void _update_rectified_overlays();
    void _update_drawing_overlays();
    void _refresh_panels();

    // After loading: the homography of the estimate that made the stored image.
    void _rebuild_loaded_homography();
    // Shows a project just loaded (or restored): its homography as the stored
    // image was made, the photo as corrected, both views, panels and grid.
    void _show_loaded_project();
    // "Maße bekannt…" and its steps.
    void _enter_known_size();
    bool _rectify_with_known_size();
    void _calibrate_from_reference_rectangle(double width_m, double height_m);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void _fit_to_screen();
    void _setup_ui();
    void _setup_history();
    void _setup_menu();
    void _setup_toolbar();
    void _setup_drawing_toolbar();
    void _setup_shortcuts();
    void _setup_lens_menu(QMenu* tools_menu);
    void _setup_loupe(QMenu* menu);
    void _setup_recovery();
    // The drawing toolbar gets a row of its own when both toolbars do not fit
    // side by side, so no tool hides behind the overflow button.
    void _arrange_toolbars();
    // Arrow keys and Space for the loupe shown under the pointer, at the first
    // widget the key is delivered to; text fields keep their keys.
    bool _forward_loupe_key(QObject* watched, const QKeyEvent& key);
    void _load_new_image(const QString& path);
    void _show_about();
    ImageViewport* _focused_viewport() const;

    // What the tools ask of the window, through its ToolHost.
    friend class WindowToolHost;
    void _show_status(const QString& text);
    QString _coordinate_status(int x, int y) const;
    void _update_tool_actions();  // the polygon button's text follows the clicks
    void _release_drawing_tool();
    void _run_busy(const QString& text, const std::function<void()>& work, Stop stop = Stop::Never);
    void _ensure_busy_widgets();
    // Runs `work` on the GUI thread, with the busy cursor and bar shown around it when `large`.
    void _with_busy_indicator(bool large, const std::function<void()>& work);
    std::optional<ProjectRectification> _rectify_in_background();
    QString _rectify_failure_text(const QString& usual) const;
    bool _rebuild_full_rectified();
    void _finish_calibration(const QString& message);
    bool _switch_lens_correction(std::optional<LensCorrection> next);
    void _leave_lens_mode(const QString& message);
    std::string _active_layer_id() const;
    std::optional<QString> _active_layer_refusal() const;

    // "Automatisch verfeinern", by hand or after every fourth corner.
    void _auto_refine();
    void _after_corners();
    void _forget_refinement_edges();

    // Tools.
    void _route(View view, void (Tool::*handler)(View, int, int), int x, int y);
    void _switch_tool(Tool* next, LeaveReason reason);
    // Offers the loupe in the views the active tool places points in, when it is switched on.
    void _update_loupe();
    void _update_mode_label();
    void _update_drawing_toolbar_state();
    // The pressed drawing tool, or the one set aside while another operation runs.
    Tool* _pressed_drawing_tool() const;
    QAction* _action_for(ToolKind kind) const;
    // Drags and set-aside state that belong to the project being replaced or reset.
    void _drop_interrupted_state();

    // History.
    void _undo();
    void _redo();
    void _update_undo_actions();
    void _on_document_changed(EditEffect effect);
    // Before an undo or redo, tools that hold state of the project as it
    // stands end; after it, the tool fits what the views offer.
    void _leave_tool_for_history();
    void _after_history_step(const uchar* shown_before);
    // Whether the next undo (or redo) swaps images of large_image_pixels or more.
    bool _history_step_is_large(bool undo) const;
    void _show_project_images();

    // Lens correction.
    void _update_lens_actions();
    void _find_lens_profile();
    // Shows the photograph the source view is to show, unless it shows it
    // already (`force`: in any case).
    void _show_source_photo(bool force = true);
    void _apply_lens_profile();
    void _lens_from_photos();
    void _remove_lens_correction();

    // The mosaic.
    void _setup_mosaic_actions(QMenu* file_menu, QMenu* tools_menu);
    std::optional<MosaicPhoto> _read_photo_to_add(const QString& path);
    std::optional<MosaicPhoto> _choose_photo_to_add();
    MosaicOptions _mosaic_options() const;
    void _update_photo_selector();
    // What the source view is to show: the photograph and its lens correction.
    std::pair<cv::Mat, std::optional<LensCorrection>> _source_content() const;

    // Panels.
    void _toggle_grid(bool checked);
    void _on_measurement_deleted(int index);
    void _on_dxf_export_changed(bool flag);
    void _on_model_scale_changed(int value);
    void _on_layers_changed();

    std::unique_ptr<DialogHost> dialogs_;
    std::unique_ptr<ToolHost> host_;
    ToolBox tools_;
    Tool* tool_;
    // The drawing tool whose button was pressed when an operation without a
    // button (crop, calibration, measuring, an adjustment) began: it comes
    // back when the operation ends, so the pressed button and the tool agree.
    Tool* _suspended_tool = nullptr;
    AutoRefiner refiner_;
    WorkCarrier carrier_;
    // The loaded image's canvas matches no estimate: warn before a corner
    // adjustment replaces it.
    bool _stored_canvas_mismatch = false;
    // A calibration that is part of a larger change records nothing itself.
    bool _calibration_in_larger_change = false;
    std::optional<LensProfile> _lens_profile;  // the photograph's, when the lens database knows it
    // What the source view shows: the photograph and the correction applied to it.
    cv::Mat _source_shown_photo;
    std::string _source_shown_lens;
    std::size_t _shown_photo = 0;  // 0: the first photograph, n: the n-th added one
    QString _rectify_refusal;
    bool _rectify_cancelled = false;  // the last rectification was stopped by the user
    bool _save_cancelled = false;     // the last save was stopped by the user
    QString _load_note;  // which files the last opening used in place of stored paths
    QString _busy_text;  // the status text of the long work in progress
    QProgressBar* busy_bar_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    BusyInputGuard* input_guard_ = nullptr;
    Stop _busy_stop = Stop::Never;
    std::shared_ptr<std::atomic<bool>> _cancel_flag;  // set while work runs

    std::unique_ptr<RecoverySession> recovery_;
    std::unique_ptr<QThreadPool> recovery_pool_;
    QTimer* recovery_timer_ = nullptr;
    std::string recovery_json_;  // the JSON of the last copy queued
    cv::Mat recovery_image_;     // the image of the last copy queued (held, so its memory is not reused)
    bool _recovery_deferred = false;  // the timer's step came while work ran: it follows the work
};

}  // namespace trevanox
