// The drawing toolbar: Auswahl and the creation tools as pressed buttons,
// the window shapes under "Form ▾". The tools themselves live in app/tools/.

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "core/drawing/presets.h"
#include "main_window.h"
#include "tools/draw_tools.h"

namespace trevanox {

// Needs tool_ to be in place already, because the closing call to _update_drawing_toolbar_state
// reads its kind. That call also checks act_select, so it has to come after the buttons are made.
void MainWindow::_setup_drawing_toolbar()
{
    draw_toolbar = addToolBar(tr("Zeichnen"));
    draw_toolbar->setIconSize(QSize(20, 20));
    draw_action_group = new QActionGroup(this);
    draw_action_group->setExclusive(true);

    // Builds one checkable button and joins it to the exclusive group, so pressing one releases
    // the one before. The work hangs on triggered, which Qt emits for a click or shortcut but not
    // for setChecked, so code can press a button without starting its tool.
    const auto add_tool = [this](ToolKind kind, const QString& text, const QString& key, const QString& tip) {
        QAction* action = draw_toolbar->addAction(text);
        action->setCheckable(true);
        action->setShortcut(QKeySequence(key));
        action->setToolTip(tip);
        draw_action_group->addAction(action);
        connect(action, &QAction::triggered, this, [this, kind] {
            // Pressed again while the polygon has its corners, the polygon button closes it.
            if (kind == ToolKind::Polygon && tool_->kind() == ToolKind::Polygon &&
                tool_->pending_points().size() >= 3)
                tool_->confirm();
            else
                start_tool(kind);
        });
        return action;
    };
    act_select = add_tool(ToolKind::Select, tr("Auswahl"), QStringLiteral("V"), tr("Auswahl (V)"));
    act_draw_line = add_tool(ToolKind::Line, tr("Linie"), QStringLiteral("L"),
                             tr("Linie zeichnen (L)"));
    act_draw_rect = add_tool(ToolKind::Rectangle, tr("Rechteck"), QStringLiteral("T"),
                             tr("Rechteck zeichnen (T)"));
    act_draw_polygon = add_tool(ToolKind::Polygon, tr("Polygon"), QStringLiteral("P"),
                                tr("Polygon zeichnen (P)"));
    act_draw_circle = add_tool(ToolKind::Circle, tr("Kreis"), QStringLiteral("O"),
                               tr("Kreis zeichnen (O)"));
    act_draw_arc = add_tool(ToolKind::Arc, tr("Bogen"), QStringLiteral("B"),
                            tr("Bogen zeichnen (B)"));

    preset_tool_btn = new QToolButton(draw_toolbar);
    preset_tool_btn->setText(tr("Form ▾"));
    preset_tool_btn->setToolTip(tr("Architektonische Formen (Presets)"));
    preset_tool_btn->setPopupMode(QToolButton::InstantPopup);
    auto* preset_menu = new QMenu(preset_tool_btn);
    for (const auto& preset : PRESETS) {
        QAction* entry = preset_menu->addAction(QString::fromUtf8(preset.name));
        // These entries stay outside draw_action_group, so no button of the group stands for a
        // shape. The closure keeps its own copy of function for the later click, and the choice is
        // made before the Shape tool starts.
        connect(entry, &QAction::triggered, this, [this, entry, function = preset.function] {
            tools_.shape().choose(function, entry->text());
            _release_drawing_tool();
            start_tool(ToolKind::Shape);
        });
    }
    preset_tool_btn->setMenu(preset_menu);
    draw_toolbar->addWidget(preset_tool_btn);

    _update_drawing_toolbar_state();
}

// Brings tool and buttons in line with the project: without an active image the bar is disabled
// and the drawing tool released.
void MainWindow::_update_drawing_toolbar_state()
{
    const bool enabled = project && project->has_active_image();
    draw_toolbar->setEnabled(enabled);
    if (!enabled) {
        _release_drawing_tool();
        return;
    }
    // A tool at work is left alone, so a refresh in the middle of a crop does not end it.
    if (tool_->kind() != ToolKind::Idle)
        return;
    if (draw_action_group->checkedAction() || _suspended_tool) {
        set_tool(ToolKind::Idle);  // the pressed tool, status text kept
    } else {
        // setChecked only changes the button, so the tool is started explicitly.
        act_select->setChecked(true);
        start_tool(ToolKind::Select);
    }
}

}  // namespace trevanox
