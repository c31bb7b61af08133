// The loupe over the two views (offered where the active tool places points), its switch and its
// magnification (both remembered in the settings), and the keys it takes.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include "image_viewport.h"
#include "main_window.h"

namespace trevanox {

namespace {

// Settings, menu switch and both views share one loupe state: _setup_loupe loads the stored values
// and from then on writes changes back, while _update_loupe combines the switch with the active
// tool's views. The setup ends by using the views and tool_, so both must exist before it runs.
const QString loupe_key = QStringLiteral("loupe");
const QString loupe_magnification_key = QStringLiteral("loupe_magnification");

}  // namespace

void MainWindow::_setup_loupe(QMenu* menu)
{
    act_loupe = menu->addAction(tr("&Lupe"));
    act_loupe->setShortcut(QKeySequence(Qt::Key_F2));
    act_loupe->setToolTip(tr("Lupe an/aus (Alt + Mausrad: Vergrößerung)"));
    act_loupe->setCheckable(true);
    // Set before the connection below, so restoring the stored state does not write it back;
    // without a stored value the loupe is on.
    act_loupe->setChecked(settings.value(loupe_key, true).toBool());
    connect(act_loupe, &QAction::toggled, this, [this](bool on) {
        settings.setValue(loupe_key, on);
        _update_loupe();
    });

    const int magnification = settings.value(loupe_magnification_key, default_loupe_magnification).toInt();
    for (ImageViewport* view : {source_viewport, rectified_viewport}) {
        view->set_loupe_magnification(magnification);
        // A new magnification from either view is applied to both, so they stay equal.
        connect(view, &ImageViewport::loupe_magnification_changed, this, [this](int m) {
            settings.setValue(loupe_magnification_key, m);
            source_viewport->set_loupe_magnification(m);
            rectified_viewport->set_loupe_magnification(m);
        });
    }
    _update_loupe();
}

void MainWindow::_update_loupe()
{
    if (!act_loupe)
        return;
    const bool on = act_loupe->isChecked();
    const ToolViews views = tool_->views();
    source_viewport->set_loupe_enabled(on && views.source);
    rectified_viewport->set_loupe_enabled(on && views.rectified);
}

bool MainWindow::_forward_loupe_key(QObject* watched, const QKeyEvent& key)
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    QWidget* focus = QApplication::focusWidget();
    // Qt offers a key that the focus widget ignores to its parents too; taking it at the focus
    // widget alone keeps one press from counting twice.
    if (watched != (focus ? static_cast<QObject*>(focus) : static_cast<QObject*>(this)))
        return false;
    // Widgets that accept typed text keep their keys; the two views are exempt.
    if (focus && focus != source_viewport && focus != rectified_viewport &&
        focus->testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    // At most one view shows its loupe: the one under the pointer.
    return source_viewport->handle_loupe_key(key) || rectified_viewport->handle_loupe_key(key);
}

}  // namespace trevanox
