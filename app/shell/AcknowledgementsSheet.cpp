/*
 * Builds a fixed-size dialog with a bold headline, a read-only monospaced text view and a Done
 * button, and fills the view from loadText while it is constructed. loadText reads the whole
 * resource and decodes it as UTF-8, so the view stays blank rather than showing garbled text when
 * the resource cannot be opened or is badly encoded.
 */
#include "app/shell/AcknowledgementsSheet.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace vantry {

AcknowledgementsSheet::AcknowledgementsSheet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("acknowledgementsSheet"));
    setWindowTitle(tr("Acknowledgements"));
    setFixedSize(600, 420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto *headline = new QLabel(tr("Acknowledgements"), this);
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    layout->addWidget(headline);

    auto *text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("acknowledgementsText"));
    text->setReadOnly(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(10);
    text->setFont(mono);
    // loadText runs with its default resource path; an empty result leaves the view blank and
    // shows no error.
    text->setPlainText(loadText());
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(text, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *done = buttons->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QString AcknowledgementsSheet::loadText(const QString &resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file.readAll());
    // hasError is checked only after the whole buffer is decoded, so one invalid sequence anywhere
    // throws away all of the text, not just the bad part.
    return utf8.hasError() ? QString() : text;
}

} // namespace vantry
