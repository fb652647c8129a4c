#include "ui/exchange/recipients_file_dialog.h"

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "ui/controls/help_viewer.h"
#include "ui/exchange/edit_fields_dialog.h"
#include "ui/exchange/import_source_controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace {

template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* Button(const char* name, const QString& caption)
{
    auto* button = Named(new QPushButton(caption), name);
    button->setAutoDefault(false);
    return button;
}

/// A column list: wide items ("Email  (e.g. ann@example.org)") do not widen the window.
QComboBox* ColumnList(const char* name)
{
    auto* list = Named(new QComboBox, name);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(24);
    return list;
}

QFrame* Rule()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

constexpr auto kFilterDelay = std::chrono::milliseconds(750);

}  // namespace

TdlgRecipientsFromFile::TdlgRecipientsFromFile(QWidget* owner) : QDialog(owner)
{
    setObjectName("dlgRecipientsFromFile");
    setWindowTitle("Specify Recipient List File");

    lblFilename = Named(new QLabel("Filename:"), "lblFilename");
    edtFilename = Named(new QLineEdit, "edtFilename");
    edtFilename->setReadOnly(true);
    lblFilename->setBuddy(edtFilename);
    btnLoadRecip = Button("btnLoadRecip", "Browse...");
    btnDataSource = Button("btnDataSource", "Data Source...");
    lblTableName = Named(new QLabel("Worksheet:"), "lblTableName");
    cmbTableName = Named(new QComboBox, "cmbTableName");
    lblTableName->setBuddy(cmbTableName);
    chkHasHeaderRow = Named(new QCheckBox("File contains a header row"), "chkHasHeaderRow");
    chkHasHeaderRow->setChecked(true);

    lblEmailColumn = Named(new QLabel("Email Address Column:"), "lblEmailColumn");
    cmbEmailColumn = ColumnList("cmbEmailColumn");
    lblEmailColumn->setBuddy(cmbEmailColumn);
    chkFullnameColumn = Named(new QCheckBox("Full Name Column:"), "chkFullnameColumn");
    cmbFullnameColumn = ColumnList("cmbFullnameColumn");
    chkFirstNameColumn = Named(new QCheckBox("First Name Column:"), "chkFirstNameColumn");
    cmbFirstNameColumn = ColumnList("cmbFirstNameColumn");
    chkLastNameColumn = Named(new QCheckBox("Last Name Column:"), "chkLastNameColumn");
    cmbLastNameColumn = ColumnList("cmbLastNameColumn");

    chkFilterEnabled = Named(new QCheckBox("Only send to recipients where"), "chkFilterEnabled");
    cmbFilterField = Named(new QComboBox, "cmbFilterField");
    cmbFilterField->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbFilterField->setMinimumContentsLength(12);
    cmbFilterEvaluator = Named(new QComboBox, "cmbFilterEvaluator");
    cmbFilterEvaluator->addItems({"=", "<>", ">", ">=", "<", "<="});
    cmbFilterEvaluator->setCurrentIndex(0);
    edtFilterValue = Named(new QLineEdit, "edtFilterValue");
    edtFilterValue->setMinimumWidth(edtFilterValue->fontMetrics().horizontalAdvance(u'M') * 8);

    lblStatus = Named(new QLabel("Recipient Count: 0"), "lblStatus");
    lblStatus->setVisible(false);
    lblStatus->setToolTip("Click to load the file again");
    lblStatus->installEventFilter(this);

    auto* buttons = Named(new QDialogButtonBox, "btnsDialog");
    btnOK = Named(buttons->addButton(QDialogButtonBox::Ok), "btnOK");
    btnCancel = Named(buttons->addButton(QDialogButtonBox::Cancel), "btnCancel");
    btnClose = Named(buttons->addButton(QDialogButtonBox::Close), "btnClose");
    btnHelp = Named(buttons->addButton(QDialogButtonBox::Help), "btnHelp");
    btnClose->setVisible(false);
    btnOK->setDefault(true);

    tmrUpdateFilter = Named(new QTimer(this), "tmrUpdateFilter");
    tmrUpdateFilter->setInterval(kFilterDelay);
    tmrUpdateFilter->setSingleShot(true);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFilename, 1);
    fileRow->addWidget(btnLoadRecip);
    fileRow->addWidget(btnDataSource);
    grid->addWidget(lblFilename, 0, 0);
    grid->addLayout(fileRow, 0, 1);
    grid->addWidget(lblTableName, 1, 0);
    grid->addWidget(cmbTableName, 1, 1);
    grid->addWidget(chkHasHeaderRow, 2, 1);
    grid->addWidget(Rule(), 3, 0, 1, 2);
    const std::pair<QWidget*, QComboBox*> columns[] = {{lblEmailColumn, cmbEmailColumn},
                                                       {chkFullnameColumn, cmbFullnameColumn},
                                                       {chkFirstNameColumn, cmbFirstNameColumn},
                                                       {chkLastNameColumn, cmbLastNameColumn}};
    int row = 4;
    for (const auto& [caption, list] : columns) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(list, row, 1);
        ++row;
    }
    grid->addWidget(Rule(), row++, 0, 1, 2);
    auto* filter = new QHBoxLayout;
    filter->addWidget(chkFilterEnabled);
    filter->addWidget(cmbFilterField, 3);
    filter->addWidget(cmbFilterEvaluator);
    filter->addWidget(edtFilterValue, 2);
    grid->addLayout(filter, row, 0, 1, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblStatus);
    bottom->addStretch();
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(bottom);

    setTabOrder(edtFilename, btnLoadRecip);
    setTabOrder(btnLoadRecip, btnDataSource);
    setTabOrder(btnDataSource, cmbTableName);
    setTabOrder(cmbTableName, chkHasHeaderRow);
    setTabOrder(chkHasHeaderRow, cmbEmailColumn);
    setTabOrder(cmbEmailColumn, chkFullnameColumn);
    setTabOrder(chkFullnameColumn, cmbFullnameColumn);
    setTabOrder(cmbFullnameColumn, chkFirstNameColumn);
    setTabOrder(chkFirstNameColumn, cmbFirstNameColumn);
    setTabOrder(cmbFirstNameColumn, chkLastNameColumn);
    setTabOrder(chkLastNameColumn, cmbLastNameColumn);
    setTabOrder(cmbLastNameColumn, chkFilterEnabled);
    setTabOrder(chkFilterEnabled, cmbFilterField);
    setTabOrder(cmbFilterField, cmbFilterEvaluator);
    setTabOrder(cmbFilterEvaluator, edtFilterValue);

    connect(edtFilename, &QLineEdit::textChanged, this, &TdlgRecipientsFromFile::FileNameChanged);
    connect(btnLoadRecip, &QPushButton::clicked, this, &TdlgRecipientsFromFile::Browse);
    connect(btnDataSource, &QPushButton::clicked, this, &TdlgRecipientsFromFile::ChooseDataSource);
    connect(cmbTableName, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling)
            LoadFile(false);
    });
    connect(chkHasHeaderRow, &QCheckBox::toggled, this, [this] {
        if (!m_filling && Loaded())
            LoadFile(false);
    });
    for (QComboBox* list : {cmbEmailColumn, cmbFullnameColumn, cmbFirstNameColumn, cmbLastNameColumn})
        connect(list, &QComboBox::currentIndexChanged, this, &TdlgRecipientsFromFile::ReadColumns);
    for (QCheckBox* box : {chkFullnameColumn, chkFirstNameColumn, chkLastNameColumn})
        connect(box, &QCheckBox::toggled, this, [this] {
            ReadColumns();
            UpdateControlStates();
        });
    connect(chkFilterEnabled, &QCheckBox::toggled, this, [this] {
        UpdateControlStates();
        FilterChanged();
    });
    connect(cmbFilterField, &QComboBox::currentIndexChanged, this, &TdlgRecipientsFromFile::FilterChanged);
    connect(cmbFilterEvaluator, &QComboBox::currentIndexChanged, this, &TdlgRecipientsFromFile::FilterChanged);
    connect(edtFilterValue, &QLineEdit::textChanged, this, &TdlgRecipientsFromFile::FilterChanged);
    connect(tmrUpdateFilter, &QTimer::timeout, this, &TdlgRecipientsFromFile::UpdateFilter);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this,
            [this] { ShowHelpTopic(this, "Specifying_Message_Recipients.htm#Import_Recipients"); });

    ClearContent();
    SetUpSourceControls();
    const int em = fontMetrics().horizontalAdvance(u'M');
    resize(em * 58, sizeHint().height());
}

