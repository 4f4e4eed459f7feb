// The scanner list of Select Source.
#include "ui/dialogs/scanner_source_dlg.h"

#include "platform/resources.h"
#include "platform/scanner_source.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The choice is kept by device name; vendor and model serve only for the row's text. The default
// device changes only when the dialog is accepted with a row current.
bool RunScannerSourceDialog(QWidget* parent)
{
    const std::vector<ScannerDevice> devices = CScannerSource::Devices();
    if (devices.empty()) {
        AfxMessageBox("No scanner is found.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const std::string current = CScannerSource::DefaultDevice();
    QDialog dialog(parent);
    dialog.setObjectName("scannerSourceDialog");
    dialog.setWindowTitle("Select Source");
    // The widgets made with new belong to the dialog and go when it leaves scope.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Sources:", &dialog));
    auto* list = new QListWidget(&dialog);
    list->setObjectName("scannerList");
    for (const ScannerDevice& device : devices) {
        // Trimming removes the joining space when vendor or model is empty: no vendor and model
        // "X1" gives "X1". If both are empty, the device name stands in.
        QString text = QString::fromStdString(device.vendor + " " + device.model).trimmed();
        if (text.isEmpty())
            text = QString::fromStdString(device.name);
        auto* row
            = new QListWidgetItem(text + " (" + QString::fromStdString(device.name) + ")", list);
        // Stored apart from the text, so the result needn't be parsed out of the label.
        row->setData(Qt::UserRole, QString::fromStdString(device.name));
        if (device.name == current)
            list->setCurrentItem(row);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText("Select");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // A default that is no longer among the devices selects no row, so a current item can't be
    // taken for granted.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return false;
    CScannerSource::SetDefaultDevice(
        list->currentItem()->data(Qt::UserRole).toString().toStdString());
    return true;
}
