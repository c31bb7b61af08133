#pragma once
// The one seam through which the window opens message boxes, file dialogs and
// modal dialogs. The default host shows the real Qt dialogs; tests install a
// scripted host that answers deterministically (a modal box would block an
// offscreen test forever).

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace trevanox {

enum class BoxKind { Critical, Warning, Question, Information };

class DialogHost {
public:
    virtual ~DialogHost() = default;

    // Shows a message box; returns the button that closed it (Cancel or the
    // escape button when it was closed otherwise). `default_button` answers
    // Enter; a question that destroys work names its safe answer here.
    virtual QMessageBox::StandardButton show_box(BoxKind kind, QWidget* parent, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                 QMessageBox::StandardButton default_button = QMessageBox::NoButton) = 0;

    // Runs a prepared modal dialog and returns its result (QDialog::Accepted or Rejected).
    virtual int exec_dialog(QDialog& dialog) = 0;

    // The toolkit's open and save file dialogs; an empty text means cancelled.
    virtual QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter) = 0;
    virtual QString save_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter) = 0;
    // The open dialog choosing several files; empty when cancelled.
    virtual QStringList open_file_names(QWidget* parent, const QString& caption, const QString& dir,
                                        const QString& filter) = 0;

    // Convenience wrappers.
    void critical(QWidget* parent, const QString& title, const QString& text)
    {
        show_box(BoxKind::Critical, parent, title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text)
    {
        show_box(BoxKind::Warning, parent, title, text);
    }
};

// Shows the real dialogs.
class QtDialogHost : public DialogHost {
public:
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

}  // namespace trevanox