TdlgRecipientsFromFile::~TdlgRecipientsFromFile() = default;

// The source

void TdlgRecipientsFromFile::SetFilename(const QString& fileName)
{
    m_file.Engine().SetSourceFile(fileName);
    edtFilename->setText(fileName);
}

QString TdlgRecipientsFromFile::GetFilename() const
{
    return edtFilename->text();
}

void TdlgRecipientsFromFile::SetRecipientType(RecipientType type)
{
    m_file.SetRecipientType(type);
    lblEmailColumn->setText(type == RecipientType::Sms ? "Phone Number Column:" : "Email Address Column:");
    UpdateControlStates();
}

void TdlgRecipientsFromFile::SetOkCancelMode(bool value)
{
    m_okCancelMode = value;
    btnOK->setVisible(value);
    btnCancel->setVisible(value);
    btnClose->setVisible(!value);
    (value ? btnOK : btnClose)->setDefault(true);
}

void TdlgRecipientsFromFile::SetUpSourceControls()
{
    const QScopedValueRollback filling(m_filling, true);
    UpdateControls(m_file.Engine(),
                   {.FileBox = edtFilename,
                    .FileLabel = lblFilename,
                    .TableList = cmbTableName,
                    .TableLabel = lblTableName,
                    .HeaderBox = chkHasHeaderRow},
                   false);
}

