#pragma once
// The main window: owns the open project, the source and rectified views and
// the side panels, and routes every input by the current interaction mode.
// Its implementation is split by concern over the main_window_*.cpp files.

#include <QColor>
#include <QMainWindow>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/lens/lens_profiles.h"
#include "core/number.h"
#include "core/project/project.h"
#include "core/geometry/rectification.h"
#include "core/geometry/work_carry.h"
#include "core/project/recovery.h"
#include "dialog_host.h"
#include "document.h"
#include "overlays.h"

class QAction;
class QActionGroup;
class QKeyEvent;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QThreadPool;
class QTimer;
class QToolBar;
class QToolButton;

namespace trevanox {

class ImageViewport;
class LayersPanel;
class MeasurementsPanel;
class PropertiesPanel;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Interaction modes.
    static constexpr const char* MODE_IDLE = "idle";
    static constexpr const char* MODE_CORNERS = "corners";
    static constexpr const char* MODE_CROP = "crop";
    static constexpr const char* MODE_REFERENCE = "reference";
    static constexpr const char* MODE_REFERENCE_V = "reference_v";
    static constexpr const char* MODE_MEASURE = "measure";
    static constexpr const char* MODE_SELECT = "select";
    static constexpr const char* MODE_DRAW_LINE = "draw_line";
    static constexpr const char* MODE_DRAW_RECT = "draw_rect";
    static constexpr const char* MODE_DRAW_POLYGON = "draw_polygon";
    static constexpr const char* MODE_DRAW_CIRCLE = "draw_circle";
    static constexpr const char* MODE_DRAW_ARC = "draw_arc";
    static constexpr const char* MODE_DRAW_PATH_PRESET = "draw_path_preset";
    static constexpr const char* MODE_ADJUST_CORNERS = "adjust_corners";
    static constexpr const char* MODE_ADJUST_REFERENCE = "adjust_reference";
    static constexpr const char* MODE_LENS_LINES = "lens_lines";

    // Colours of the annotations.
    static const std::array<QColor, 4> COLORS_CORNERS;
    static const std::array<QString, 4> CORNER_LABELS;
    static const QColor COLOR_REFERENCE;
    static const QColor COLOR_REFERENCE_V;
    static const QColor COLOR_CROP;
    static const QColor COLOR_MEASURE_ACTIVE;
    static const QColor COLOR_MEASURE_SAVED;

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
    // meanwhile. User input waits until the result is applied.
    bool is_busy() const { return !_busy_text.isEmpty(); }
    template <class Work>
    std::invoke_result_t<Work&> _in_background(const QString& text, Work work)
    {
        std::optional<std::invoke_result_t<Work&>> result;
        _run_busy(text, [&] { result.emplace(work()); });
        return std::move(*result);
    }
    // While long work runs, a request that would start another says so and is refused.
    bool _refuse_while_busy();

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
    void _discard_recovery();
    QString recovery_root;

    // State, public so that tests and the window's parts read it directly.
    // The document owns the open project and its edit history: every
    // completed change goes through it, undo and redo too.
    Document* document;
    // The open project, in the document's slot; empty while none is open.
    std::unique_ptr<Project>& project;
    QString mode = MODE_IDLE;
    std::optional<QString> output_path;
    PointList _temp_points;
    std::optional<std::string> _selected_element_id;
    std::optional<std::pair<std::string, int>> _dragging_handle;
    std::optional<int> _dragging_corner;
    std::optional<PointList> _backup_corners;
    // What the corner adjustment carries from: the corners, homography and
    // work at its start (or at the last edit of the work in between), and the
    // fingerprint of the work last carried into the project.
    struct AdjustBaseline {
        PointList corners;
        cv::Matx33d transform;
        CarriedWork work;
        std::string fingerprint;
    };
    std::optional<AdjustBaseline> _adjust_baseline;
    // The loaded image's canvas matches no estimate: warn before a corner
    // adjustment replaces it.
    bool _stored_canvas_mismatch = false;
    std::optional<std::pair<char, int>> _dragging_ref_point;  // axis 'h' or 'v', point index
    std::optional<PointList> _backup_reference_points;
    std::optional<PointList> _backup_reference_points_v;
    bool _reused_h_calibration = false;
    QSettings settings;

