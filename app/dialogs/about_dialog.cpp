#include "dialogs/about_dialog.h"

#include "startup.h"
#include "version.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <optional>

namespace trevanox {

namespace {

const char* const LICENSE_SHOW = QT_TRANSLATE_NOOP("trevanox::AboutDialog", "Lizenzbedingungen anzeigen");
const char* const LICENSE_HIDE = QT_TRANSLATE_NOOP("trevanox::AboutDialog", "Lizenzbedingungen ausblenden");
const char* const THIRD_PARTY_SHOW = QT_TRANSLATE_NOOP("trevanox::AboutDialog", "Drittanbieter-Lizenzen anzeigen");
const char* const THIRD_PARTY_HIDE = QT_TRANSLATE_NOOP("trevanox::AboutDialog", "Drittanbieter-Lizenzen ausblenden");

// The whole file as UTF-8 text; absent when it is missing, cannot be read or
// is not valid UTF-8 (a half-decoded text with replacement marks would be
// worse than the plain notice that it could not be loaded).
std::optional<QString> read_utf8_text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(bytes);
    if (decode.hasError())
        return std::nullopt;
    return text;
}

QPlainTextEdit* make_text_area(const QString& text, QWidget* parent)
{
    auto* area = new QPlainTextEdit(parent);
    area->setReadOnly(true);
    area->setPlainText(text);
    area->setMinimumHeight(250);
    area->setVisible(false);
    return area;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
{
    _build(installation_dir());
}

AboutDialog::AboutDialog(const QString& base_dir, QWidget* parent)
    : QDialog(parent)
{
    _build(base_dir);
}

void AboutDialog::_build(const QString& base_dir)
{
    const QDir base(base_dir);
    setWindowTitle(tr("Über Trevanox"));
    setModal(true);
    setMinimumWidth(480);

    auto* layout = new QVBoxLayout(this);

    auto* header_row = new QHBoxLayout;
    _icon = new QLabel(this);
    const QString icon_path = base.filePath(QStringLiteral("icons/icon.png"));
    if (QFile::exists(icon_path)) {
        const QPixmap icon(icon_path);
        if (!icon.isNull())
            _icon->setPixmap(icon.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    header_row->addWidget(_icon);
    _header = new QLabel(tr("<h2>Trevanox</h2>"
                                        "<p>Version %1</p>"
                                        "<p>Perspektivische Entzerrung von Gebäudefassaden</p>"
                                        "<p>© 2026 Oskemar. Alle Rechte vorbehalten.</p>")
                             .arg(QLatin1String(APP_VERSION)),
                         this);
    _header->setTextFormat(Qt::RichText);
    header_row->addWidget(_header, 1);
    layout->addLayout(header_row);

    const QString licence = read_utf8_text(base.filePath(QStringLiteral("resources/LICENSE_DE.txt")))
                                .value_or(tr("(Lizenztext konnte nicht geladen werden.)"));
    const QString third_party =
        read_utf8_text(base.filePath(QStringLiteral("resources/THIRD_PARTY_LICENSES_DE.txt")))
            .value_or(tr("(Drittanbieter-Lizenzen konnten nicht geladen werden.)"));

    _license_button = new QPushButton(tr(LICENSE_SHOW), this);
    _license_text = make_text_area(licence, this);
    _third_party_button = new QPushButton(tr(THIRD_PARTY_SHOW), this);
    _third_party_text = make_text_area(third_party, this);
    layout->addWidget(_license_button);
    layout->addWidget(_license_text);
    layout->addWidget(_third_party_button);
    layout->addWidget(_third_party_text);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close normally rejects; here it is the dialog's only answer and accepts.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Enter closes; the show/hide buttons answer to a click or Space.
    _license_button->setAutoDefault(false);
    _third_party_button->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);

    connect(_license_button, &QPushButton::clicked, this,
            [this] { _toggle(_license_button, _license_text, tr(LICENSE_SHOW), tr(LICENSE_HIDE)); });
    connect(_third_party_button, &QPushButton::clicked, this,
            [this] { _toggle(_third_party_button, _third_party_text, tr(THIRD_PARTY_SHOW), tr(THIRD_PARTY_HIDE)); });
}

void AboutDialog::_toggle(QPushButton* button, QPlainTextEdit* area, const QString& show_text,
                          const QString& hide_text)
{
    const bool show = area->isHidden();
    area->setVisible(show);
    button->setText(show ? hide_text : show_text);
    // Bring the layout's minimum size up to date before fitting, so that
    // hiding an area lets the dialog shrink at once.
    layout()->activate();
    adjustSize();
}

}  // namespace trevanox

// The meta-object code lives with the class, so linking this widget needs nothing else of the library.
#include "moc_about_dialog.cpp"