void TdlgRecipientsFromFile::FileNameChanged()
{
    if (m_filling)
        return;
    SetUpSourceControls();
    LoadFile(true);
}

void TdlgRecipientsFromFile::Browse()
{
    // A chosen file becomes the file box's text, which loads it.
    PromptForImportFilename(m_file.Engine(), *edtFilename);
}

void TdlgRecipientsFromFile::ChooseDataSource()
{
    PromptForDataSource(m_file.Engine(), this, *edtFilename);
}

// The content

void TdlgRecipientsFromFile::ClearContent()
{
    const QScopedValueRollback filling(m_filling, true);
    tmrUpdateFilter->stop();
    m_file.ClearContent();
    for (QComboBox* list : {cmbEmailColumn, cmbFullnameColumn, cmbFirstNameColumn, cmbLastNameColumn, cmbFilterField})
        list->clear();
    if (cmbFilterEvaluator->currentIndex() < 0)
        cmbFilterEvaluator->setCurrentIndex(0);
    lblStatus->setVisible(false);
    chkFilterEnabled->setChecked(false);
    UpdateControlStates();
}

void TdlgRecipientsFromFile::LoadFile(bool showMessages)
{
    const QString filterField = cmbFilterField->currentText();
    ClearContent();
    lblStatus->setText("Loading File...");
    lblStatus->setVisible(true);
    m_file.SetFilterField(filterField);
    bool loaded = false;
    try {
        loaded = m_file.Load({.FileName = edtFilename->text(),
                              .TableName = cmbTableName->currentText(),
                              .HeaderRow = chkHasHeaderRow->isChecked(),
                              .ShowMessages = showMessages});
    } catch (const std::exception& error) {
        ShowError("An error was encountered loading your file: " + ErrorText(error) +
                  "\n\nIf the file is open in another program, such as Microsoft Excel, you should close that program "
                  "before continuing.");
        // The box is emptied without loading again: there is nothing left to load.
        {
            const QScopedValueRollback filling(m_filling, true);
            m_file.Engine().SetSourceFile({});
            edtFilename->clear();
        }
        SetUpSourceControls();
        ClearContent();
        return;
    }
    if (!loaded) {
        ClearContent();
        ShowCount();
        return;
    }
    ShowColumns();
    UpdateControlStates();
    ShowCount();
}

