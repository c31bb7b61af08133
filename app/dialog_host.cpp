/*
 * Passes each request on to Qt's static message box and file dialog functions, or to the exec() of
 * a dialog the caller has built. The class keeps no state, so its calls need no particular order.
 * While a dialog is open, a nested event loop runs, so timers and queued signals can still change
 * the program before the call returns.
 */
#include "dialog_host.h"

#include <QDialog>
#include <QFileDialog>

namespace trevanox {

QMessageBox::StandardButton QtDialogHost::show_box(BoxKind kind, QWidget* parent, const QString& title,
                                                   const QString& text, QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton default_button)
{
    switch (kind) {
    case BoxKind::Critical:
        return QMessageBox::critical(parent, title, text, buttons, default_button);
    case BoxKind::Warning:
        return QMessageBox::warning(parent, title, text, buttons, default_button);
    case BoxKind::Question:
        return QMessageBox::question(parent, title, text, buttons, default_button);
    case BoxKind::Information:
        return QMessageBox::information(parent, title, text, buttons, default_button);
    }
    // Reached only with a value outside the four enumerators, such as one made by a cast. Without
    // a default label, compilers can warn about an enumerator that has no case.
    return QMessageBox::NoButton;
}

int QtDialogHost::exec_dialog(QDialog& dialog)
{
    return dialog.exec();
}

QString QtDialogHost::open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtDialogHost::save_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QStringList QtDialogHost::open_file_names(QWidget* parent, const QString& caption, const QString& dir,
                                          const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

}  // namespace trevanox
