#pragma once

#include <QDialog>

namespace vantry {

/// The licences of the libraries Vantry uses, from the bundled "Acknowledgements.txt".
class AcknowledgementsSheet : public QDialog
{
    Q_OBJECT

public:
    explicit AcknowledgementsSheet(QWidget *parent = nullptr);

    /// The resource read as UTF-8; empty when it is missing or not UTF-8.
    static QString loadText(const QString &resourcePath = QStringLiteral(":/Acknowledgements.txt"));
};

} // namespace vantry
