// The window's side of the tools: choosing the active tool, routing the
// views' input and the mode keys to it, the mode indicator, the pressed
// drawing tool, the full reset, and the ToolHost through which the tools
// reach the window.

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QStatusBar>

#include "image_viewport.h"
#include "main_window.h"
#include "tools/select_tool.h"
#include "ui_text.h"

namespace trevanox {

// What the tools may ask of the window.
class WindowToolHost : public ToolHost {
public:
    // Keeps a reference only, so the window must outlive the host. The overrides hold no state of
    // their own; they pass the tools' requests on to the window.
    explicit WindowToolHost(MainWindow& window) : w_(window) {}

    // Null while no project is open, so a tool has to check before using it.
    Project* project() const override { return w_.project.get(); }
    Document& document() override { return *w_.document; }
    DialogHost& dialogs() override { return *w_.dialogs_; }
    QWidget* dialog_parent() override { return &w_; }
    ImageViewport& viewport(View view) override
    {
        return view == View::Source ? *w_.source_viewport : *w_.rectified_viewport;
    }
    void show_status(const QString& text) override { w_._show_status(text); }
    QString coordinate_status(int x, int y) const override { return w_._coordinate_status(x, y); }
    void refresh_overlays(View view) override
    {
        view == View::Source ? w_._update_source_overlays() : w_._update_rectified_overlays();
    }
    void refresh_drawing() override { w_._update_drawing_overlays(); }
    void refresh_panels() override { w_._refresh_panels(); }
    void update_ui() override { w_._update_ui(); }
    void refresh_all() override { w_._update_all(); }
    void tool_input_changed() override { w_._update_tool_actions(); }
    void set_tool(ToolKind kind, const QString& message) override { w_.set_tool(kind, message); }
    void release_drawing_tool() override { w_._release_drawing_tool(); }
    void run_busy(const QString& text, const std::function<void()>& work) override { w_._run_busy(text, work); }
    std::optional<ProjectRectification> rectify() override { return w_._rectify_in_background(); }
    bool rectify_cancelled() const override { return w_._rectify_cancelled; }
    QString rectify_failure_text(const QString& usual) const override { return w_._rectify_failure_text(usual); }
    bool rebuild_full_rectified() override { return w_._rebuild_full_rectified(); }
    bool rerectify_carrying_work(const PointList& corners_before) override
    {
        // The carrier receives this host and so reaches the window by the same calls as the tools.
        return w_.carrier_.rerectify(*this, corners_before);
    }
    WorkCarrier& work_carrier() override { return w_.carrier_; }
    // Reading the flag also clears it: a mismatch is reported once, and the next call returns
    // false until it is set again.
    bool take_canvas_mismatch() override { return std::exchange(w_._stored_canvas_mismatch, false); }
    void calibration_finished(const QString& message) override { w_._finish_calibration(message); }
    bool switch_lens_correction(std::optional<LensCorrection> next) override
    {
        return w_._switch_lens_correction(std::move(next));
    }
    void lens_correction_done(const QString& message) override { w_._leave_lens_mode(message); }
    void corners_rectified() override { w_._after_corners(); }
    std::size_t shown_photo() const override { return w_._shown_photo; }
    void show_photo(std::size_t index) override { w_.show_photo(index); }
    void source_photo_changed() override
    {
        // The marks are redrawn along with the photograph because which of them appear depends on
        // the photograph shown.
        w_._show_source_photo(false);
        w_._update_source_overlays();
    }
    std::optional<MosaicPhoto> choose_photo_to_add() override { return w_._choose_photo_to_add(); }
    MosaicOptions mosaic_options() const override { return w_._mosaic_options(); }
    std::string active_layer_id() const override { return w_._active_layer_id(); }
    std::optional<QString> active_layer_refusal() const override { return w_._active_layer_refusal(); }

private:
    MainWindow& w_;
};

std::unique_ptr<ToolHost> make_window_tool_host(MainWindow& window)
{
    return std::make_unique<WindowToolHost>(window);
}

namespace {

// Whether the full reset would throw anything away beyond clicked corner points.
bool has_work(const Project& project)
{
    // Looks at what the project stores. Clicks still held by a tool are not seen here and so do
    // not count as work.
    if (!project.corners.empty() || !project.rectified_full.empty() || project.is_cropped() ||
        !project.added_photos.empty() ||
        project.is_calibrated() || !project.reference_points.empty() || !project.measurements.empty() ||
        !project.drawing.elements.empty())
        return true;
    // An empty drawing can still have edited layers, so these are compared with a fresh default
    // set. Hiding a single default layer is enough to count as work. Ids are not compared.
    const DrawingModel fresh = DrawingModel::create_default();
    if (project.drawing.layers.size() != fresh.layers.size())
        return true;
    // The sizes are equal at this point, so one index is valid in both lists.
    for (std::size_t i = 0; i < fresh.layers.size(); ++i) {
        const Layer& layer = *project.drawing.layers[i];
        const Layer& initial = *fresh.layers[i];
        if (layer.name != initial.name || layer.color != initial.color || layer.visible != initial.visible ||
            layer.locked != initial.locked)
            return true;
    }
    return false;
}

}  // namespace

// --- The active tool ------------------------------------------------------------

QAction* MainWindow::_action_for(ToolKind kind) const
{
    // Kinds without a button among the drawing tools, such as Idle and Corners, give null, and
    // callers have to expect that.
    switch (kind) {
    case ToolKind::Select:
        return act_select;
    case ToolKind::Line:
        return act_draw_line;
    case ToolKind::Rectangle:
        return act_draw_rect;
    case ToolKind::Polygon:
        return act_draw_polygon;
    case ToolKind::Circle:
        return act_draw_circle;
    case ToolKind::Arc:
        return act_draw_arc;
    default:
        return nullptr;
    }
}

Tool* MainWindow::_pressed_drawing_tool() const
{
    // The suspended tool is asked first: while another operation runs, set_tool() has released its
    // button, so the action group no longer knows it.
    if (_suspended_tool)
        return _suspended_tool;
    // The checked action is translated back by trying each kind that has a button. The group may
    // not exist yet, which counts as nothing pressed.
    if (const QAction* pressed = draw_action_group ? draw_action_group->checkedAction() : nullptr)
        for (ToolKind kind : {ToolKind::Select, ToolKind::Line, ToolKind::Rectangle, ToolKind::Polygon,
                              ToolKind::Circle, ToolKind::Arc})
            if (_action_for(kind) == pressed)
                return &tools_.get(kind);
    return nullptr;
}

// Makes a tool the active one, and may choose another than the one requested. Idle turns into
// Corners when there is a photograph but no rectified image, and into the pressed or suspended
// drawing tool when there is one. The order matters: the tool is settled first, then the buttons,
// then the old tool is left and the new one activated, and the views are redrawn last.
void MainWindow::set_tool(ToolKind requested, const QString& message)
{
    Tool* next = &tools_.get(requested);
    if (requested == ToolKind::Idle && project) {
        if (!project->has_active_image()) {
            // A photograph without a rectification has nothing to offer but
            // picking corners: the source view stays ready for them.
            if (!project->source_image.empty())
                next = &tools_.get(ToolKind::Corners);
        } else if (Tool* pressed = _pressed_drawing_tool()) {
            // An operation ended: the pressed tool works again.
            next = pressed;
            if (QAction* action = _action_for(pressed->kind()))
                action->setChecked(true);
        }
    }
    if (next->is_drawing_tool()) {
        // A drawing tool that becomes active replaces any suspended one, so there is nothing left
        // to return to.
        _suspended_tool = nullptr;
    } else if (Tool* pressed = draw_action_group->checkedAction() ? _pressed_drawing_tool() : nullptr) {
        // Releasing also clears _suspended_tool, so the pressed tool can be stored only
        // afterwards. If no button is checked, this branch is skipped and an earlier suspended
        // tool survives a change from one operation to the next.
        _release_drawing_tool();
        _suspended_tool = pressed;
    }
    _forget_refinement_edges();
    // Choosing the active tool again still deactivates it, with Restart as the reason, so it can
    // tell this from being left for another tool.
    _switch_tool(next, next == tool_ ? LeaveReason::Restart : LeaveReason::Done);
    // The tool is given the kind that was asked for, not its own: with the line tool pressed and
    // Idle requested, the line tool is activated with Idle.
    next->activate(requested);
    if (_shown_photo != 0 && next->views().source && next->kind() != ToolKind::ControlPoints) {
        // Corners and lens lines belong to the first photograph.
        _shown_photo = 0;
        _update_photo_selector();
        _show_source_photo(false);
    }
    _update_tool_actions();
    _update_loupe();
    _update_mode_label();
    // Shown after activate(), so a message given here replaces a status the tool may have set. An
    // empty one leaves the status alone.
    if (!message.isEmpty())
        _show_status(message);
    // Redrawn only now, because the marks depend on both the new tool and the photograph shown.
    _update_source_overlays();
    _update_rectified_overlays();
    _update_drawing_overlays();
}

// The old tool is deactivated while tool_ still points to it. Activating the new tool and
// redrawing the overlays are left to the caller.
void MainWindow::_switch_tool(Tool* next, LeaveReason reason)
{
    tool_->deactivate(reason);
    tool_ = next;
    source_viewport->set_highlight_points(tool_->highlights_points(View::Source));
    rectified_viewport->set_highlight_points(tool_->highlights_points(View::Rectified));
}

void MainWindow::start_tool(ToolKind kind)
{
    tools_.get(kind).start();
}

void MainWindow::_update_mode_label()
{
    mode_label->setText(tr("  Modus: %1  ").arg(tool_->label()));
}

// Forgets the suspended tool as well, so a later change to Idle has no drawing tool to bring back.
// A caller that wants to keep it must store it after this call, as set_tool() does.
void MainWindow::_release_drawing_tool()
{
    _suspended_tool = nullptr;
    if (QAction* checked = draw_action_group->checkedAction()) {
        // A strictly exclusive group keeps one action checked; the optional
        // policy lets it go and still forgets it as the checked action.
        draw_action_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        checked->setChecked(false);
        // Back to the strict policy, so that pressing one button releases the others again.
        draw_action_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    }
}

void MainWindow::_update_tool_actions()
{
    // Can be called before the actions exist; then there is nothing to update.
    if (!act_draw_polygon)
        return;
    const std::size_t clicks = tool_->pending_points().size();
    // A polygon can be closed from three points on: after 2 clicks the button still reads
    // "Polygon", after 4 it reads "Schließen (4)".
    if (tool_->kind() == ToolKind::Polygon && clicks >= 3)
        act_draw_polygon->setText(tr("Schließen (%1)").arg(clicks));
    else
        act_draw_polygon->setText(tr("Polygon"));
    _update_undo_actions();
}

// Reaches every tool, not just the active one, since others may hold state too. It leaves tool_ as
// it is, so switching is up to the caller.
void MainWindow::_drop_interrupted_state()
{
    // Drags, clicks and set-aside state belong to the project they were made on.
    tools_.for_each([](Tool& tool) { tool.deactivate(LeaveReason::Interrupted); });
    carrier_.forget();
    if (rectified_viewport)
        rectified_viewport->set_rubber_band(std::nullopt);
}

// --- The automatic refinement ----------------------------------------------------

void MainWindow::_auto_refine()
{
    if (_refuse_while_busy() || !refiner_.available())
        return;
    // Work in progress on the project as it stands ends first.
    if (tool_->kind() != ToolKind::Idle && !tool_->is_drawing_tool() && tool_->kind() != ToolKind::Corners)
        set_tool(ToolKind::Idle);
    // Has to follow the change of tool: set_tool() forgets the edges of a refinement and would
    // take the new ones away.
    refiner_.run();
    _update_all();
}

void MainWindow::_after_corners()
{
    if (act_auto_refine_after_corners && act_auto_refine_after_corners->isChecked())
        _auto_refine();
}

void MainWindow::_forget_refinement_edges()
{
    // Called on each press in a view, so the redraw is saved when no edges are shown.
    if (!refiner_.shows_edges())
        return;
    refiner_.forget_edges();
    _update_source_overlays();
}

// --- Keys and the views' input ----------------------------------------------------

void MainWindow::escape()
{
    tool_->escape();
    _update_undo_actions();
}

void MainWindow::confirm()
{
    tool_->confirm();
    _update_undo_actions();
}

// The single way for the views' input to the active tool, so the checks here hold for each handler
// passed in. Afterwards the undo actions are refreshed, since the tool may have changed what can
// be undone.
void MainWindow::_route(View view, void (Tool::*handler)(View, int, int), int x, int y)
{
    if (!project)
        return;
    if (handler == &Tool::press)
        _forget_refinement_edges();
    if (view == View::Source && _shown_photo != 0 && tool_->kind() != ToolKind::ControlPoints) {
        // Only point pairs are placed on an added photograph.
        if (handler == &Tool::press)
            _show_status(tr("Auf einem hinzugefügten Foto werden nur Passpunkte gesetzt (Shift+P); "
                                        "die Ecken liegen auf Foto 1."));
        return;
    }
    (tool_->*handler)(view, x, y);
    _update_undo_actions();
}

QString MainWindow::_coordinate_status(int x, int y) const
{
    QString text = tr("Entzerrt (%1, %2)").arg(x).arg(y);
    // Each axis is divided by its own scale. With 200 pixels per metre across and 100 down, the
    // point (500, 500) reads as 2.5 m and 5 m.
    if (project && project->is_calibrated()) {
        text += QStringLiteral(" = (%1, %2) m")
                    .arg(num_text(x / project->pixels_per_meter, 3), num_text(y / project->ppm_v(), 3));
    }
    return text;
}

// --- The full reset -----------------------------------------------------------------

void MainWindow::_reset()
{
    if (!project)
        return;
    // Found out before anything is cleared, because it decides three things: whether to ask,
    // whether the project counts as modified, and whether the reset can be undone.
    const bool had_work = has_work(*project);
    if (had_work) {
        const auto answer = dialogs_->show_box(
            BoxKind::Question, this, tr("Komplett-Reset"),
            tr("Eckpunkte, Entzerrung, Kalibrierung, Messungen und Zeichnung werden verworfen.\n\n"
                           "Wirklich zurücksetzen?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    // Comes before the capture, so the state kept for undo is taken with no drag or click in
    // progress.
    _drop_interrupted_state();
    ProjectState before = document->capture(true);
    // Everything derived from the photograph goes, and so do the added photographs; the first one
    // stays loaded for picking new corners.
    project->corners.clear();
    project->rectified_full = cv::Mat();
    project->rectified_cropped = cv::Mat();
    project->crop_rect.reset();
    project->transform_matrix.reset();
    project->added_photos.clear();
    project->mosaic_offset = cv::Point();
    project->reference_points.clear();
    project->pixels_per_meter = 0.0;
    project->reference_points_v.clear();
    project->pixels_per_meter_v = 0.0;
    project->reference_length_m_v = 0.0;
    project->calibration_mode = CALIBRATION_ISOTROPIC;
    project->measurements.clear();
    project->drawing = DrawingModel::create_default();
    if (had_work)
        project->is_modified = true;  // the saved files still hold the discarded work
    // Without work nothing is lost: the fresh drawing starts a new history.
    if (had_work)
        document->record_state(tr("Komplett-Reset"), std::move(before));
    else
        document->reset();

    // The selected element went with the old drawing, so its id must not stay behind.
    tools_.select().select(std::nullopt);
    // Clearing the project does not reach the viewport, so its image, marks, grid and drawing are
    // emptied one by one.
    rectified_viewport->set_image(cv::Mat());
    rectified_viewport->clear_overlays();
    rectified_viewport->set_grid(0, 0);
    rectified_viewport->set_drawing_data({}, {}, std::nullopt);
    rectified_viewport->set_rubber_band(std::nullopt);
    // Also drops a suspended tool, so the next change to Idle cannot revive one from before the
    // reset.
    _release_drawing_tool();

    _switch_tool(&tools_.get(ToolKind::Corners), LeaveReason::Interrupted);
    // The added photographs are gone, so only index 0 is left. It is set before the photograph and
    // its marks are drawn again.
    _shown_photo = 0;
    _show_source_photo(false);
    _update_loupe();
    _update_ui();
    _update_source_overlays();
    _show_status(tr("Reset. Klicke 4 Referenzpunkte."));
}

}  // namespace trevanox