    // Widgets.
    ImageViewport* source_viewport = nullptr;
    ImageViewport* rectified_viewport = nullptr;
    QSplitter* main_splitter = nullptr;
    QSplitter* viewport_splitter = nullptr;
    QSplitter* right_panel = nullptr;
    PropertiesPanel* properties_panel = nullptr;
    LayersPanel* layers_panel = nullptr;
    MeasurementsPanel* measurements_panel = nullptr;

    // Actions and menus.
    QAction* act_open = nullptr;
    QAction* act_save = nullptr;
    QAction* act_save_as = nullptr;
    QAction* act_print = nullptr;
    QAction* act_quit = nullptr;
    QAction* act_undo = nullptr;
    QAction* act_redo = nullptr;
    QAction* act_reset = nullptr;
    QAction* act_adjust_corners = nullptr;
    QAction* act_adjust_reference = nullptr;
    QAction* act_crop = nullptr;
    QAction* act_calibrate = nullptr;
    QAction* act_known_size = nullptr;
    QAction* act_measure = nullptr;
    QAction* act_grid = nullptr;
    QAction* act_straighten_lines = nullptr;
    QAction* act_lens_profile = nullptr;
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
    void _update_mode_label();
    void _update_source_overlays();
    void _update_rectified_overlays();
    void _update_drawing_overlays();
    ImageViewport* _focused_viewport() const;

    // Modes.
    void _set_mode(const QString& new_mode, const QString& message = {});
    void _cancel_mode();
    void _confirm_action();
    void _undo();
    void _redo();
    // Whether an operation collects clicks that Undo would take back first.
    bool _has_pending_clicks() const;
    // Before an undo or redo: modes that hold state of the project as it
    // stands (a corner or reference adjustment, a crop being picked) end.
    void _leave_mode_for_history();
    void _settle_mode_after_history();
    // The views and panels follow every change of the project.
    void _on_document_changed(EditEffect effect);
    // Shows the project's photograph and rectified image where a view shows another.
    void _show_project_images();
    // Drags and set-aside states of operations refer to the project as it
    // was; after an undo or redo they are dropped.
    void _forget_operation_state();
    void _update_undo_actions();
    void _reset();

    // Viewport input.
    void _on_source_click(int x, int y);
    void _on_source_mouse_move(int x, int y);
    void _on_source_mouse_release(int x, int y);
    void _on_rectified_click(int x, int y);
    void _on_rectified_right_click(int x, int y);
    void _on_rectified_mouse_move(int x, int y);
    void _on_rectified_mouse_release(int x, int y);
    void _on_rectified_double_click(int x, int y);

    // Rectification.
    void _perform_rectification();
    // The photograph rectified with the project's corners, off the GUI thread.
    // A canvas of more than `canvas_pixel_limit` pixels (0: the limit derived
    // from the machine's memory, as for decoding) is refused before anything
    // is allocated; `_rectify_failure_text` then says why instead of `usual`.
    std::optional<Rectification> _rectify_in_background();
    QString _rectify_failure_text(const QString& usual) const;
    std::int64_t canvas_pixel_limit = 0;
    QString _rectify_refusal;
    // After loading: the homography of the estimate that made the stored image.
    void _rebuild_loaded_homography();
    // Shows a project just loaded (or restored): its homography as the stored
    // image was made, the photo as corrected, both views, panels and grid.
    void _show_loaded_project();
    // "Maße bekannt…" and its two steps.
    void _enter_known_size();
    // A distance in metres for the status text, with its uncertainty when it has one.
    QString _metres_text(double metres, const Point& p1, const Point& p2) const;
    bool _rectify_with_known_size();
    void _calibrate_from_reference_rectangle(double width_m, double height_m);