void TdlgRecipientsFromFile::ShowColumns()
{
    const QScopedValueRollback filling(m_filling, true);
    const QStringList items = m_file.ColumnItems();
    const RecipientColumns& columns = m_file.Columns;
    const std::tuple<QComboBox*, QCheckBox*, int, bool> lists[] = {
        {cmbEmailColumn, nullptr, columns.Address, false},
        {cmbFullnameColumn, chkFullnameColumn, columns.FullName, columns.FullNameChecked},
        {cmbFirstNameColumn, chkFirstNameColumn, columns.FirstName, columns.FirstNameChecked},
        {cmbLastNameColumn, chkLastNameColumn, columns.LastName, columns.LastNameChecked}};
    for (const auto& [list, box, index, checked] : lists) {
        list->clear();
        list->addItems(items);
        list->setCurrentIndex(index);
        if (box)
            box->setChecked(checked);
    }
    cmbFilterField->clear();
    cmbFilterField->addItems(m_file.FieldLabels());
    cmbFilterField->setCurrentIndex(static_cast<int>(m_file.FieldLabels().indexOf(m_file.FilterField())));
}

void TdlgRecipientsFromFile::ReadColumns()
{
    if (m_filling)
        return;
    RecipientColumns& columns = m_file.Columns;
    columns.Address = cmbEmailColumn->currentIndex();
    columns.FullName = cmbFullnameColumn->currentIndex();
    columns.FirstName = cmbFirstNameColumn->currentIndex();
    columns.LastName = cmbLastNameColumn->currentIndex();
    columns.FullNameChecked = chkFullnameColumn->isChecked();
    columns.FirstNameChecked = chkFirstNameColumn->isChecked();
    columns.LastNameChecked = chkLastNameColumn->isChecked();
}

void TdlgRecipientsFromFile::UpdateControlStates()
{
    const bool columns = Loaded() && m_file.FieldCount() > 1;
    const bool address = columns && m_file.Type() != RecipientType::Letter;
    lblEmailColumn->setEnabled(address);
    cmbEmailColumn->setEnabled(address);
    const std::pair<QCheckBox*, QComboBox*> names[] = {{chkFullnameColumn, cmbFullnameColumn},
                                                       {chkFirstNameColumn, cmbFirstNameColumn},
                                                       {chkLastNameColumn, cmbLastNameColumn}};
    for (const auto& [box, list] : names) {
        box->setEnabled(columns);
        list->setEnabled(columns && box->isChecked());
    }
    chkFilterEnabled->setEnabled(columns);
    const bool filter = columns && chkFilterEnabled->isChecked();
    cmbFilterField->setEnabled(filter);
    cmbFilterEvaluator->setEnabled(filter);
    edtFilterValue->setEnabled(filter);
}

// Filtering

void TdlgRecipientsFromFile::FilterChanged()
{
    // Typing restarts the delay, so that the rows are filtered once the user stops rather than at every letter.
    if (!m_filling && Loaded())
        tmrUpdateFilter->start();
}

void TdlgRecipientsFromFile::UpdateFilter()
{
    tmrUpdateFilter->stop();
    if (!m_file.ApplyFilter(chkFilterEnabled->isChecked(), cmbFilterField->currentText(),
                            cmbFilterEvaluator->currentText(), edtFilterValue->text()))
        chkFilterEnabled->setChecked(false);
    ShowCount();
}

void TdlgRecipientsFromFile::ShowCount()
{
    lblStatus->setText(m_file.CountText());
    lblStatus->setVisible(true);
}

// Showing and closing

void TdlgRecipientsFromFile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ReloadIfChanged();
}

void TdlgRecipientsFromFile::ReloadIfChanged()
{
    if (m_file.ReloadIfChanged() != FileChange::Reload)
        return;
    const bool filtered = chkFilterEnabled->isChecked();
    LoadFile(false);
    if (filtered)
        chkFilterEnabled->setChecked(true);
}

