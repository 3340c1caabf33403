/*
 * Asks for a format and a path and exports a report or its rows there. The path is typed or comes
 * from the file chooser, and the relabelled search button starts the export in B_LocalizaClick.
 * PDF goes through the owned print window; Excel goes to gravaPlanilha when the opener has set it,
 * otherwise to the print window with Q_Registro. The opener therefore has to set the source for
 * the chosen format before the user saves.
 */
#include "U_RelatorioExportar.h"

#include "C_Print_Form5.h"
#include "EventGuard.h"
#include "Icons.h"
#include "MessageBox.h"
#include "SpeedButton.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace est03::ui;

QPointer<TF_RelatorioExportar> F_RelatorioExportar;

namespace {
// A single chooser shared by all windows of this class, created on first use. While it is empty,
// b_arquivoClick opens the real dialog.
TF_RelatorioExportar::FileChooser &chooserSlot()
{
    static TF_RelatorioExportar::FileChooser chooser;
    return chooser;
}

QString realSaveDialog(QWidget *parent, const QString &current)
{
    QFileDialog SaveDialog1(parent);
    SaveDialog1.setAcceptMode(QFileDialog::AcceptSave);
    // Qt adds this suffix only to a name typed without one.
    SaveDialog1.setDefaultSuffix(QStringLiteral("xlsx"));
    if (!current.isEmpty())
        SaveDialog1.selectFile(current);
    if (SaveDialog1.exec() != QDialog::Accepted || SaveDialog1.selectedFiles().isEmpty())
        return QString();
    return SaveDialog1.selectedFiles().constFirst();
}
} // namespace

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent)
    : TF_Consult_Form5(parent)
{
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);

    // The inherited search button becomes the save button, so its click arrives in the overridden
    // B_LocalizaClick.
    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setHint(QStringLiteral("Salvar"));
    B_Localiza->setIcon(icons::save());
    b_detalhe->hide();
    b_imprime->hide();

    Label1 = new QLabel(QStringLiteral("Formato"), clientArea());
    cxComboFormaExportar = new QComboBox(clientArea());
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    Label11 = new QLabel(QStringLiteral("Caminho"), clientArea());
    caminho = new QLineEdit(clientArea());
    caminho->setObjectName(QStringLiteral("caminho"));
    b_arquivo = new SpeedButton(QString(), QString(), icons::folder(), clientArea());
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b_arquivo->setFixedSize(23, 22);
    connect(b_arquivo, &QToolButton::clicked, this, [this] { guarded([this] { b_arquivoClick(b_arquivo); }); });

    auto *grid = new QGridLayout(clientArea());
    grid->setContentsMargins(12, 10, 12, 10);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cxComboFormaExportar, 1, 0);
    grid->addWidget(Label11, 2, 0);
    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(2);
    pathRow->addWidget(caminho, 1);
    pathRow->addWidget(b_arquivo);
    grid->addLayout(pathRow, 3, 0);
    grid->setRowStretch(4, 1);
    Label1->setBuddy(cxComboFormaExportar);
    Label11->setBuddy(caminho);

    // Created without a parent, so m_print is its only owner; the global is pointed at this same
    // window.
    m_print.reset(new TF_Print_Form5());
    F_Print_Form5 = m_print.get();
}

// Defined here because the header only forward-declares TF_Print_Form5, and unique_ptr needs the
// complete type to delete it.
TF_RelatorioExportar::~TF_RelatorioExportar() = default;

void TF_RelatorioExportar::setFileChooser(FileChooser chooser)
{
    chooserSlot() = std::move(chooser);
}

// Appends and never strips: "vendas.PDF" stays as it is, "vendas" becomes "vendas.pdf" and
// "vendas.xlsx" becomes "vendas.xlsx.pdf".
QString TF_RelatorioExportar::caminhoPdf(const QString &caminho)
{
    if (caminho.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return caminho;
    return caminho + QStringLiteral(".pdf");
}

void TF_RelatorioExportar::FormShow()
{
    TF_Consult_Form5::FormShow();
    // Goes back to Excel; the path field is not touched.
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    const FileChooser &chooser = chooserSlot();
    const QString file = chooser ? chooser(this, caminho->text()) : realSaveDialog(this, caminho->text());
    // An empty result means the dialog was cancelled, and the path already typed stays.
    if (!file.isEmpty())
        caminho->setText(file);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    const QString path = caminho->text();
    // Trimming serves only this test, which stops a path made of blanks; the export gets the path
    // as typed.
    if (path.trimmed().isEmpty()) {
        information(QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"), this);
        caminho->setFocus();
        return;
    }
    // Index 1 is PDF by the order of addItems in the constructor.
    if (cxComboFormaExportar->currentIndex() == 1)
        m_print->exportar_pdf(ppRelatorio, caminhoPdf(path));
    else if (gravaPlanilha) {
        // Declining the overwrite leaves before anything is written. gravaPlanilha raises on
        // failure, so the closing message appears only after it has returned normally.
        if (!TF_Print_Form5::confirmaSobrescrita(path, this))
            return;
        gravaPlanilha(path);
        information(QStringLiteral("Exportação concluída!"), this);
    } else
        m_print->exportar_excel2(Q_Registro, path);
}