    void _add_corner(int x, int y);

    // Crop and corner adjustment.
    void _start_crop();
    // The full rectified image made again from the photograph (for a project
    // stored cropped); false, with the reason shown, when it cannot be.
    bool _rebuild_full_rectified();
    void _add_crop_point(int x, int y);
    void _apply_crop();
    void _start_adjust_corners();
    void _grab_corner(int x, int y);
    void _drag_corner(int x, int y);
    void _drop_corner(int x, int y);
    void _re_rectify_with_preservation();
    void _restore_backup_corners(const QString& warning);

    // Lens correction: lines that are straight in reality, lens profiles.
    std::vector<PointList> _lens_lines;        // finished lines of the straightening mode, source view pixels
    std::optional<LensProfile> _lens_profile;  // the photograph's profile, when the lens database knows it
    void _setup_lens_menu(QMenu* tools_menu);
    void _update_lens_actions();
    void _find_lens_profile();
    void _show_source_photo();
    // What the source view shows: the photograph and the correction applied to it.
    cv::Mat _source_shown_photo;
    std::string _source_shown_lens;
    // The project's lens correction as one comparable text (empty without one).
    std::string _lens_key() const;
    void _start_lens_lines();
    void _add_lens_point(int x, int y);
    void _confirm_lens_lines();
    void _undo_lens_point();
    void _leave_lens_mode(const QString& message);
    void _apply_lens_profile();
    void _remove_lens_correction();
    bool _switch_lens_correction(std::optional<LensCorrection> next);
    void _append_lens_overlays(std::vector<OverlayPoint>& points, std::vector<OverlayLine>& lines) const;

    // Calibration.
    double _calc_distance_m(const Point& p1, const Point& p2) const;
    void _start_calibration();
    void _add_reference_point(int x, int y);
    void _add_vertical_reference_point(int x, int y);
    void _apply_calibration();
    void _apply_calibration_h();
    void _apply_calibration_v();
    void _cancel_vertical_calibration();
    void _start_adjust_reference();
    void _grab_reference_point(int x, int y);
    void _drag_reference_point(int x, int y);
    void _drop_reference_point(int x, int y);
    void _cancel_adjust_reference();
    void _toggle_grid(bool checked);
    bool _take_reference_points(PointList& target, double& scale, double length_m);
    void _finish_calibration(const QString& message);
    QString _facade_size_suffix() const;
    std::optional<std::pair<char, int>> _reference_point_near(int x, int y) const;
    void _recompute_scales_and_measurements();
    void _measurements_follow_scale();

    // Measuring.
    void _start_measure();
    void _add_measure_point(int x, int y);
    void _save_measurement();
    void _on_measurement_deleted(int index);

    // Drawing tools.
    void _update_drawing_toolbar_state();
    void _set_draw_mode(const QString& draw_mode);
    std::string _get_active_layer_id() const;
    void _handle_two_point_draw_click(int x, int y);
    void _handle_polygon_click(int x, int y);
    void _handle_circle_click(int x, int y);
    void _handle_arc_click(int x, int y);
    void _handle_path_preset_click(int x, int y);
    void _on_polygon_action();
    void _update_polygon_button_text();
    void _finish_polygon();
    void _on_preset_selected();
    void _update_rubber_band(int mx, int my);
    bool _commit_element(const std::shared_ptr<DrawingElement>& element, const QString& completion);
    std::string _active_layer_id() const;
    // Why no element can be created on the active layer (none, hidden or
    // locked), or nothing when it can.
    std::optional<QString> _active_layer_refusal() const;
    // A click of a drawing tool is taken only when the active layer can hold
    // the element; otherwise the pending clicks are dropped with the reason.
    bool _drawing_click_allowed();

