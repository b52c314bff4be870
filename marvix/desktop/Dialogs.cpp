/*
 * Shows messages and editable field lists as modal Qt dialogs. RunFieldDialog has AddField build a
 * row for each field and keeps the reader it returns. After OK the readers are called in the same
 * order and their texts go back into the fields.
 */
#include <marvix/desktop/Dialogs.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace marvix {
namespace {

using ValueReader = std::function<QString()>;

// A device's name is not markup, whatever it looks like.
QLabel* NewLabel(const AnsiString& text) {
    auto* label = new QLabel(QString::fromStdString(text));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A field without choices becomes a text line, any other a list. The reader holds a bare pointer
// to the widget, which belongs to the dialog, so it must be called before the dialog is destroyed.
ValueReader AddField(QFormLayout& form, const DialogField& field) {
    const QString value = QString::fromStdString(field.value);
    if (field.choices.empty()) {
        auto* line = new QLineEdit(value);
        form.addRow(NewLabel(field.name), line);
        return [line] { return line->text(); };
    }
    auto* list = new QComboBox;
    for (const AnsiString& choice : field.choices) list->addItem(QString::fromStdString(choice));
    // With choices A and B and the value C, the list shows A, B, C with C selected. Otherwise A
    // would stay selected and replace C on acceptance.
    if (list->findText(value) < 0) list->addItem(value);  // a mere "OK" changes nothing
    list->setCurrentText(value);
    form.addRow(NewLabel(field.name), list);
    return [list] { return list->currentText(); };
}

}  // namespace

// Neither dialog has a parent: a handler that runs meanwhile could delete it, and the dialog too.

void RunMessageBox(const AnsiString& text) {
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(),
                    QString::fromStdString(text));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool RunFieldDialog(FieldDialog& fields) {
    QDialog dialog;
    dialog.setWindowTitle(QString::fromStdString(fields.title));
    auto* form = new QFormLayout(&dialog);
    if (!fields.note.empty()) form->addRow(NewLabel(fields.note));

    std::vector<ValueReader> values;
    for (const DialogField& field : fields.fields) values.push_back(AddField(*form, field));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    // Closing the window or pressing Escape counts as a rejection too.
    if (dialog.exec() != QDialog::Accepted) return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Reader i belongs to field i, so the fields must not be added to or removed while the
        // dialog is open.
        fields.fields[i].value = values[i]().toStdString();
    }
    return true;
}

}  // namespace marvix
