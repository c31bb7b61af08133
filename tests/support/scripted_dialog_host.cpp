#include "support/scripted_dialog_host.h"

#include <QDialog>

namespace trevanox::testing {

QMessageBox::StandardButton ScriptedDialogHost::show_box(BoxKind kind, QWidget*, const QString& title,
                                                         const QString& text, QMessageBox::StandardButtons buttons,
                                                         QMessageBox::StandardButton default_button)
{
    boxes.push_back({kind, title, text, buttons, default_button});
    if (kind == BoxKind::Question) {
        if (box_answers.empty())
            return QMessageBox::Cancel;
        const auto answer = box_answers.front();
        box_answers.pop_front();
        return answer;
    }
    return QMessageBox::Ok;
}

int ScriptedDialogHost::exec_dialog(QDialog& dialog)
{
    dialogs_run.push_back(QString::fromLatin1(dialog.metaObject()->className()));
    if (dialog_answers.empty())
        return QDialog::Rejected;
    auto answer = std::move(dialog_answers.front());
    dialog_answers.pop_front();
    const int result = answer(dialog);
    dialog.setResult(result);
    return result;
}

QString ScriptedDialogHost::open_file_name(QWidget*, const QString&, const QString& dir, const QString&)
{
    ++file_dialogs_run;
    open_folders.push_back(dir);
    if (open_answers.empty())
        return {};
    QString answer = open_answers.front();
    open_answers.pop_front();
    return answer;
}

QString ScriptedDialogHost::save_file_name(QWidget*, const QString&, const QString&, const QString&)
{
    ++file_dialogs_run;
    if (save_answers.empty())
        return {};
    QString answer = save_answers.front();
    save_answers.pop_front();
    return answer;
}

QStringList ScriptedDialogHost::open_file_names(QWidget*, const QString&, const QString& dir, const QString&)
{
    ++file_dialogs_run;
    open_folders.push_back(dir);
    if (open_many_answers.empty())
        return {};
    QStringList answer = open_many_answers.front();
    open_many_answers.pop_front();
    return answer;
}

}  // namespace trevanox::testing
