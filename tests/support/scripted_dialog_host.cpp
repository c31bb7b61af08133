/*
 * Answers dialogs from queues that a test fills beforehand and records what was asked. Each answer
 * is used once, in order. An empty queue yields a cancelling result, so a test does not wait for a
 * user.
 */
#include "support/scripted_dialog_host.h"

#include <QDialog>

namespace trevanox::testing {

namespace {

// The next scripted answer of a file dialog; empty (cancelled) when none is left.
template <class Answer>
Answer next_answer(std::deque<Answer>& answers)
{
    if (answers.empty())
        return {};
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

}  // namespace

QMessageBox::StandardButton ScriptedDialogHost::show_box(BoxKind kind, QWidget*, const QString& title,
                                                         const QString& text, QMessageBox::StandardButtons buttons,
                                                         QMessageBox::StandardButton default_button)
{
    boxes.push_back({kind, title, text, buttons, default_button});
    // Only questions use up an answer; other kinds return Ok and leave the queue as it is.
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
    // The answer is a callable that can work on the dialog before giving its result. It leaves the
    // queue before it runs, so a dialog opened inside it takes the next one.
    auto answer = std::move(dialog_answers.front());
    dialog_answers.pop_front();
    const int result = answer(dialog);
    // The dialog's own exec is not run here, so the result is set by hand for callers that read it
    // from the dialog.
    dialog.setResult(result);
    return result;
}

QString ScriptedDialogHost::open_file_name(QWidget*, const QString&, const QString& dir, const QString&)
{
    ++file_dialogs_run;
    open_folders.push_back(dir);
    return next_answer(open_answers);
}

QString ScriptedDialogHost::save_file_name(QWidget*, const QString&, const QString&, const QString&)
{
    ++file_dialogs_run;
    return next_answer(save_answers);
}

QStringList ScriptedDialogHost::open_file_names(QWidget*, const QString&, const QString& dir, const QString&)
{
    ++file_dialogs_run;
    open_folders.push_back(dir);
    return next_answer(open_many_answers);
}

}  // namespace trevanox::testing
