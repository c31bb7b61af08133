#pragma once
// Answers the window's boxes and dialogs from a script and records what was
// asked, so widget tests run offscreen without blocking.

#include <deque>
#include <functional>
#include <vector>

#include "dialog_host.h"

namespace trevanox::testing {

struct BoxCall {
    BoxKind kind;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
};

class ScriptedDialogHost : public DialogHost {
public:
    // Answers for question boxes, in order; other boxes answer Ok.
    std::deque<QMessageBox::StandardButton> box_answers;
    // Handlers for modal dialogs, in order: each may fill in the dialog's
    // fields and returns QDialog::Accepted or Rejected. Without one, Rejected.
    std::deque<std::function<int(QDialog&)>> dialog_answers;
    std::deque<QString> open_answers;
    std::deque<QString> save_answers;
    std::deque<QStringList> open_many_answers;  // for the dialog choosing several files

    std::vector<BoxCall> boxes;
    std::vector<QString> dialogs_run;  // class names of the dialogs run
    int file_dialogs_run = 0;
    std::vector<QString> open_folders;  // the folder each open dialog started in

    QMessageBox::StandardButton show_box(BoxKind kind, QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton default_button) override;
    int exec_dialog(QDialog& dialog) override;
    QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                           const QString& filter) override;
    QString save_file_name(QWidget* parent, const QString& caption, const QString& dir,
                           const QString& filter) override;
    QStringList open_file_names(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter) override;
};

}  // namespace trevanox::testing