    // Selection and editing.
    void _handle_select_click(int x, int y);
    void _drag_handle(int x, int y);
    void _drop_handle(int x, int y);
    void _end_handle_drag();
    void _delete_selected_element();
    ElementPtr _selected_element() const;
    bool _try_move_selected(int key, Qt::KeyboardModifiers modifiers);

    // Panels.
    void _refresh_panels();
    void _on_dxf_export_changed(bool flag);
    void _on_model_scale_changed(int value);
    void _on_active_layer_changed(const QString& layer_id);
    void _on_layers_changed();

    static bool is_drawing_mode(const QString& m);
    // The views in which a mode places or drags points: there the loupe is offered.
    struct LoupeViews {
        bool source = false;
        bool rectified = false;
    };
    static LoupeViews loupe_views_for_mode(const QString& m);
    // Offers the loupe in the views the current mode places points in, when it is switched on.
    void _update_loupe();

    // The window shape chosen for the shape tool.
    using PresetFunction = std::shared_ptr<PathElement> (*)(const std::string& layer_id, Num x1, Num y1, Num x2,
                                                            Num y2);
    PresetFunction _active_preset = nullptr;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void _setup_ui();
    void _setup_history();
    void _setup_menu();
    void _setup_toolbar();
    void _setup_drawing_toolbar();
    void _setup_shortcuts();
    // The drawing toolbar gets a row of its own when both toolbars do not fit
    // side by side, so no tool hides behind the overflow button.
    void _arrange_toolbars();
    void _setup_loupe(QMenu* menu);
    // Arrow keys and Space for the loupe shown under the pointer, at the first
    // widget the key is delivered to; text fields keep their keys.
    bool _forward_loupe_key(QObject* watched, const QKeyEvent& key);
    void _load_new_image(const QString& path);
    void _show_about();
    void _set_highlight_for_mode();
    void _uncheck_drawing_tool();
    // The drawing tool that was pressed when an operation without a tool
    // (crop, calibration, measuring, an adjustment) began: it comes back when
    // the operation ends, so the pressed tool and the mode never disagree.
    QAction* _suspended_tool = nullptr;
    QString _tool_mode(const QAction* tool) const;
    void _show_status(const QString& text);
    QString _coordinate_status(int x, int y) const;

    // Puts back the cut set aside when the crop mode began (leaving the mode
    // without applying a new cut).
    void _restore_crop_before_start();
    // A reference-point drag cut short: the point goes back to where the drag began.
    void _put_back_dragged_reference_point();
    // Drags and set-aside state that belong to the project being replaced or reset.
    void _drop_interrupted_state();

    std::unique_ptr<DialogHost> dialogs_;
    // The project before a change that spans several steps (a crop from its
    // start, a corner drag from its grab, a handle drag), recorded when it completes.
    std::optional<ProjectState> _change_before;
    ElementPtr _handle_drag_before;
    // A calibration that is part of a larger change records nothing itself.
    bool _calibration_in_larger_change = false;
    void _run_busy(const QString& text, const std::function<void()>& work);
    QString _busy_text;  // the status text of the long work in progress
    QProgressBar* busy_bar_ = nullptr;
    // The earlier cut (rectangle and image) while the crop mode picks a new one.
    std::optional<std::pair<CropRect, cv::Mat>> _crop_before_start;
    // Where the dragged reference point was when the drag began.
    std::optional<Point> _ref_drag_origin;
    QString _load_note;  // which files the last opening used in place of stored paths

    void _setup_recovery();
    std::unique_ptr<RecoverySession> recovery_;
    std::unique_ptr<QThreadPool> recovery_pool_;
    QTimer* recovery_timer_ = nullptr;
    std::string recovery_json_;        // the JSON of the last copy queued
    cv::Mat recovery_image_;           // the image of the last copy queued (held, so its memory is not reused)
};

}  // namespace trevanox