bool TdlgRecipientsFromFile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblStatus && event->type() == QEvent::MouseButtonRelease && Loaded()) {
        LoadFile(false);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TdlgRecipientsFromFile::EditCurrentRecipient(QWidget* owner)
{
    if (!Loaded() || !m_file.HasCurrentRecipient())
        return false;
    return EditFieldsOfTable(
        owner, m_file.Engine().ImportTable(), "Edit Recipient Details",
        "Edit fields of the current recipient:", "Note: Your changes will NOT be saved to your import file");
}

void TdlgRecipientsFromFile::accept()
{
    if (!m_file.ValidateRecipients(m_okCancelMode))
        return;
    ReadColumns();
    m_file.SaveFieldMapping();
    QDialog::accept();
}

void TdlgRecipientsFromFile::reject()
{
    if (!m_okCancelMode && !m_file.ValidateRecipients(false))
        return;
    QDialog::reject();
}

// The routine of the address-entry dialogs

bool LoadAddressesFromRecipientsFile(QWidget* owner, const QString& fileName, QStringList& addresses, bool phoneNumbers)
{
    try {
        TdlgRecipientsFromFile dialog(owner);
        dialog.SetOkCancelMode(true);
        // The type comes first, so that the load guesses and remembers the column of that kind.
        dialog.SetRecipientType(phoneNumbers ? RecipientType::Sms : RecipientType::Email);
        dialog.SetFilename(fileName);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        TRecipientsFile& file = dialog.File();
        for (file.FirstRecipient(); file.HasCurrentRecipient(); file.NextRecipient())
            addresses.append(phoneNumbers ? file.GetCurrentMobilePhone()
                                          : file.GetCurrentEmailAddress().GetDisplayText());
        return true;
    } catch (const std::exception& error) {
        ShowError("An error was encountered importing from your file: " + ErrorText(error));
        return false;
    }
}

// The message windows' file dialogs

namespace {

/// One message window's recipients file: the dialog, which keeps its file loaded between showings.
class DialogRecipientsFile : public RecipientsFileSource {
public:
    DialogRecipientsFile() : m_dialog(std::make_unique<TdlgRecipientsFromFile>()) {}

    void First() override { File().FirstRecipient(); }
    bool Eof() const override { return File().Eof(); }
    void Next() override { File().NextRecipient(); }
    qint64 RowCount() const override { return File().GetRecipientCount(); }
    QString Address() const override { return File().Address(); }
    QString Name() const override { return File().Name(); }
    QString Mobile() const override { return File().Mobile(); }
    std::optional<QString> FieldValue(const QString& name) const override { return File().FieldValue(name); }

    bool FileLoaded() const override { return m_dialog->Loaded(); }
    QString FileName() const override { return m_dialog->GetFilename(); }
    void Prior() override { File().PriorRecipient(); }
    void Last() override { File().LastRecipient(); }
    void ReloadIfChanged() override { m_dialog->ReloadIfChanged(); }
    qint64 Find(const QString& text, qint64 fromIndex) override { return File().FindRecipient(text, fromIndex); }
    bool ShowDialog(bool okAndCancel) override
    {
        m_dialog->SetOkCancelMode(okAndCancel);
        // Shown over the window that asks, without that window owning it: the message window owns this object.
        QWidget* owner = QApplication::activeWindow();
        if (owner && owner != m_dialog.get())
            m_dialog->setParent(owner, m_dialog->windowFlags());
        const int result = m_dialog->exec();
        m_dialog->setParent(nullptr, m_dialog->windowFlags());
        return !okAndCancel || result == QDialog::Accepted;
    }
    bool EditCurrentRow() override { return m_dialog->EditCurrentRecipient(QApplication::activeWindow()); }
    QStringList ColumnNames() const override { return m_dialog->GetColumnNames(); }
    void OpenFile(const QString& fileName) override { m_dialog->SetFilename(fileName); }
    void SetRecipientType(RecipientType type) override { m_dialog->SetRecipientType(type); }

private:
    TRecipientsFile& File() const { return m_dialog->File(); }

    std::unique_ptr<TdlgRecipientsFromFile> m_dialog;
};

class RecipientsFileWindows : public RecipientsFileDialogs {
public:
    bool ProvidesRecipientsFileDialog() const override { return true; }
    std::unique_ptr<RecipientsFileSource> NewRecipientsFileDialog() override
    {
        return std::make_unique<DialogRecipientsFile>();
    }
};

}  // namespace

void ProvideRecipientsFileDialogs()
{
    Provide<RecipientsFileDialogs, RecipientsFileWindows>();
}
